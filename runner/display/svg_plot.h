// Line charts as standalone SVG pictures: a frame with round-valued ticks
// and a grid, each series a line in its own colour, breaks where a point
// cannot be drawn, markers on short series and on lone points, a title,
// axis labels, and a legend for several series. Axes end at the data, or
// at the limits asked for, where lines are cut off at the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The ends of an axis, lo < hi, both finite (and above 0 on a log axis).
struct AxisLimits {
    double lo, hi;
};

enum class Markers { Automatic, On, Off };

struct LineChart {
    std::string title, xLabel, yLabel;          // UTF-8; empty ones are left out
    std::vector<double> x;                      // the position of each point
    std::vector<std::vector<double>> series;    // each as long as x
    std::vector<std::string> names;             // one per series, shown when there are several
    std::optional<AxisLimits> xLimits, yLimits; // else the axis spans the data
    bool logX = false, logY = false;            // base-10 axes, where points at or below 0 are not drawn
    Markers markers = Markers::Automatic;       // Automatic: on series of at most shortSeries points
};

// Most series one chart shows, one colour each.
inline constexpr std::size_t maxChartSeries = 8;
// A series of at most this many points gets markers unless asked otherwise.
inline constexpr std::size_t shortSeries = 32;

// Ticks at first, first + step, ... (count of them), step 1, 2 or 5 times a
// power of ten. On a log axis with decades, first and step are exponents
// of ten (steps below 1 only where the values are too close to tell apart).
struct AxisTicks {
    double first = 0.0;
    double step = 1.0;
    int count = 0;
    bool decades = false;
    // In halves, so that no tick of the widest axis overflows on the way.
    double at(int k) const { return (first / 2 + k * (step / 2)) * 2; }
};

// The ticks at the round values within lo .. hi (lo < hi, finite): about
// aim intervals, at least two ticks for an aim of 5 or more.
AxisTicks roundTicks(double lo, double hi, int aim);

// One axis in drawing coordinates: the value, or its base-10 logarithm on
// a log axis.
struct Axis {
    double lo = 0.0, hi = 1.0; // the ends
    bool log = false;
    AxisTicks ticks;
    // The drawing coordinate of tick k.
    double tickAt(int k) const;
};

// The axis over the values lo .. hi (above 0 on a log axis), ending there;
// a span too narrow to divide at its magnitude is widened around it.
Axis axisOver(double lo, double hi, bool log, int aim);

// The label of tick k, all of an axis written alike: as many decimals as
// the step needs, or exponent notation for very large or very small values.
std::string tickLabel(const Axis& axis, int k);

std::string renderSvg(const LineChart& chart);
