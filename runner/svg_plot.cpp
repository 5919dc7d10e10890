#include "runner/svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "elementary/elementary.h"

namespace {

// The picture and the frame of the plotting area, in pixels.
constexpr double width = 720, height = 450;
constexpr double frameLeft = 76, frameRight = width - 32, frameBottom = height - 58;
// The frame's top without a legend; legend rows push it down.
constexpr double plainFrameTop = 44;
constexpr double legendRowHeight = 18;
// About the width of a character of the 12-pixel font.
constexpr double characterWidth = 7;

// Okabe and Ito's colours, told apart with every common colour-vision deficiency.
constexpr const char* palette[maxChartSeries] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                                 "#e69f00", "#56b4e9", "#000000", "#f0e442"};

// Axes end within this, so that no tick or span overflows; data beyond is
// drawn past the frame.
constexpr double largestAxisValue = 1e306;

std::string number(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Text content or an attribute value: markup characters escaped, control
// characters as blanks and bytes that are not UTF-8 as U+FFFD, so that the
// file is always well-formed XML.
std::string escaped(const std::string& text)
{
    std::string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n;) {
        const unsigned char c = s[k];
        if (c < 0x80) {
            switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
            }
            ++k;
            continue;
        }
        // The length of a well-formed sequence starting here, or 0.
        std::size_t length = 0;
        if (c >= 0xc2 && c <= 0xdf)
            length = 2;
        else if (c >= 0xe0 && c <= 0xef)
            length = 3;
        else if (c >= 0xf0 && c <= 0xf4)
            length = 4;
        bool ok = length != 0 && k + length <= n;
        for (std::size_t j = 1; ok && j < length; ++j)
            ok = (s[k + j] & 0xc0) == 0x80;
        if (ok && length == 3)
            ok = !(c == 0xe0 && s[k + 1] < 0xa0) && !(c == 0xed && s[k + 1] >= 0xa0);
        if (ok && length == 4)
            ok = !(c == 0xf0 && s[k + 1] < 0x90) && !(c == 0xf4 && s[k + 1] >= 0x90);
        if (ok) {
            out.append(text, k, length);
            k += length;
        } else {
            out += "\xef\xbf\xbd";
            ++k;
        }
    }
    return out;
}

// Maps data values to pixels along one axis.
struct Scale {
    AxisTicks ticks;
    double from, to; // pixels of ticks.first and ticks.last()
    double operator()(double v) const
    {
        return from + (v - ticks.first) / (ticks.last() - ticks.first) * (to - from);
    }
};

// The extent of the finite points of every series.
void dataRange(const LineChart& chart, double& xLo, double& xHi, double& yLo, double& yHi)
{
    xLo = yLo = INFINITY;
    xHi = yHi = -INFINITY;
    for (const auto& ys : chart.series)
        for (std::size_t k = 0; k < chart.x.size() && k < ys.size(); ++k) {
            const double x = chart.x[k], y = ys[k];
            if (!std::isfinite(x) || !std::isfinite(y))
                continue;
            xLo = std::min(xLo, x);
            xHi = std::max(xHi, x);
            yLo = std::min(yLo, y);
            yHi = std::max(yHi, y);
        }
}

// One series as path data. Points that fall in the same pixel column keep
// only the first, lowest, highest and last of them, which draws the same
// picture from a bounded number of points however long the series is.
std::string pathData(const std::vector<double>& xs, const std::vector<double>& ys, const Scale& sx,
                     const Scale& sy)
{
    std::string d;
    bool penDown = false;   // the next point continues a line
    bool lonePoint = false; // the current line has one point so far
    struct Point {
        std::size_t index;
        double px, py;
    };
    Point bucket[4]{}; // first, lowest, highest, last of the current column
    bool filled = false;
    double column = 0;

    auto emit = [&](const Point& p) {
        d += penDown ? 'L' : 'M';
        d += number(p.px) + ',' + number(p.py);
        lonePoint = !penDown;
        penDown = true;
    };
    auto flush = [&] {
        if (!filled)
            return;
        Point order[4] = {bucket[0], bucket[1], bucket[2], bucket[3]};
        if (order[1].index > order[2].index)
            std::swap(order[1], order[2]);
        std::size_t last = SIZE_MAX;
        for (const Point& p : order)
            if (p.index != last) {
                emit(p);
                last = p.index;
            }
        filled = false;
    };
    auto breakLine = [&] {
        flush();
        if (penDown && lonePoint)
            d += "h0"; // a dot, drawn by the round line caps
        penDown = false;
    };

    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) {
            breakLine();
            continue;
        }
        const Point p{k, sx(xs[k]), sy(ys[k])};
        if (filled && std::floor(p.px) == column) {
            // Screen y grows downwards: the lowest value has the largest py.
            if (p.py > bucket[1].py)
                bucket[1] = p;
            if (p.py < bucket[2].py)
                bucket[2] = p;
            bucket[3] = p;
            continue;
        }
        flush();
        bucket[0] = bucket[1] = bucket[2] = bucket[3] = p;
        column = std::floor(p.px);
        filled = true;
    }
    breakLine();
    return d;
}

