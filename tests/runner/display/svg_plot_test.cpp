// The SVG line charts: round ticks on axes that end at the data, the
// picture read back with Python's XML parser (well-formed, every coordinate
// a finite number inside the picture, one path per series inside the
// frame, breaks where a point cannot be drawn, markers, a size bounded
// whatever the data).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/display/svg_plot.h"
#include "tests/runner/display/svg_summary.h"

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

bool isRoundStep(double step)
{
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (std::fabs(mantissa - m) < 1e-9 * m)
            return true;
    return false;
}

// The labels of an axis, in order.
std::vector<std::string> labels(const Axis& axis)
{
    std::vector<std::string> all;
    for (int k = 0; k < axis.ticks.count; ++k)
        all.push_back(tickLabel(axis, k));
    return all;
}

LineChart indexed(std::vector<double> ys)
{
    LineChart chart;
    for (std::size_t k = 0; k < ys.size(); ++k)
        chart.x.push_back(static_cast<double>(k));
    chart.series = {std::move(ys)};
    return chart;
}

} // namespace

TEST(RoundTicks, KnownRanges)
{
    const struct {
        double lo, hi;
        int aim;
        double first, step;
        int count;
    } cases[] = {
        {0, 500, 8, 0, 100, 6},    // a frequency axis, 0 to half a rate of 1000
        {0, 22050, 8, 0, 5000, 5}, // half of 44.1 kHz: the axis ends there, its ticks before
        {-20, 85, 6, -20, 20, 6},  // decibels
        {0.013, 0.087, 6, 0.02, 0.02, 4},
        {-1, 1, 6, -1, 0.5, 5},
        {2.7, 3.3, 6, 2.7, 0.1, 7}, // ends a rounding away from a tick keep it
        {-DBL_MAX, DBL_MAX, 6, -1e308, 1e308, 3},
        {1, 1, 6, 0, 1, 0}, // nothing to divide: no ticks
    };
    for (const auto& c : cases) {
        const AxisTicks t = roundTicks(c.lo, c.hi, c.aim);
        EXPECT_EQ(t.count, c.count) << c.lo << " " << c.hi;
        if (c.count == 0)
            continue;
        EXPECT_NEAR(t.first, c.first, 1e-12 * std::fabs(c.step)) << c.lo << " " << c.hi;
        EXPECT_NEAR(t.step, c.step, 1e-12 * c.step) << c.lo << " " << c.hi;
    }
}

// Any range: a round step, ticks on its multiples inside the range, at
// least two and not many more than asked for, also far from zero and near
// overflow.
TEST(RoundTicks, FewRoundTicksInsideEveryRange)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-300, 307);
    for (int k = 0; k < 20000; ++k) {
        const double scale = std::pow(10.0, exponent(random));
        const double centre = unit(random) * scale * (k % 3 == 0 ? 1e6 : 1);
        double lo = centre + unit(random) * scale, hi = centre + unit(random) * scale;
        if (!(lo < hi))
            std::swap(lo, hi);
        if (!(lo < hi) || !std::isfinite(hi - lo) || hi - lo < std::max(std::fabs(lo), std::fabs(hi)) * 1e-12)
            continue; // axisOver widens these first
        const AxisTicks t = roundTicks(lo, hi, 6);
        ASSERT_TRUE(isRoundStep(t.step)) << lo << " " << hi << " step " << t.step;
        ASSERT_GE(t.first, lo - 1e-9 * t.step) << lo << " " << hi;
        ASSERT_LE(t.at(t.count - 1), hi + 1e-9 * t.step) << lo << " " << hi;
        ASSERT_GE(t.count, 2) << lo << " " << hi;
        ASSERT_LE(t.count, 7) << lo << " " << hi;
        ASSERT_NEAR(t.first / t.step, std::round(t.first / t.step), 1e-6) << lo << " " << hi;
    }
}

