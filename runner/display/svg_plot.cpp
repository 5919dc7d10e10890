#include "runner/display/svg_plot.h"

#include <algorithm>
#include <cfloat>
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
constexpr double markerRadius = 3;

// Pixel columns of the frame, and what one series may take of them: a line
// of more points than this is drawn as the extent it covers in each column,
// and more markers than that are kept at the extremes of each column.
constexpr int frameColumns = static_cast<int>(frameRight - frameLeft);
constexpr std::size_t mostLinePoints = 16 * frameColumns;
constexpr std::size_t mostMarkers = 4 * frameColumns;

// Okabe and Ito's colours, told apart with every common colour-vision deficiency.
constexpr const char* palette[maxChartSeries] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                                 "#e69f00", "#56b4e9", "#000000", "#f0e442"};

std::string number(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// The power of ten of a positive finite value, bounded for any other.
int exponentOf(double v)
{
    const double e = std::floor(elementary::log10(v));
    return std::isfinite(e) ? static_cast<int>(std::clamp(e, -400.0, 400.0)) : 0;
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

struct Point {
    double x, y;
};

// Where a chart's points land: drawing coordinates (the value, or its
// logarithm on a log axis) halved, so that no difference of two of them
// overflows, and the pixels of the frame.
class Plane {
public:
    Plane(const Axis& x, const Axis& y, bool logX, bool logY, double top)
        : x_(x), y_(y), logX_(logX), logY_(logY), xScale_((frameRight - frameLeft) / (x.hi / 2 - x.lo / 2)),
          yScale_((top - frameBottom) / (y.hi / 2 - y.lo / 2))
    {
    }

    // False for a point that cannot be drawn.
    bool place(double x, double y, Point& at) const
    {
        if (!std::isfinite(x) || !std::isfinite(y) || (logX_ && !(x > 0)) || (logY_ && !(y > 0)))
            return false;
        at = {(logX_ ? elementary::log10(x) : x) / 2, (logY_ ? elementary::log10(y) : y) / 2};
        return true;
    }
    bool inside(const Point& p) const
    {
        return p.x >= x_.lo / 2 && p.x <= x_.hi / 2 && p.y >= y_.lo / 2 && p.y <= y_.hi / 2;
    }
    // The part t0 .. t1 of a to b inside the frame (Liang and Barsky), or
    // false when none is. The quotients are finite or infinite, never NaN.
    bool clip(const Point& a, const Point& b, double& t0, double& t1) const
    {
        t0 = 0;
        t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const auto edge = [&](double p, double q) { // p t <= q
            if (p == 0)
                return q >= 0;
            const double t = q / p;
            if (p < 0) {
                if (t > t1)
                    return false;
                t0 = std::max(t0, t);
            } else {
                if (t < t0)
                    return false;
                t1 = std::min(t1, t);
            }
            return true;
        };
        return edge(-dx, a.x - x_.lo / 2) && edge(dx, x_.hi / 2 - a.x) && edge(-dy, a.y - y_.lo / 2) &&
               edge(dy, y_.hi / 2 - a.y);
    }
    Point onFrame(const Point& p) const
    {
        return {std::clamp(p.x, x_.lo / 2, x_.hi / 2), std::clamp(p.y, y_.lo / 2, y_.hi / 2)};
    }
    // A point inside the frame in pixels.
    Point pixel(const Point& p) const
    {
        return {frameLeft + (p.x - x_.lo / 2) * xScale_, frameBottom + (p.y - y_.lo / 2) * yScale_};
    }
    // The pixels of drawing coordinates on the axes, for the ticks.
    double column(double x) const { return pixel({x / 2, y_.lo / 2}).x; }
    double row(double y) const { return pixel({x_.lo / 2, y / 2}).y; }

private:
    Axis x_, y_;
    bool logX_, logY_;
    double xScale_, yScale_; // pixels per halved unit
};

// The point t of the way from a to b, where the clip put it: from the
// nearer end, and onto the frame where rounding left it outside (the ends
// may be far larger than the frame, and t round to 0 or 1 for one outside).
Point between(const Plane& plane, const Point& a, const Point& b, double t)
{
    const Point p = t == 0     ? a
                    : t == 1   ? b
                    : t <= 0.5 ? Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}
                               : Point{b.x + (1 - t) * (a.x - b.x), b.y + (1 - t) * (a.y - b.y)};
    return plane.onFrame(p);
}

// Walks one series in the order of its points and hands on what of it
// lies inside the frame, in pixels: line(a, b, joined) for each piece of a
// line, joined when it goes on from the end of the last one; lone(p) for a
// point without a drawable neighbour; point(p) for every point.
template <class Line, class Lone, class Each>
void walk(const Plane& plane, const std::vector<double>& xs, const std::vector<double>& ys, Line line,
          Lone lone, Each point)
{
    Point previous{}, previousPixel{};
    bool previousInside = false;
    std::size_t run = 0; // drawable points in a row
    const auto endRun = [&] {
        if (run == 1 && previousInside)
            lone(previousPixel);
        run = 0;
    };
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t k = 0; k < n; ++k) {
        Point p;
        if (!plane.place(xs[k], ys[k], p)) {
            endRun();
            continue;
        }
        const bool inside = plane.inside(p);
        const Point pixel = inside ? plane.pixel(p) : Point{};
        if (inside)
            point(pixel);
        double t0, t1;
        if (run > 0 && inside && previousInside)
            line(previousPixel, pixel, run > 1);
        else if (run > 0 && plane.clip(previous, p, t0, t1))
            line(plane.pixel(between(plane, previous, p, t0)), plane.pixel(between(plane, previous, p, t1)),
                 t0 == 0 && run > 1);
        previous = p;
        previousPixel = pixel;
        previousInside = inside;
        ++run;
    }
    endRun();
}