// The legend's entries in rows above the frame, as many to a row as fit
// its width: the index of each row's first entry.
std::vector<std::size_t> legendRows(const std::vector<std::string>& names)
{
    std::vector<std::size_t> starts;
    double used = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const double entry = 48 + characterWidth * static_cast<double>(names[k].size());
        if (starts.empty() || used + entry > frameRight - frameLeft) {
            starts.push_back(k);
            used = 0;
        }
        used += entry;
    }
    return starts;
}

} // namespace

AxisTicks roundTicks(double lo, double hi, int aim)
{
    if (!(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
    lo = std::clamp(lo, -largestAxisValue, largestAxisValue);
    hi = std::clamp(hi, -largestAxisValue, largestAxisValue);
    // A span too small to divide at this magnitude is widened.
    const double least = std::max(std::max(std::fabs(lo), std::fabs(hi)) * 1e-12, 1e-300);
    if (hi - lo < least) {
        const double middle = lo / 2 + hi / 2;
        const double half = lo == hi && lo != 0 ? std::fabs(lo) * 0.1 : lo == hi ? 1.0 : least;
        lo = middle - half;
        hi = middle + half;
    }
    const double raw = (hi - lo) / aim;
    const double magnitude = elementary::exp10(std::floor(elementary::log10(raw)));
    const double f = raw / magnitude;
    const double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
    const double first = std::floor(lo / step);
    const double last = std::ceil(hi / step);
    AxisTicks ticks;
    ticks.step = step;
    ticks.first = first * step;
    ticks.count = static_cast<int>(last - first) + 1;
    return ticks;
}

std::string tickLabel(double value, const AxisTicks& ticks)
{
    char buffer[48];
    const int stepExponent = static_cast<int>(std::floor(elementary::log10(ticks.step) + 1e-9));
    const double largest = std::max(std::fabs(ticks.first), std::fabs(ticks.last()));
    if (largest >= 1e-4 && largest < 1e6 && stepExponent >= -6) {
        // Zero as its neighbours are written, never "-0.0".
        const double shown = std::fabs(value) < ticks.step * 1e-9 ? 0.0 : value;
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, -stepExponent), shown);
        return buffer;
    }
    if (std::fabs(value) < ticks.step * 1e-9)
        return "0";
    const int largestExponent = static_cast<int>(std::floor(elementary::log10(largest)));
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(largestExponent - stepExponent, 0, 16), value);
    return buffer;
}