// The ends, where the data end (widened only where there is no span to
// divide), and labels: distinct, one format an axis, decades on log axes,
// for ranges at every magnitude and at the ends of the doubles.
TEST(AxisOver, EndsAtTheDataWithLabelsOfOneFormat)
{
    const struct {
        double lo, hi;
        bool log;
        double axisLo, axisHi; // in drawing coordinates
        std::vector<std::string> labels;
    } cases[] = {
        {0, 500, false, 0, 500, {"0", "100", "200", "300", "400", "500"}},
        {0.977, 499.02, false, 0.977, 499.02, {"100", "200", "300", "400"}},
        {-1, 1, false, -1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {0.013, 0.087, false, 0.013, 0.087, {"0.02", "0.04", "0.06", "0.08"}},
        {-1e6, 1e6, false, -1e6, 1e6, {"-1.0e+06", "-5.0e+05", "0", "5.0e+05", "1.0e+06"}},
        {0, 3e-7, false, 0, 3e-7, {"0", "5.0e-08", "1.0e-07", "1.5e-07", "2.0e-07", "2.5e-07", "3.0e-07"}},
        {3, 3, false, 2.7, 3.3, {"2.7", "2.8", "2.9", "3.0", "3.1", "3.2", "3.3"}}, // a tenth around a value
        {0, 0, false, -1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},                // one around zero
        {5e-324, 5e-324, false, -1e-300, 1e-300, {"-1.0e-300", "-5.0e-301", "0", "5.0e-301", "1.0e-300"}},
        {-5e-324, -5e-324, false, -1e-300, 1e-300, {"-1.0e-300", "-5.0e-301", "0", "5.0e-301", "1.0e-300"}},
        {-1.797e308, 1.797e308, false, -1.797e308, 1.797e308, {"-1e+308", "0", "1e+308"}},
        {DBL_MAX, DBL_MAX, false, 0.9 * DBL_MAX, DBL_MAX, {"1.65e+308", "1.70e+308", "1.75e+308"}},
        {INFINITY, -INFINITY, false, 0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}}, // nothing: 0 to 1
        {1, 1000, true, 0, 3, {"1", "10", "100", "1000"}},
        {1e-6, 1e6, true, -6, 6, {"1e-06", "1e-04", "1e-02", "1e+00", "1e+02", "1e+04", "1e+06"}},
        {DBL_TRUE_MIN,
         DBL_MAX,
         true,
         std::log10(DBL_TRUE_MIN),
         std::log10(DBL_MAX),
         {"1e-200", "1e+00", "1e+200"}},
        {2, 30, true, std::log10(2.0), std::log10(30.0), {"5", "10", "15", "20", "25", "30"}},
        {DBL_MAX,
         DBL_MAX,
         true,
         std::log10(DBL_MAX) - 1,
         std::log10(DBL_MAX),
         {"5.0e+307", "1.0e+308", "1.5e+308"}},
    };
    for (const auto& c : cases) {
        const Axis axis = axisOver(c.lo, c.hi, c.log, 6);
        EXPECT_NEAR(axis.lo, c.axisLo, 1e-12 * std::max(std::fabs(c.axisLo), std::fabs(c.axisHi)))
            << c.lo << " " << c.hi;
        EXPECT_NEAR(axis.hi, c.axisHi, 1e-12 * std::max(std::fabs(c.axisLo), std::fabs(c.axisHi)))
            << c.lo << " " << c.hi;
        EXPECT_EQ(labels(axis), c.labels) << c.lo << " " << c.hi;
        for (int k = 0; k < axis.ticks.count; ++k) {
            EXPECT_GE(axis.tickAt(k), axis.lo - 1e-9 * (axis.hi - axis.lo)) << c.lo << " " << c.hi;
            EXPECT_LE(axis.tickAt(k), axis.hi + 1e-9 * (axis.hi - axis.lo)) << c.lo << " " << c.hi;
        }
    }
}