// A line as path data in few points: points in a row in one pixel column
// keep only the first, lowest, highest and last of them, which draws the
// same picture from a bounded number of points however long the line is,
// as long as it does not cross the frame back and forth.
class LineReducer {
public:
    void line(const Point& a, const Point& b, bool joined)
    {
        if (!joined) {
            flush();
            penDown_ = false;
            add(a);
        }
        add(b);
    }
    bool overBudget() const { return points_ > mostLinePoints; }
    std::string finish()
    {
        flush();
        return d_;
    }

private:
    struct Kept {
        std::size_t order;
        Point p;
    };
    void add(const Point& p)
    {
        const Kept kept{++count_, p};
        if (filled_ && std::floor(p.x) == column_) {
            // Screen y grows downwards: the lowest value has the largest y.
            if (p.y > bucket_[1].p.y)
                bucket_[1] = kept;
            if (p.y < bucket_[2].p.y)
                bucket_[2] = kept;
            bucket_[3] = kept;
            return;
        }
        flush();
        bucket_[0] = bucket_[1] = bucket_[2] = bucket_[3] = kept;
        column_ = std::floor(p.x);
        filled_ = true;
    }
    void flush()
    {
        if (!filled_)
            return;
        Kept order[4] = {bucket_[0], bucket_[1], bucket_[2], bucket_[3]};
        if (order[1].order > order[2].order)
            std::swap(order[1], order[2]);
        std::size_t last = 0;
        for (const Kept& k : order)
            if (k.order != last) {
                emit(k.p);
                last = k.order;
            }
        filled_ = false;
    }
    void emit(const Point& p)
    {
        if (++points_ > mostLinePoints)
            return;
        d_ += penDown_ ? 'L' : 'M';
        d_ += number(p.x) + ',' + number(p.y);
        penDown_ = true;
    }

    std::string d_;
    std::size_t points_ = 0, count_ = 0;
    bool penDown_ = false, filled_ = false;
    Kept bucket_[4]{}; // first, lowest, highest, last of the current column
    double column_ = 0;
};

int columnOf(double x)
{
    return std::clamp(static_cast<int>(std::floor(x - frameLeft)), 0, frameColumns - 1);
}

