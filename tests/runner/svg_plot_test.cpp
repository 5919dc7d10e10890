// The SVG line charts: round ticks, the picture read back with Python's XML
// parser (well-formed, one path per series, every point inside the frame,
// breaks at non-finite points), and plot() through the runner with its
// errors, which leave no file behind.
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/sheet_plot.h"
#include "runner/sheet_runner.h"
#include "runner/svg_plot.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the line charts at three levels: the tick arithmetic, the picture renderSvg returns, and
// the files plot() writes. Pictures are not compared as text: readBack hands the SVG to a Python
// script, which reduces it to frame, path and text lines, and parses these into an SvgSummary
// whose coordinates the tests hold against the frame. The plot() tests run the program in a
// TempDir and then look at the files there. The last one calls SheetRunner inside the test
// process, because the switch that turns files off is set by a function call.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One path element in the picture's coordinates. In SVG y grows downwards, so yMin belongs to the
// largest data value and yMax to the smallest.
struct PathSummary {
    std::string stroke;
    // runs counts the unbroken pieces of the line and points the drawn points over all of them; a
    // gap in the data raises the first and lowers the second.
    int runs = 0, points = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct SvgSummary {
    double frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
    std::vector<PathSummary> paths;
    std::vector<std::string> texts;
};

// Through svg_summary.py, which fails on a file that is not well-formed XML.
SvgSummary readBack(const std::string& svg)
{
    TempDir dir;
    writeFileText(dir.file("chart.svg"), svg);
    const ProgramOutput run =
        runProgram({SIGPLUG_PYTHON, SIGPLUG_TEST_SOURCE_DIR "/runner/svg_summary.py", dir.file("chart.svg")});
    // ASSERT_EQ cannot be used in a function that returns a value. After a failure the parsing
    // goes on, and the summary may come back empty.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    SvgSummary summary;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The first word tells what the line holds; lines of another kind are passed over.
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "frame") {
            fields >> summary.frameX >> summary.frameY >> summary.frameWidth >> summary.frameHeight;
        } else if (kind == "path") {
            PathSummary p;
            // The order must match the order in which the script prints the fields, as nothing in
            // the line names them.
            fields >> p.stroke >> p.runs >> p.points >> p.xMin >> p.xMax >> p.yMin >> p.yMax;
            summary.paths.push_back(p);
        } else if (kind == "text") {
            // Takes the rest of the line after the five characters of "text " instead of reading
            // words, so that inner and trailing spaces survive. An empty text element gives an
            // empty string, not a missing entry.
            summary.texts.push_back(line.size() > 5 ? line.substr(5) : "");
        }
    }
    return summary;
}

// Whether step is 1, 2 or 5 times a power of ten. Zero and negative steps give a NaN mantissa,
// which matches nothing, so they count as not round.
bool isRoundStep(double step)
{
    // For 0.02 the logarithm is about -1.7, its floor -2, and the mantissa 0.02 / 0.01 = 2.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    // 10 is accepted too, since a logarithm rounded to just below a whole number makes the power
    // of ten one too small.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (std::fabs(mantissa - m) < 1e-9 * m)
            return true;
    return false;
}

// Compares whole texts, so a label "x" is not found inside a longer one.
bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}

} // namespace

TEST(RoundTicks, KnownRanges)
{
    // aim is a wish, not a limit: -20 to 85 with aim 6 takes steps of 20 up to 100, which makes 7
    // ticks. The ends move outwards to multiples of the step, so 0.013 to 0.087 becomes 0 to 0.1.
    const struct {
        double lo, hi;
        int aim;
        double first, step;
        int count;
    } cases[] = {
        {0, 500, 8, 0, 100, 6},   // a frequency axis, 0 to half a rate of 1000
        {-20, 85, 6, -20, 20, 7}, // decibels
        {0.013, 0.087, 6, 0, 0.02, 6},
        {-1, 1, 6, -1, 0.5, 5},
        {3, 3, 6, 2.7, 0.1, 7},              // one value: widened by a tenth of it
        {0, 0, 6, -1, 0.5, 5},               // zero: widened by one
        {infinity, -infinity, 6, 0, 0.2, 6}, // nothing to cover: 0 to 1
    };
    for (const auto& c : cases) {
        const AxisTicks t = roundTicks(c.lo, c.hi, c.aim);
        // The tolerance is scaled by the step, because first may be 0 and would then allow no
        // error at all.
        EXPECT_NEAR(t.first, c.first, 1e-12 * std::fabs(c.step)) << c.lo << " " << c.hi;
        EXPECT_NEAR(t.step, c.step, 1e-12 * c.step) << c.lo << " " << c.hi;
        EXPECT_EQ(t.count, c.count) << c.lo << " " << c.hi;
    }
}