TEST(SvgChart, OnePathPerSeriesInsideTheFrameWithALegend)
{
    LineChart chart;
    chart.title = "PSD";
    chart.xLabel = "frequency in Hz";
    chart.yLabel = "dB";
    for (int k = 0; k <= 200; ++k)
        chart.x.push_back(k * 2.5);
    chart.series.resize(3);
    for (int k = 0; k <= 200; ++k) {
        chart.series[0].push_back(60 * std::sin(k / 9.0));
        chart.series[1].push_back(-17.3 + 0.01 * k);
        chart.series[2].push_back(k == 100 ? 1234.5 : -300.25);
    }
    chart.names = {"input", "filtered", "spike"};
    const SvgSummary s = readBack(renderSvg(chart));
    ASSERT_EQ(s.paths.size(), 3u);
    EXPECT_EQ(s.paths[0].stroke, "#0072b2");
    EXPECT_EQ(s.paths[1].stroke, "#d55e00");
    EXPECT_EQ(s.paths[2].stroke, "#009e73");
    for (const PathSummary& p : s.paths) {
        EXPECT_EQ(p.runs, 1);
        EXPECT_TRUE(s.inFrame(p));
    }
    // The axes end at the extremes of the data: x 0 and 500, the spike on
    // top, the floor at the bottom.
    EXPECT_NEAR(s.paths[0].xMin, s.frameX, 0.01);
    EXPECT_NEAR(s.paths[0].xMax, s.frameX + s.frameWidth, 0.01);
    EXPECT_NEAR(s.paths[2].yMin, s.frameY, 0.01);
    EXPECT_NEAR(s.paths[2].yMax, s.frameY + s.frameHeight, 0.01);
    for (const char* text : {"PSD", "frequency in Hz", "dB", "input", "filtered", "spike", "0", "500"})
        EXPECT_TRUE(contains(s.texts, text)) << text;
    EXPECT_TRUE(s.markers.empty()) << "long series have no markers";

    chart.series.resize(1);
    const SvgSummary single = readBack(renderSvg(chart));
    EXPECT_FALSE(contains(single.texts, "input")) << "one line has no legend";
}

// Short series and lone points get markers; breaks where a point is not
// finite, or not above 0 on a log axis.
TEST(SvgChart, BreaksAndMarkers)
{
    LineChart chart = indexed({1, 2, notANumber, 4, 5, infinity, 7, -infinity, 9, 10});
    chart.markers = Markers::Off;
    SvgSummary s = readBack(renderSvg(chart));
    ASSERT_EQ(s.paths.size(), 1u);
    EXPECT_EQ(s.paths[0].runs, 3); // 0-1, 3-4, 8-9
    EXPECT_EQ(s.paths[0].points, 6);
    EXPECT_EQ(s.markers, (std::vector<std::pair<std::string, int>>{{"#0072b2", 1}})) << "6 alone";

    chart.x[8] = notANumber; // a point without a position is left out too
    EXPECT_EQ(readBack(renderSvg(chart)).paths[0].points, 4);

    chart.markers = Markers::Automatic;
    EXPECT_EQ(readBack(renderSvg(chart)).markers, (std::vector<std::pair<std::string, int>>{{"#0072b2", 6}}));
    chart.logY = true;
    chart.series[0][4] = 0;
    chart.series[0][9] = -10;
    s = readBack(renderSvg(chart));
    EXPECT_EQ(s.paths[0].runs, 1); // 0-1; 3 and 6 alone
    EXPECT_EQ(s.markers, (std::vector<std::pair<std::string, int>>{{"#0072b2", 4}}));

    // A single point is seen, with the axes around it.
    s = readBack(renderSvg(indexed({42})));
    EXPECT_EQ(s.paths[0].points, 0);
    EXPECT_EQ(s.markers, (std::vector<std::pair<std::string, int>>{{"#0072b2", 1}}));
    EXPECT_TRUE(contains(s.texts, "42"));

    LineChart many = indexed(std::vector<double>(shortSeries + 1, 1.0));
    EXPECT_TRUE(readBack(renderSvg(many)).markers.empty());
    many.markers = Markers::On;
    EXPECT_EQ(readBack(renderSvg(many)).markers,
              (std::vector<std::pair<std::string, int>>{{"#0072b2", static_cast<int>(shortSeries) + 1}}));
}