// A line too dense for its points to be kept, as it is seen: in each pixel
// column, a stroke over the extent that its pieces cover there.
class ColumnCover {
public:
    ColumnCover() : lo_(frameColumns, INFINITY), hi_(frameColumns, -INFINITY) {}
    void line(Point a, Point b, bool)
    {
        if (a.x > b.x)
            std::swap(a, b);
        const int first = columnOf(a.x), last = columnOf(b.x);
        const double slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0;
        double enter = a.y;
        for (int c = first; c <= last; ++c) {
            const double leave =
                c == last ? b.y : a.y + slope * (frameLeft + c + 1 - a.x); // where it crosses into c + 1
            cover(c, std::min(enter, leave), std::max(enter, leave));
            enter = leave;
        }
    }
    void point(const Point& p) { cover(columnOf(p.x), p.y, p.y); }
    std::string finish() const
    {
        std::string d;
        for (int c = 0; c < frameColumns; ++c)
            if (lo_[c] <= hi_[c]) {
                const std::string x = number(frameLeft + c + 0.5);
                d += "M" + x + ',' + number(lo_[c]) + 'L' + x + ',' + number(hi_[c]);
            }
        return d;
    }

private:
    void cover(int c, double lo, double hi)
    {
        lo_[c] = std::min(lo_[c], lo);
        hi_[c] = std::max(hi_[c], hi);
    }
    std::vector<double> lo_, hi_;
};

// Markers, one per point where its pixel changes; past their budget, the
// lowest and highest of each pixel column.
class MarkerSet {
public:
    MarkerSet() : lowest_(frameColumns, -INFINITY), highest_(frameColumns, INFINITY) {}
    void add(const Point& p)
    {
        const int c = columnOf(p.x);
        lowest_[c] = std::max(lowest_[c], p.y);
        highest_[c] = std::min(highest_[c], p.y);
        const Point cell{std::round(p.x), std::round(p.y)};
        if (!kept_.empty() && cell.x == lastCell_.x && cell.y == lastCell_.y)
            return;
        lastCell_ = cell;
        if (kept_.size() <= mostMarkers)
            kept_.push_back(p);
    }
    std::vector<Point> finish() const
    {
        if (kept_.size() <= mostMarkers)
            return kept_;
        std::vector<Point> extremes;
        for (int c = 0; c < frameColumns; ++c)
            if (highest_[c] <= lowest_[c]) {
                const double x = frameLeft + c + 0.5;
                extremes.push_back({x, highest_[c]});
                if (lowest_[c] != highest_[c])
                    extremes.push_back({x, lowest_[c]});
            }
        return extremes;
    }

private:
    std::vector<Point> kept_;
    Point lastCell_{};
    std::vector<double> lowest_, highest_; // per column, in pixels
};

bool showsMarkers(const LineChart& chart, const std::vector<double>& ys)
{
    if (chart.markers != Markers::Automatic)
        return chart.markers == Markers::On;
    std::size_t drawable = 0;
    const std::size_t n = std::min(chart.x.size(), ys.size());
    for (std::size_t k = 0; k < n && drawable <= shortSeries; ++k)
        drawable += std::isfinite(chart.x[k]) && std::isfinite(ys[k]) && (!chart.logX || chart.x[k] > 0) &&
                    (!chart.logY || ys[k] > 0);
    return drawable <= shortSeries;
}

// One series: its line as path data and its markers.
struct DrawnSeries {
    std::string path;
    std::vector<Point> markers;
};

