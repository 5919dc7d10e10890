// Line charts as standalone SVG pictures: a frame with round-valued ticks
// and a grid, each series a line in its own colour, breaks where a point
// is not finite, a title, axis labels, and a legend for several series.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LineChart {
    std::string title, xLabel, yLabel;       // UTF-8; empty ones are left out
    std::vector<double> x;                   // the position of each point
    std::vector<std::vector<double>> series; // each as long as x
    std::vector<std::string> names;          // one per series, shown when there are several
};

// Most series one chart shows, one colour each.
inline constexpr std::size_t maxChartSeries = 8;

// An axis from first to first + (count - 1) * step, the ticks at the
// multiples of step, itself 1, 2 or 5 times a power of ten.
struct AxisTicks {
    double first = 0.0;
    double step = 1.0;
    int count = 2;
    double last() const { return first + (count - 1) * step; }
};

// The ticks that cover lo .. hi with about aim intervals; a span of
// nothing is widened around its value.
AxisTicks roundTicks(double lo, double hi, int aim);

// The label of a tick of these ticks, all of an axis written alike: as
// many decimals as the step needs, or exponent notation for an axis of
// very large or very small values.
std::string tickLabel(double value, const AxisTicks& ticks);

std::string renderSvg(const LineChart& chart);