std::string renderSvg(const LineChart& chart)
{
    double xLo, xHi, yLo, yHi;
    dataRange(chart, xLo, xHi, yLo, yHi);
    // Several series get a legend, in rows between the title and the frame,
    // where it covers no data.
    const bool legend = chart.series.size() > 1;
    std::vector<std::string> names = chart.names;
    names.resize(chart.series.size());
    const std::vector<std::size_t> rows = legend ? legendRows(names) : std::vector<std::size_t>{};
    const double legendTop = chart.title.empty() ? 12 : 36;
    const double frameTop =
        legend ? legendTop + legendRowHeight * static_cast<double>(rows.size()) + 8 : plainFrameTop;
    const Scale sx{roundTicks(xLo, xHi, 8), frameLeft, frameRight};
    const Scale sy{roundTicks(yLo, yHi, 6), frameBottom, frameTop};

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\" "
                      "viewBox=\"0 0 720 450\" font-family=\"DejaVu Sans, Liberation Sans, Arial, "
                      "Helvetica, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"720\" height=\"450\" fill=\"#ffffff\"/>\n";

    // Grid, then the lines, then the frame and ticks over them.
    svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
    for (int k = 1; k + 1 < sx.ticks.count; ++k) {
        const std::string x = number(sx(sx.ticks.first + k * sx.ticks.step));
        svg += "<line x1=\"" + x + "\" y1=\"" + number(frameTop) + "\" x2=\"" + x + "\" y2=\"" +
               number(frameBottom) + "\"/>\n";
    }
    for (int k = 1; k + 1 < sy.ticks.count; ++k) {
        const std::string y = number(sy(sy.ticks.first + k * sy.ticks.step));
        svg += "<line x1=\"" + number(frameLeft) + "\" y1=\"" + y + "\" x2=\"" + number(frameRight) +
               "\" y2=\"" + y + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (std::size_t s = 0; s < chart.series.size(); ++s)
        svg += "<path stroke=\"" + std::string(palette[s % maxChartSeries]) + "\" d=\"" +
               pathData(chart.x, chart.series[s], sx, sy) + "\"/>\n";
    svg += "</g>\n";

    svg += "<rect x=\"" + number(frameLeft) + "\" y=\"" + number(frameTop) + "\" width=\"" +
           number(frameRight - frameLeft) + "\" height=\"" + number(frameBottom - frameTop) +
           "\" fill=\"none\" stroke=\"#444444\" stroke-width=\"1\"/>\n";
    svg += "<g stroke=\"#444444\" stroke-width=\"1\">\n";
    for (int k = 0; k < sx.ticks.count; ++k) {
        const std::string x = number(sx(sx.ticks.first + k * sx.ticks.step));
        svg += "<line x1=\"" + x + "\" y1=\"" + number(frameBottom) + "\" x2=\"" + x + "\" y2=\"" +
               number(frameBottom + 5) + "\"/>\n";
    }
    for (int k = 0; k < sy.ticks.count; ++k) {
        const std::string y = number(sy(sy.ticks.first + k * sy.ticks.step));
        svg += "<line x1=\"" + number(frameLeft - 5) + "\" y1=\"" + y + "\" x2=\"" + number(frameLeft) +
               "\" y2=\"" + y + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g fill=\"#222222\">\n";
    for (int k = 0; k < sx.ticks.count; ++k) {
        const double v = sx.ticks.first + k * sx.ticks.step;
        svg += "<text x=\"" + number(sx(v)) + "\" y=\"" + number(frameBottom + 19) +
               "\" text-anchor=\"middle\">" + escaped(tickLabel(v, sx.ticks)) + "</text>\n";
    }
    for (int k = 0; k < sy.ticks.count; ++k) {
        const double v = sy.ticks.first + k * sy.ticks.step;
        svg += "<text x=\"" + number(frameLeft - 9) + "\" y=\"" + number(sy(v) + 4) +
               "\" text-anchor=\"end\">" + escaped(tickLabel(v, sy.ticks)) + "</text>\n";
    }
    const std::string middleX = number((frameLeft + frameRight) / 2);
    if (!chart.title.empty())
        svg += "<text x=\"" + middleX + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
               escaped(chart.title) + "</text>\n";
    if (!chart.xLabel.empty())
        svg += "<text x=\"" + middleX + "\" y=\"" + number(height - 16) +
               "\" text-anchor=\"middle\" "
               "font-size=\"13\">" +
               escaped(chart.xLabel) + "</text>\n";
    if (!chart.yLabel.empty()) {
        const std::string middleY = number((frameTop + frameBottom) / 2);
        svg += "<text x=\"20\" y=\"" + middleY + "\" transform=\"rotate(-90 20 " + middleY +
               ")\" text-anchor=\"middle\" font-size=\"13\">" + escaped(chart.yLabel) + "</text>\n";
    }
    svg += "</g>\n";

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t end = r + 1 < rows.size() ? rows[r + 1] : names.size();
        double rowWidth = 0;
        for (std::size_t k = rows[r]; k < end; ++k)
            rowWidth += 48 + characterWidth * static_cast<double>(names[k].size());
        double x = (frameLeft + frameRight - rowWidth + 18) / 2;
        const double y = legendTop + legendRowHeight * (static_cast<double>(r) + 0.5);
        for (std::size_t k = rows[r]; k < end; ++k) {
            svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x + 22) +
                   "\" y2=\"" + number(y) + "\" stroke=\"" + palette[k % maxChartSeries] +
                   "\" stroke-width=\"2.5\"/>\n";
            svg += "<text x=\"" + number(x + 30) + "\" y=\"" + number(y + 4) + "\" fill=\"#222222\">" +
                   escaped(names[k]) + "</text>\n";
            x += 48 + characterWidth * static_cast<double>(names[k].size());
        }
    }
    svg += "</svg>\n";
    return svg;
}