DrawnSeries drawSeries(const Plane& plane, const std::vector<double>& xs, const std::vector<double>& ys,
                       bool markEvery)
{
    DrawnSeries drawn;
    LineReducer reducer;
    MarkerSet markers;
    walk(
        plane, xs, ys, [&](const Point& a, const Point& b, bool joined) { reducer.line(a, b, joined); },
        [&](const Point& p) {
            if (!markEvery)
                markers.add(p); // a point alone would not be seen
        },
        [&](const Point& p) {
            if (markEvery)
                markers.add(p);
        });
    drawn.markers = markers.finish();
    if (!reducer.overBudget()) {
        drawn.path = reducer.finish();
        return drawn;
    }
    ColumnCover cover;
    walk(
        plane, xs, ys, [&](const Point& a, const Point& b, bool joined) { cover.line(a, b, joined); },
        [&](const Point& p) { cover.point(p); }, [](const Point&) {});
    drawn.path = cover.finish();
    return drawn;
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

// The extent of the points of every series that can be drawn.
void dataRange(const LineChart& chart, double& xLo, double& xHi, double& yLo, double& yHi)
{
    xLo = yLo = INFINITY;
    xHi = yHi = -INFINITY;
    for (const auto& ys : chart.series)
        for (std::size_t k = 0; k < chart.x.size() && k < ys.size(); ++k) {
            const double x = chart.x[k], y = ys[k];
            if (!std::isfinite(x) || !std::isfinite(y) || (chart.logX && !(x > 0)) ||
                (chart.logY && !(y > 0)))
                continue;
            xLo = std::min(xLo, x);
            xHi = std::max(xHi, x);
            yLo = std::min(yLo, y);
            yHi = std::max(yHi, y);
        }
}

std::string circle(const Point& p, double radius)
{
    return "<circle cx=\"" + number(p.x) + "\" cy=\"" + number(p.y) + "\" r=\"" + number(radius) + "\"/>\n";
}

} // namespace

AxisTicks roundTicks(double lo, double hi, int aim)
{
    AxisTicks ticks;
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi) || aim < 1)
        return ticks;
    const double span = hi - lo;
    const double raw = std::isfinite(span) ? span / aim : (hi / 2 - lo / 2) / aim * 2;
    if (!(raw >= DBL_MIN) || !std::isfinite(raw))
        return ticks;
    const double magnitude = elementary::exp10(exponentOf(raw));
    const double f = raw / magnitude;
    double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
    if (!std::isfinite(step))
        step = 1e308;
    // A tick a rounding away from an end is at the end.
    const double first = std::ceil(lo / step - 1e-9), last = std::floor(hi / step + 1e-9);
    if (!(last >= first) || last - first > 1000)
        return ticks;
    ticks.step = step;
    ticks.first = first * step;
    ticks.count = static_cast<int>(last - first) + 1;
    return ticks;
}

double Axis::tickAt(int k) const { return log && !ticks.decades ? elementary::log10(ticks.at(k)) : ticks.at(k); }

Axis axisOver(double lo, double hi, bool log, int aim)
{
    Axis axis;
    axis.log = log;
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi) || (log && !(lo > 0))) {
        lo = log ? 1 : 0; // nothing to span
        hi = log ? 10 : 1;
    }
    if (log) {
        lo = elementary::log10(lo);
        hi = elementary::log10(hi);
    }
    // A span too small to divide at this magnitude is widened: a value
    // alone by a tenth of it (a decade on a log axis), or by one if it is 0.
    const double least = std::max(std::max(std::fabs(lo), std::fabs(hi)) * 1e-12, log ? 1e-12 : 1e-300);
    if (hi - lo < least) {
        const double middle = lo / 2 + hi / 2;
        const double alone = log ? 1.0 : lo != 0 ? std::fabs(lo) * 0.1 : 1.0;
        const double half = std::max(lo == hi ? alone : 0.0, least);
        const double bottom = log ? elementary::log10(DBL_TRUE_MIN) : -DBL_MAX,
                     top = log ? elementary::log10(DBL_MAX) : DBL_MAX;
        lo = std::max(middle - half, bottom);
        hi = std::min(middle + half, top);
    }
    axis.lo = lo;
    axis.hi = hi;
    if (!log) {
        axis.ticks = roundTicks(lo, hi, aim);
        return axis;
    }
    // Powers of ten where at least two fall on the axis, else round values.
    if (std::floor(hi) - std::ceil(lo) >= 1) {
        axis.ticks = roundTicks(lo, hi, aim);
        if (axis.ticks.step < 1) {
            axis.ticks.first = std::ceil(lo);
            axis.ticks.step = 1;
            axis.ticks.count = static_cast<int>(std::floor(hi) - std::ceil(lo)) + 1;
        }
        axis.ticks.decades = true;
        return axis;
    }
    axis.ticks =
        roundTicks(std::max(elementary::exp10(lo), DBL_TRUE_MIN), std::min(elementary::exp10(hi), DBL_MAX), aim);
    if (axis.ticks.count < 2) {
        // Values too close for the doubles to tell apart: round exponents.
        axis.ticks = roundTicks(lo, hi, aim);
        axis.ticks.decades = true;
    }
    return axis;
}