// Any range: a round step, ticks on its multiples that cover the range,
// and not many more than asked for, also far from zero and near overflow.
TEST(RoundTicks, CoverEveryRangeWithFewRoundTicks)
{
    // A fixed seed repeats the same ranges on each run, so a failure can be reproduced.
    std::mt19937 random(13);
    std::uniform_real_distribution<double> unit(-1, 1);
    // The top exponent leaves room for the factor 1e6 below: 1e298 * 1e6 = 1e304, still under the
    // largest double, about 1.8e308.
    std::uniform_int_distribution<int> exponent(-300, 298);
    for (int k = 0; k < 20000; ++k) {
        const double scale = std::pow(10.0, exponent(random));
        // Every third range may lie up to a million times its scale away from zero, where few
        // digits are left to tell neighbouring ticks apart.
        const double centre = unit(random) * scale * (k % 3 == 0 ? 1e6 : 1);
        double lo = centre + unit(random) * scale, hi = centre + unit(random) * scale;
        if (lo > hi)
            std::swap(lo, hi);
        const AxisTicks t = roundTicks(lo, hi, 6);
        // ASSERT rather than EXPECT, so that the first bad range ends the test instead of
        // thousands of them filling the log.
        ASSERT_TRUE(isRoundStep(t.step)) << lo << " " << hi << " step " << t.step;
        ASSERT_LE(t.first, lo) << lo << " " << hi;
        ASSERT_GE(t.last(), hi) << lo << " " << hi;
        ASSERT_GE(t.count, 2) << lo << " " << hi;
        ASSERT_LE(t.count, 9) << lo << " " << hi;
        ASSERT_NEAR(t.first / t.step, std::round(t.first / t.step), 1e-6) << lo << " " << hi;
    }
}

