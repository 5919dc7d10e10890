// plot() through the runner with its settings and its errors, which leave
// no file behind.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/display/sheet_plot.h"
#include "runner/sheet_runner.h"
#include "tests/runner/display/svg_summary.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// Drives plot() from sheet text to the files it writes. Tests that need files run the program in a
// temporary folder of their own, check its output streams and exit code, then parse the SVG files
// back into paths, texts and markers. The error cases share one folder, so a single look at the
// end shows what they left there. The last test runs the sheet inside the test process instead,
// because it sets a switch there with a function call.
TEST(PlotBuiltin, WritesTheFileThroughTheRunner)
{
    TempDir dir;
    // The expressions share one sheet, so t, 100 points from 0 to 0.99, serves every later plot.
    // Only the first call ends in "=", so it alone prints its text and its value, the file name.
    const ProgramOutput run =
        runSigplug({"-e", "t := range(0, 99) / 100", "-e", "plot(\"one.svg\", sin(t)) =", "-e",
                    "plot(\"two.svg\", t, hstack(sin(t), cos(t)), \"T\", \"x\", \"y\", "
                    "\"sine;cosine\")",
                    "-e", "plot(\"row.svg\", transpose(t), transpose(t), \"row\")", "-e",
                    "plot(\"log.svg\", t + 0.01, vstack(0, 100 * t[1:]), \"logx\", 1, \"ylim\", [10, 1000], "
                    "\"logy\", 1, \"marker\", 1)"},
                   dir.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "plot(\"one.svg\", sin(t)) = \"one.svg\"\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(readBack(readFileText(dir.file("one.svg"))).paths.size(), 1u);
    const SvgSummary two = readBack(readFileText(dir.file("two.svg")));
    EXPECT_EQ(two.paths.size(), 2u);
    for (const char* text : {"T", "x", "y", "sine", "cosine"})
        EXPECT_TRUE(contains(two.texts, text)) << text;
    // A row vector counts as one line of 100 points, not as 100 columns of one point each, which
    // would be refused as more than 8 lines.
    EXPECT_EQ(readBack(readFileText(dir.file("row.svg"))).paths[0].points, 100);
    // The first point, at 0, is not drawn: the x axis spans 0.02 to 1, the
    // y axis the limits 10 to 1000, each with its decades.
    const SvgSummary log = readBack(readFileText(dir.file("log.svg")));
    // No title, axis label or legend is given, so tick labels are the only texts: 0.1 and 1 from
    // x, 10, 100 and 1000 from y.
    EXPECT_EQ(std::vector<std::string>(log.texts.begin(), log.texts.end()),
              (std::vector<std::string>{"0.1", "1", "10", "100", "1000"}));
    // Y is 0, then 1 to 99. The 0 has no place on a log axis and 1 to 9 lie below the limit of 10,
    // which leaves 10 to 99, 90 markers.
    EXPECT_EQ(log.markers, (std::vector<std::pair<std::string, int>>{{"#0072b2", 90}}));
}

TEST(PlotBuiltin, ErrorsLeaveNoFile)
{
    TempDir dir;
    // A directory holds this name, so the last case fails on a target that exists but cannot be
    // replaced by a file.
    std::filesystem::create_directory(dir.file("taken.svg"));
    // Messages stand without the position prefix, which the loop adds. In the case with [1/0; 2]
    // and [1; 0/0], X and Y each hold a finite value, but no point has both coordinates finite.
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
        {"plot(\"a.svg\", [1; 2], [1; 2], \"t\", \"x\", \"ylim\", [0, 1])",
         "plot: takes 2, 3, 4, 6 or 7 arguments before its settings, got 5"},
        {"plot(\"a.svg\", [1; 2], \"ylim\", [1])", "plot: ylim must be [lo, hi], finite with lo < hi"},
        {"plot(\"a.svg\", [1; 2], \"xlim\", [2, 1])", "plot: xlim must be [lo, hi], finite with lo < hi"},
        {"plot(\"a.svg\", [1; 2], \"ylim\", [0, 1], \"logy\", 1)",
         "plot: ylim must be above 0 on a log axis"},
        {"plot(\"a.svg\", [1; 2], \"logx\", 2)", "plot: logx must be 0 or 1"},
        {"plot(\"a.svg\", [1; 2], \"ylimit\", [0, 1])",
         "plot: unknown setting \"ylimit\"; did you mean ylim?"},
        {"plot(\"a.svg\", [1; 2], \"color\", 1)",
         "plot: unknown setting \"color\"; the settings are xlim, ylim, logx, logy and marker"},
        {"plot(\"a.svg\", [1; 2], \"logx\", 1, 2, 3)",
         "plot: a setting's name must be a string, got a scalar"},
        {"plot(\"a.svg\", [1; 2], \"logx\", 1, \"logy\")", "plot: the setting logy has no value"},
        {"plot(\"a.svg\", [0; -1], \"logy\", 1)", "plot: Y has no finite point above 0 for the log axis"},
        {"plot(\"no-such-folder/a.svg\", [1; 2])",
         "plot: cannot write \"no-such-folder/a.svg\": No such file or directory"},
        {"plot(\"taken.svg\", [1; 2])",
         "plot: cannot write \"taken.svg\": not a regular file but a directory"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = runSigplug({"-e", c.text}, dir.path());
        // The call starts its line, so the error is placed at 1:1 and the caret stands under the
        // first character.
        EXPECT_EQ(run.err, "-e:1:1: error: " + c.message + "\n" + c.text + "\n^\n");
        EXPECT_EQ(run.exitCode, 2) << c.text;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    // The directory must survive too, and a partial or temporary file from any case would show up
    // here.
    EXPECT_EQ(left, std::vector<std::string>{"taken.svg"});
}

// A plot replaces a file of the name whole.
TEST(PlotBuiltin, ReplacesAnOlderFile)
{
    TempDir dir;
    // This text is not XML, so if any of it stayed ahead of the new picture, reading the file back
    // would fail.
    writeFileText(dir.file("old.svg"), "old");
    const ProgramOutput run = runSigplug({"-e", "plot(\"old.svg\", [1; 2; 3])"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readBack(readFileText(dir.file("old.svg"))).paths.size(), 1u);
}

// As the fuzz target runs the runner: random text writes no file.
TEST(PlotBuiltin, FilesCanBeTurnedOff)
{
    TempDir dir;
    // The sheet runs in this process and names its file relatively, so the working directory must
    // be the folder checked below. Declared after dir, it is destroyed first, so the old directory
    // is restored before dir goes.
    ScopedWorkingDirectory inside(dir.path());
    std::ostringstream out, err;
    allowPlotFiles(false);
    const int status = SheetRunner(out, err).run("fuzz", "plot(\"a.svg\", [1; 2])");
    // The switch outlives the runner, so it goes back on before the checks; otherwise later plots
    // in this process would be refused as well.
    allowPlotFiles(true);
    EXPECT_EQ(status, 2);
    // The arguments are valid, so the switch alone causes the error. The name given to run()
    // stands where the command line shows -e.
    EXPECT_EQ(err.str(), "fuzz:1:1: error: plot: writing files is turned off\nplot(\"a.svg\", [1; 2])\n^\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.svg")));
}