std::string tickLabel(const Axis& axis, int k)
{
    char buffer[48];
    const AxisTicks& ticks = axis.ticks;
    const double value = ticks.at(k);
    if (ticks.decades && ticks.step < 1) {
        std::snprintf(buffer, sizeof buffer, "10^%.*f", std::max(0, -exponentOf(ticks.step * (1 + 1e-9))),
                      value);
        return buffer;
    }
    if (ticks.decades) {
        const auto exponent = [&](int at) {
            return static_cast<int>(std::clamp(std::round(ticks.at(at)), -400.0, 400.0));
        };
        const int e = exponent(k);
        if (exponent(0) >= -4 && exponent(ticks.count - 1) <= 5)
            std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, -e), elementary::exp10(e));
        else
            std::snprintf(buffer, sizeof buffer, "1e%+03d", e);
        return buffer;
    }
    const int stepExponent = exponentOf(ticks.step * (1 + 1e-9));
    const double largest = std::max(std::fabs(ticks.first), std::fabs(ticks.at(ticks.count - 1)));
    if (largest >= 1e-4 && largest < 1e6 && stepExponent >= -6) {
        // Zero as its neighbours are written, never "-0.0".
        const double shown = std::fabs(value) < ticks.step * 1e-9 ? 0.0 : value;
        std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, -stepExponent), shown);
        return buffer;
    }
    if (std::fabs(value) < ticks.step * 1e-9)
        return "0";
    std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(exponentOf(largest) - stepExponent, 0, 16),
                  value);
    return buffer;
}