// A long series keeps a few points per pixel column, its extremes among them.
TEST(SvgChart, LongSeriesKeepTheirExtremesInFewPoints)
{
    LineChart chart;
    const int n = 200000;
    chart.series.resize(1);
    for (int k = 0; k < n; ++k) {
        chart.x.push_back(k);
        chart.series[0].push_back(k == 123457 ? 6.0 : k == 54321 ? -6.0 : std::sin(k * 0.001));
    }
    const std::string svg = renderSvg(chart);
    const SvgSummary s = readBack(svg);
    ASSERT_EQ(s.paths.size(), 1u);
    EXPECT_LE(s.paths[0].points, 4 * (static_cast<int>(s.frameWidth) + 2));
    EXPECT_NEAR(s.paths[0].yMin, s.frameY, 0.01);
    EXPECT_NEAR(s.paths[0].yMax, s.frameY + s.frameHeight, 0.01);
    EXPECT_LT(svg.size(), 100000u);
}

// Values at the ends of the doubles, spans of nothing and limits far inside
// the data: every coordinate of the whole file is a finite number inside
// the picture, every line inside the frame.
TEST(SvgChart, EveryCoordinateIsFiniteWhateverTheValues)
{
    const double tiny = DBL_TRUE_MIN, huge = DBL_MAX;
    const struct {
        const char* what;
        std::vector<double> x, y;
        std::optional<AxisLimits> xLimits = std::nullopt, yLimits = std::nullopt;
        bool logX = false, logY = false;
    } cases[] = {
        {"constant at 5e-324", {0, 1, 2}, {tiny, tiny, tiny}},
        {"constant at -5e-324", {0, 1, 2}, {-tiny, -tiny, -tiny}},
        {"x at +-1.797e308", {-1.797e308, 0, 1.797e308}, {1, 2, 3}},
        {"y at both ends", {0, 1, 2}, {-huge, huge, -huge}},
        {"constant at the largest", {0, 1}, {huge, huge}},
        {"a span of subnormals", {1e-310, 2e-310}, {3e-310, 1e-310}},
        {"limits far inside", {0, 1, 2, 3, 4}, {1e300, -1e300, 1, 2, -huge}, std::nullopt, AxisLimits{0, 3}},
        {"a line across narrow limits",
         {-1e308, 1e308},
         {-1e308, 1e308},
         AxisLimits{0, 1e-300},
         AxisLimits{-1, 1}},
        {"log axes at the ends", {tiny, 1, huge}, {huge, 1e-300, 5}, std::nullopt, std::nullopt, true, true},
        {"log, constant at the largest", {1, 2}, {huge, huge}, std::nullopt, std::nullopt, false, true},
        {"a vertical line", {1, 1, 1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        LineChart chart;
        chart.x = c.x;
        chart.series = {c.y};
        chart.xLimits = c.xLimits;
        chart.yLimits = c.yLimits;
        chart.logX = c.logX;
        chart.logY = c.logY;
        const std::string svg = renderSvg(chart);
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.what;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << c.what;
        const SvgSummary s = readBack(svg);
        ASSERT_EQ(s.paths.size(), 1u) << c.what;
        EXPECT_TRUE(s.inFrame(s.paths[0])) << c.what;
        EXPECT_GE(s.texts.size(), 4u) << c.what << ": ticks on both axes";
    }
}

// A million points in random order of x: the file stays as small as for
// points in order, the cloud covering what its lines cover; a loop of
// points keeps its shape.
TEST(SvgChart, SizeIsBoundedWhateverTheOrderOfX)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    LineChart chart;
    chart.series.resize(2);
    for (int k = 0; k < 1000000; ++k) {
        chart.x.push_back(unit(random));
        chart.series[0].push_back(std::sin(6 * chart.x.back()) + 0.1 * unit(random));
        chart.series[1].push_back(k % 3 == 0 ? notANumber : unit(random) - 2);
    }
    const std::string svg = renderSvg(chart);
    EXPECT_LT(svg.size(), 100000u);
    const SvgSummary cloud = readBack(svg);
    ASSERT_EQ(cloud.paths.size(), 2u);
    for (const PathSummary& p : cloud.paths) {
        EXPECT_TRUE(cloud.inFrame(p));
        EXPECT_NEAR(p.xMin, cloud.frameX, 1);
        EXPECT_NEAR(p.xMax, cloud.frameX + cloud.frameWidth, 1);
    }
    EXPECT_NEAR(cloud.paths[0].yMin, cloud.frameY, 0.01);
    EXPECT_NEAR(cloud.paths[1].yMax, cloud.frameY + cloud.frameHeight, 0.01);

    LineChart loop;
    loop.series.resize(1);
    for (int k = 0; k <= 2000; ++k) {
        loop.x.push_back(std::cos(k * 0.0031415926535897933));
        loop.series[0].push_back(std::sin(k * 0.0031415926535897933));
    }
    const SvgSummary circle = readBack(renderSvg(loop));
    EXPECT_EQ(circle.paths[0].runs, 1);
    EXPECT_GT(circle.paths[0].points, 600);
}

// Limits: the axes end there and lines are cut at the frame.
TEST(SvgChart, LimitsCutLinesAtTheFrame)
{
    LineChart chart = indexed({-300, 0, 1, -2, 300, 0.5});
    chart.yLimits = AxisLimits{-2, 1};
    chart.xLimits = AxisLimits{0.5, 5};
    chart.markers = Markers::Off;
    const SvgSummary s = readBack(renderSvg(chart));
    ASSERT_EQ(s.paths.size(), 1u);
    EXPECT_TRUE(s.inFrame(s.paths[0]));
    EXPECT_EQ(s.paths[0].runs, 2); // in at the bottom, out at the top, and back in
    EXPECT_NEAR(s.paths[0].xMax, s.frameX + s.frameWidth, 0.01);
    EXPECT_NEAR(s.paths[0].yMin, s.frameY, 0.01);
    EXPECT_NEAR(s.paths[0].yMax, s.frameY + s.frameHeight, 0.01);
    for (const char* text : {"1", "5", "-2.0", "1.0"})
        EXPECT_TRUE(contains(s.texts, text)) << text;
    EXPECT_FALSE(contains(s.texts, "300"));
}

// Markup characters, control characters and bytes that are not UTF-8 in
// the texts still make a well-formed file.
TEST(SvgChart, AnyTextMakesWellFormedXml)
{
    LineChart chart;
    chart.x = {0, 1};
    chart.series = {{0, 1}, {1, 0}};
    chart.title = "a<b & \"c\" > d\x01\x7f";
    chart.xLabel = "caf\xc3\xa9 \xff\xfe \xed\xa0\x80 \xe2\x82";
    chart.yLabel = "\xf0\x9f\x93\x88";
    chart.names = {"</text>", "]]>"};
    const SvgSummary s = readBack(renderSvg(chart));
    EXPECT_TRUE(contains(s.texts, "a<b & \"c\" > d  ")) << ::testing::PrintToString(s.texts);
    EXPECT_TRUE(contains(s.texts, "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
                                  "\xef\xbf\xbd\xef\xbf\xbd"))
        << ::testing::PrintToString(s.texts);
    EXPECT_TRUE(contains(s.texts, "\xf0\x9f\x93\x88"));
    EXPECT_TRUE(contains(s.texts, "</text>"));
}