TEST(TickLabel, OneFormatAnAxis)
{
    // The step sets the decimals for the whole axis: 100 needs none, 0.5 one, 0.02 two. Zero
    // follows the others in fixed notation, as "0.0", but stays a plain "0" among exponents.
    const struct {
        double lo, hi;
        std::vector<std::string> labels;
    } cases[] = {
        {0, 500, {"0", "100", "200", "300", "400", "500"}},
        {-1, 1, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {0.013, 0.087, {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10"}},
        {-1e6, 1e6, {"-1.0e+06", "-5.0e+05", "0", "5.0e+05", "1.0e+06"}},
        {0, 3e-7, {"0", "5.0e-08", "1.0e-07", "1.5e-07", "2.0e-07", "2.5e-07", "3.0e-07"}},
    };
    for (const auto& c : cases) {
        const AxisTicks t = roundTicks(c.lo, c.hi, 6);
        std::vector<std::string> labels;
        // Each position is computed from first, not by adding steps up, so rounding errors do not
        // pile up along the axis.
        for (int k = 0; k < t.count; ++k)
            labels.push_back(tickLabel(t.first + k * t.step, t));
        EXPECT_EQ(labels, c.labels) << c.lo << " " << c.hi;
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
    // Three shapes on one pair of axes: a wave, a slow ramp, and a flat line with a single spike
    // that stretches the y range to 1234.5.
    for (int k = 0; k <= 200; ++k) {
        chart.series[0].push_back(60 * std::sin(k / 9.0));
        chart.series[1].push_back(-17.3 + 0.01 * k);
        chart.series[2].push_back(k == 100 ? 1234.5 : -300.25);
    }
    chart.names = {"input", "filtered", "spike"};
    const SvgSummary s = readBack(renderSvg(chart));
    ASSERT_EQ(s.paths.size(), 3u);
    // Colours go by the position of the series, so changing the palette or its order breaks these
    // three lines.
    EXPECT_EQ(s.paths[0].stroke, "#0072b2");
    EXPECT_EQ(s.paths[1].stroke, "#d55e00");
    EXPECT_EQ(s.paths[2].stroke, "#009e73");
    for (const PathSummary& p : s.paths) {
        EXPECT_EQ(p.runs, 1);
        EXPECT_GE(p.xMin, s.frameX - 0.01);
        EXPECT_LE(p.xMax, s.frameX + s.frameWidth + 0.01);
        EXPECT_GE(p.yMin, s.frameY - 0.01);
        EXPECT_LE(p.yMax, s.frameY + s.frameHeight + 0.01);
    }
    // The axes reach the extremes of the data: x 0 and 500, the spike on top.
    EXPECT_NEAR(s.paths[0].xMin, s.frameX, 0.01);
    EXPECT_NEAR(s.paths[0].xMax, s.frameX + s.frameWidth, 0.01);
    // The spike is the smallest y on the picture. The axis ends at a round tick above 1234.5, so
    // the spike need not touch the frame, just reach its top quarter.
    EXPECT_LE(s.paths[2].yMin, s.frameY + 0.25 * s.frameHeight);
    for (const char* text : {"PSD", "frequency in Hz", "dB", "input", "filtered", "spike", "0", "500"})
        EXPECT_TRUE(contains(s.texts, text)) << text;

    // names keeps its three entries, so it is the number of lines that decides whether a legend is
    // drawn.
    chart.series.resize(1);
    const SvgSummary single = readBack(renderSvg(chart));
    EXPECT_FALSE(contains(single.texts, "input")) << "one line has no legend";
}

TEST(SvgChart, NonFinitePointsBreakTheLine)
{
    LineChart chart;
    chart.x = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    chart.series = {{1, 2, notANumber, 4, 5, infinity, 7, -infinity, 9, 10}};
    const std::string svg = renderSvg(chart);
    const SvgSummary s = readBack(svg);
    ASSERT_EQ(s.paths.size(), 1u);
    EXPECT_EQ(s.paths[0].runs, 4); // 0-1, 3-4, 6 alone, 8-9
    EXPECT_EQ(s.paths[0].points, 7);
    EXPECT_NE(svg.find("h0"), std::string::npos) << "a lone point is drawn as a dot";

    // Three of the ten values are not finite, which left 7 points; taking the position of point 8
    // away leaves 6.
    chart.x[8] = notANumber; // a point without a position is left out too
    EXPECT_EQ(readBack(renderSvg(chart)).paths[0].points, 6);
}

// A long series keeps a few points per pixel column, its extremes among them.
TEST(SvgChart, LongSeriesKeepTheirExtremesInFewPoints)
{
    LineChart chart;
    const int n = 200000;
    chart.series.resize(1);
    for (int k = 0; k < n; ++k) {
        chart.x.push_back(k);
        // The two extremes are single samples on a wave of height 1, so taking every so many
        // points would most likely miss them.
        chart.series[0].push_back(k == 123457 ? 6.0 : k == 54321 ? -6.0 : std::sin(k * 0.001));
    }
    const std::string svg = renderSvg(chart);
    const SvgSummary s = readBack(svg);
    ASSERT_EQ(s.paths.size(), 1u);
    // Allows four points for each unit of frame width, with two columns to spare for the edges.
    EXPECT_LE(s.paths[0].points, 4 * (static_cast<int>(s.frameWidth) + 2));
    // -6 and 6 are themselves ticks, at a step of 2 for instance, so the axis ends there and the
    // extremes lie exactly on the frame.
    EXPECT_NEAR(s.paths[0].yMin, s.frameY, 0.01);
    EXPECT_NEAR(s.paths[0].yMax, s.frameY + s.frameHeight, 0.01);
    EXPECT_LT(svg.size(), 100000u);
}

// Markup characters, control characters and bytes that are not UTF-8 in
// the texts still make a well-formed file.
TEST(SvgChart, AnyTextMakesWellFormedXml)
{
    LineChart chart;
    chart.x = {0, 1};
    chart.series = {{0, 1}, {1, 0}};
    chart.title = "a<b & \"c\" > d\x01\x7f";
    // A valid two-byte character, then two bytes that never occur in UTF-8, an encoded surrogate
    // and a sequence cut short. Each bad byte becomes one replacement character, hence two, three
    // and two of them in the expected text.
    chart.xLabel = "caf\xc3\xa9 \xff\xfe \xed\xa0\x80 \xe2\x82";
    chart.yLabel = "\xf0\x9f\x93\x88";
    // Both would upset a parser if written raw: the first closes the text element early, and XML
    // does not allow the second in character data.
    chart.names = {"</text>", "]]>"};
    const SvgSummary s = readBack(renderSvg(chart));
    EXPECT_TRUE(contains(s.texts, "a<b & \"c\" > d  ")) << ::testing::PrintToString(s.texts);
    EXPECT_TRUE(contains(s.texts, "caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
                                  "\xef\xbf\xbd\xef\xbf\xbd"))
        << ::testing::PrintToString(s.texts);
    EXPECT_TRUE(contains(s.texts, "\xf0\x9f\x93\x88"));
    EXPECT_TRUE(contains(s.texts, "</text>"));
}

TEST(PlotBuiltin, WritesTheFileThroughTheRunner)
{
    TempDir dir;
    // A plot() followed by "=" prints the name of its file, and the others print nothing, so the
    // output is one line for three files.
    const ProgramOutput run =
        runSigplug({"-e", "t := range(0, 99) / 100", "-e", "plot(\"one.svg\", sin(t)) =", "-e",
                    "plot(\"two.svg\", t, hstack(sin(t), cos(t)), \"T\", \"x\", \"y\", "
                    "\"sine;cosine\")",
                    "-e", "plot(\"row.svg\", transpose(t), transpose(t), \"row\")"},
                   dir.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "plot(\"one.svg\", sin(t)) = \"one.svg\"\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readBack(readFileText(dir.file("one.svg"))).paths.size(), 1u);
    const SvgSummary two = readBack(readFileText(dir.file("two.svg")));
    EXPECT_EQ(two.paths.size(), 2u);
    for (const char* text : {"T", "x", "y", "sine", "cosine"})
        EXPECT_TRUE(contains(two.texts, text)) << text;
    // A row vector is drawn as one line of 100 points, not as 100 series of one point each.
    EXPECT_EQ(readBack(readFileText(dir.file("row.svg"))).paths[0].points, 100);
}

TEST(PlotBuiltin, ErrorsLeaveNoFile)
{
    TempDir dir;
    // A directory under the name of a plot, for the last case below; it must still be there at the
    // end.
    std::filesystem::create_directory(dir.file("taken.svg"));
    // Points are judged as pairs: in [1/0; 2] against [1; 0/0] each vector has a finite number,
    // but no point has both, so there is nothing to draw. Columns are counted from 0 in the
    // messages.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"plot(\"a.svg\")", "plot: takes 2, 3, 4, 6 or 7 arguments, got 1"},
        {"plot(\"a.svg\", [1; 2], [1; 2], \"t\", \"x\")", "plot: takes 2, 3, 4, 6 or 7 arguments, got 5"},
        {"plot(1, [1; 2])", "plot: the file name must be a string, got a scalar"},
        {"plot(\"a.svg\", 3)", "plot: Y must be a matrix, got a scalar"},
        {"plot(\"a.svg\", [1i; 2])", "plot: Y is complex; plot re(Y), im(Y) or abs(Y)"},
        {"plot(\"a.svg\", [1; 2; 3], [1; 2])", "plot: X has 3 points, Y has 2"},
        {"plot(\"a.svg\", [1, 2; 3, 4], [1; 2])", "plot: X must be a real vector, got a matrix"},
        {"plot(\"a.svg\", [0/0; 1/0])", "plot: Y has no finite point"},
        {"plot(\"a.svg\", [0/0, 1; 1/0, 2])", "plot: column 0 of Y has no finite point"},
        {"plot(\"a.svg\", [1/0; 2], [1; 0/0])", "plot: Y has no finite point"},
        {"plot(\"a.svg\", hstack([1; 2], [1; 2], [1; 2], [1; 2], [1; 2], [1; 2], [1; 2], [1; 2], [1; 2]))",
         "plot: Y has 9 columns; one plot draws at most 8"},
        {"plot(\"a.svg\", [1; 2], [1; 2], 7)", "plot: the title must be a string, got a scalar"},
        {"plot(\"a.svg\", [1; 2], [1, 2; 3, 4], \"t\", \"x\", \"y\", \"one\")",
         "plot: the legend has 1 name for 2 lines"},
        {"plot(\"no-such-folder/a.svg\", [1; 2])",
         "plot: cannot write \"no-such-folder/a.svg\": No such file or directory"},
        {"plot(\"taken.svg\", [1; 2])", "plot: cannot write \"taken.svg\": not a regular file but a directory"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = runSigplug({"-e", c.text}, dir.path());
        EXPECT_EQ(run.err, "-e:1:1: error: " + c.message + "\n" + c.text + "\n^\n");
        EXPECT_EQ(run.exitCode, 2) << c.text;
    }
    // Looked at once after all the cases, so a chart or a temporary file left by one of them shows
    // up here.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken.svg"});
}

// A plot replaces a file of the name whole.
TEST(PlotBuiltin, ReplacesAnOlderFile)
{
    TempDir dir;
    writeFileText(dir.file("old.svg"), "old");
    const ProgramOutput run = runSigplug({"-e", "plot(\"old.svg\", [1; 2; 3])"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Leftover bytes of the old text would make the file fail to parse, so one readable path shows
    // it was replaced whole.
    EXPECT_EQ(readBack(readFileText(dir.file("old.svg"))).paths.size(), 1u);
}

// As the fuzz target runs the runner: random text writes no file.
TEST(PlotBuiltin, FilesCanBeTurnedOff)
{
    TempDir dir;
    // The runner works in this process, so the relative name in the sheet is looked up from the
    // test's own working directory. Declared after dir, this object is destroyed before it.
    ScopedWorkingDirectory inside(dir.path());
    std::ostringstream out, err;
    allowPlotFiles(false);
    const int status = SheetRunner(out, err).run("fuzz", "plot(\"a.svg\", [1; 2])");
    // Turned on again before the checks, so that later tests in the same process can write their
    // plots.
    allowPlotFiles(true);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.str(), "fuzz:1:1: error: plot: writing files is turned off\nplot(\"a.svg\", [1; 2])\n^\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.svg")));
}