std::string renderSvg(const LineChart& chart)
{
    double xLo, xHi, yLo, yHi;
    dataRange(chart, xLo, xHi, yLo, yHi);
    if (chart.xLimits) {
        xLo = chart.xLimits->lo;
        xHi = chart.xLimits->hi;
    }
    if (chart.yLimits) {
        yLo = chart.yLimits->lo;
        yHi = chart.yLimits->hi;
    }
    // Several series get a legend, in rows between the title and the frame,
    // where it covers no data.
    const bool legend = chart.series.size() > 1;
    std::vector<std::string> names = chart.names;
    names.resize(chart.series.size());
    const std::vector<std::size_t> rows = legend ? legendRows(names) : std::vector<std::size_t>{};
    const double legendTop = chart.title.empty() ? 12 : 36;
    const double frameTop =
        legend ? legendTop + legendRowHeight * static_cast<double>(rows.size()) + 8 : plainFrameTop;
    const Axis ax = axisOver(xLo, xHi, chart.logX, 8);
    const Axis ay = axisOver(yLo, yHi, chart.logY, 6);
    const Plane plane(ax, ay, chart.logX, chart.logY, frameTop);
    const auto tickX = [&](int k) { return plane.column(ax.tickAt(k)); };
    const auto tickY = [&](int k) { return plane.row(ay.tickAt(k)); };

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"450\" "
                      "viewBox=\"0 0 720 450\" font-family=\"DejaVu Sans, Liberation Sans, Arial, "
                      "Helvetica, sans-serif\" font-size=\"12\">\n"
                      "<rect width=\"720\" height=\"450\" fill=\"#ffffff\"/>\n";

    // Grid, then the lines and markers, then the frame and ticks over them.
    svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
    for (int k = 0; k < ax.ticks.count; ++k) {
        const double x = tickX(k);
        if (x > frameLeft + 0.5 && x < frameRight - 0.5)
            svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(frameTop) + "\" x2=\"" + number(x) +
                   "\" y2=\"" + number(frameBottom) + "\"/>\n";
    }
    for (int k = 0; k < ay.ticks.count; ++k) {
        const double y = tickY(k);
        if (y > frameTop + 0.5 && y < frameBottom - 0.5)
            svg += "<line x1=\"" + number(frameLeft) + "\" y1=\"" + number(y) + "\" x2=\"" +
                   number(frameRight) + "\" y2=\"" + number(y) + "\"/>\n";
    }
    svg += "</g>\n";

    std::vector<bool> marked(chart.series.size());
    std::vector<DrawnSeries> drawn;
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        marked[s] = showsMarkers(chart, chart.series[s]);
        drawn.push_back(drawSeries(plane, chart.x, chart.series[s], marked[s]));
    }
    svg += "<g fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (std::size_t s = 0; s < drawn.size(); ++s)
        svg += "<path stroke=\"" + std::string(palette[s % maxChartSeries]) + "\" d=\"" + drawn[s].path +
               "\"/>\n";
    svg += "</g>\n";
    for (std::size_t s = 0; s < drawn.size(); ++s) {
        if (drawn[s].markers.empty())
            continue;
        svg += "<g fill=\"" + std::string(palette[s % maxChartSeries]) + "\">\n";
        for (const Point& p : drawn[s].markers)
            svg += circle(p, markerRadius);
        svg += "</g>\n";
    }

    svg += "<rect x=\"" + number(frameLeft) + "\" y=\"" + number(frameTop) + "\" width=\"" +
           number(frameRight - frameLeft) + "\" height=\"" + number(frameBottom - frameTop) +
           "\" fill=\"none\" stroke=\"#444444\" stroke-width=\"1\"/>\n";
    svg += "<g stroke=\"#444444\" stroke-width=\"1\">\n";
    for (int k = 0; k < ax.ticks.count; ++k) {
        const std::string x = number(tickX(k));
        svg += "<line x1=\"" + x + "\" y1=\"" + number(frameBottom) + "\" x2=\"" + x + "\" y2=\"" +
               number(frameBottom + 5) + "\"/>\n";
    }
    for (int k = 0; k < ay.ticks.count; ++k) {
        const std::string y = number(tickY(k));
        svg += "<line x1=\"" + number(frameLeft - 5) + "\" y1=\"" + y + "\" x2=\"" + number(frameLeft) +
               "\" y2=\"" + y + "\"/>\n";
    }
    svg += "</g>\n";

    svg += "<g fill=\"#222222\">\n";
    for (int k = 0; k < ax.ticks.count; ++k)
        svg += "<text x=\"" + number(tickX(k)) + "\" y=\"" + number(frameBottom + 19) +
               "\" text-anchor=\"middle\">" + escaped(tickLabel(ax, k)) + "</text>\n";
    for (int k = 0; k < ay.ticks.count; ++k)
        svg += "<text x=\"" + number(frameLeft - 9) + "\" y=\"" + number(tickY(k) + 4) +
               "\" text-anchor=\"end\">" + escaped(tickLabel(ay, k)) + "</text>\n";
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
            const char* colour = palette[k % maxChartSeries];
            svg += "<line x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x + 22) +
                   "\" y2=\"" + number(y) + "\" stroke=\"" + colour + "\" stroke-width=\"2.5\"/>\n";
            if (marked[k])
                svg += "<circle cx=\"" + number(x + 11) + "\" cy=\"" + number(y) + "\" r=\"" +
                       number(markerRadius) + "\" fill=\"" + colour + "\"/>\n";
            svg += "<text x=\"" + number(x + 30) + "\" y=\"" + number(y + 4) + "\" fill=\"#222222\">" +
                   escaped(names[k]) + "</text>\n";
            x += 48 + characterWidth * static_cast<double>(names[k].size());
        }
    }
    svg += "</svg>\n";
    return svg;
}
