// libFuzzer entry: the SVG renderer on any chart. The input's bytes are
//   flags      bit 0 log x, 1 log y, 2 x limits, 3 y limits, 4-5 markers
//              (automatic, on, off), 6 x is the row index, 7 a long series
//   shape      series - 1 in bits 0-2, the title's length in bits 3-7
//   count      two bytes, little-endian: the points of a long series
//   title      its bytes, also the axis labels and the legend's names
//   values     doubles of any bits, limits first, then taken in turn for
//              x and the series, round and round for a long one.
// What must hold, for any chart: the file is well-formed XML; every
// coordinate is a finite number inside the picture; a series takes a
// bounded number of points and markers however many it has; and the axes
// over any two values have a few ticks inside them, labelled apart.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runner/display/svg_plot.h"

namespace {

constexpr double pictureWidth = 720;
// What one series may take of the frame's 612 pixel columns.
constexpr std::size_t mostPathPoints = 16 * 612 + 2, mostCircles = 4 * 612 + 2;

void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

bool isCoordinateName(std::string_view name)
{
    for (const char* n : {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height"})
        if (name == n)
            return true;
    return false;
}

// A number written by the renderer: digits with a point, inside the picture.
const char* coordinate(const char* at)
{
    char* end = nullptr;
    const double v = std::strtod(at, &end);
    require(end != at && std::isfinite(v) && v >= 0 && v <= pictureWidth);
    return end;
}

// Well-formed markup, valid UTF-8, escaped text; coordinates checked and
// path points and circles counted as it goes.
class SvgCheck {
public:
    explicit SvgCheck(const std::string& svg) : s_(svg) {}

    void run()
    {
        const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        require(s_.compare(0, prolog.size(), prolog) == 0);
        at_ = prolog.size();
        int roots = 0;
        while (at_ < s_.size()) {
            if (s_[at_] != '<') {
                text('<');
                continue;
            }
            ++at_;
            if (s_[at_] == '/') {
                ++at_;
                const std::string name = word();
                require(!open_.empty() && open_.back() == name && s_[at_] == '>');
                ++at_;
                closeElement();
                continue;
            }
            roots += open_.empty();
            element();
        }
        require(open_.empty() && roots == 1);
    }

private:
    std::string word()
    {
        const std::size_t start = at_;
        while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '-'))
            ++at_;
        require(at_ > start);
        return s_.substr(start, at_ - start);
    }

    // Text up to the stop, with entities and UTF-8 checked.
    void text(char stop)
    {
        while (at_ < s_.size() && s_[at_] != stop) {
            const auto c = static_cast<unsigned char>(s_[at_]);
            require(c != '<' && c != '>' && (c >= 0x20 || c == '\n') && c != 0x7f);
            if (c == '&') {
                bool known = false;
                for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;"})
                    known = known || s_.compare(at_, std::strlen(entity), entity) == 0;
                require(known);
            }
            if (c < 0x80) {
                ++at_;
                continue;
            }
            const std::size_t length = c >= 0xc2 && c <= 0xdf   ? 2
                                       : c >= 0xe0 && c <= 0xef ? 3
                                       : c >= 0xf0 && c <= 0xf4 ? 4
                                                                : 0;
            require(length != 0 && at_ + length <= s_.size());
            for (std::size_t j = 1; j < length; ++j)
                require((static_cast<unsigned char>(s_[at_ + j]) & 0xc0) == 0x80);
            const auto next = static_cast<unsigned char>(s_[at_ + 1]);
            require(!(c == 0xe0 && next < 0xa0) && !(c == 0xed && next >= 0xa0) &&
                    !(c == 0xf0 && next < 0x90) && !(c == 0xf4 && next >= 0x90));
            at_ += length;
        }
    }

    void element()
    {
        const std::string name = word();
        if (name == "circle")
            ++circles_;
        for (;;) {
            while (s_[at_] == ' ')
                ++at_;
            if (s_.compare(at_, 2, "/>") == 0) {
                at_ += 2;
                return;
            }
            if (s_[at_] == '>') {
                ++at_;
                open_.push_back(name);
                if (name == "g")
                    circles_ = 0;
                return;
            }
            const std::string attribute = word();
            require(s_.compare(at_, 2, "=\"") == 0);
            at_ += 2;
            const std::size_t start = at_;
            text('"');
            require(at_ < s_.size());
            const std::string value = s_.substr(start, at_ - start);
            ++at_;
            if (isCoordinateName(attribute))
                require(*coordinate(value.c_str()) == '\0');
            if (name == "path" && attribute == "d")
                pathData(value);
        }
    }

    void closeElement()
    {
        if (open_.back() == "g")
            require(circles_ <= mostCircles);
        open_.pop_back();
    }

    static void pathData(const std::string& d)
    {
        std::size_t points = 0;
        for (const char* p = d.c_str(); *p != '\0'; ++points) {
            require(*p == 'M' || *p == 'L');
            p = coordinate(p + 1);
            require(*p == ',');
            p = coordinate(p + 1);
        }
        require(points <= mostPathPoints);
    }

    const std::string& s_;
    std::size_t at_ = 0;
    std::vector<std::string> open_;
    std::size_t circles_ = 0;
};

// The axis over any two values: ends in order, a few ticks inside them,
// each label its own.
void checkAxis(double lo, double hi, bool log, int aim)
{
    const Axis axis = axisOver(std::min(lo, hi), std::max(lo, hi), log, aim);
    require(std::isfinite(axis.lo) && std::isfinite(axis.hi) && axis.lo < axis.hi);
    require(axis.ticks.count >= 2 && axis.ticks.count <= aim + 2);
    const double slack = (axis.hi / 2 - axis.lo / 2) * 1e-6;
    std::string previous;
    for (int k = 0; k < axis.ticks.count; ++k) {
        const double at = axis.tickAt(k);
        require(std::isfinite(at) && at / 2 >= axis.lo / 2 - slack && at / 2 <= axis.hi / 2 + slack);
        const std::string label = tickLabel(axis, k);
        require(!label.empty() && label.size() <= 24 && label != previous);
        require(label.find("nan") == std::string::npos && label.find("inf") == std::string::npos);
        previous = label;
    }
}

double valueAt(const uint8_t* data, std::size_t k)
{
    double v;
    std::memcpy(&v, data + 8 * k, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t flags = data[0];
    const std::size_t seriesCount = 1 + (data[1] & 7);
    const std::size_t titleLength = std::min<std::size_t>(data[1] >> 3, size - 4);
    const std::size_t longCount = data[2] | static_cast<std::size_t>(data[3]) << 8;
    const std::string title(reinterpret_cast<const char*>(data + 4), titleLength);
    const uint8_t* values = data + 4 + titleLength;
    const std::size_t pool = (size - 4 - titleLength) / 8;
    if (pool == 0)
        return 0;

    LineChart chart;
    chart.logX = flags & 1;
    chart.logY = flags & 2;
    chart.markers = (flags >> 4 & 3) == 1   ? Markers::On
                    : (flags >> 4 & 3) == 2 ? Markers::Off
                                            : Markers::Automatic;
    chart.title = chart.xLabel = chart.yLabel = title;
    std::size_t next = 0;
    const auto take = [&] { return valueAt(values, next++ % pool); };
    if (flags & 4)
        chart.xLimits = AxisLimits{take(), take()};
    if (flags & 8)
        chart.yLimits = AxisLimits{take(), take()};
    checkAxis(valueAt(values, 0), valueAt(values, pool > 1 ? 1 : 0),
              chart.logX && valueAt(values, 0) > 0 && valueAt(values, pool > 1 ? 1 : 0) > 0, 8);

    // Long enough to pass a series' budget, short enough to run fast.
    const std::size_t points = flags & 0x80 ? std::min(longCount, (std::size_t{1} << 17) / seriesCount)
                                            : std::max<std::size_t>(1, pool / (seriesCount + 1));
    chart.series.resize(seriesCount);
    for (std::size_t s = 0; s < seriesCount; ++s)
        chart.names.push_back(title + std::to_string(s));
    for (std::size_t k = 0; k < points; ++k) {
        chart.x.push_back(flags & 0x40 ? static_cast<double>(k) : take());
        for (auto& series : chart.series)
            series.push_back(take());
    }
    SvgCheck(renderSvg(chart)).run();
    return 0;
}
