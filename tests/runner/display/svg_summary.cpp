/*
 * Turns the text of a chart into an SvgSummary: the text goes to a temporary file, a Python script
 * reads that file, and the script's report is parsed line by line. The first word of a report line
 * picks which part of the summary the rest fills.
 */
#include "tests/runner/display/svg_summary.h"

#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

SvgSummary readBack(const std::string& svg)
{
    TempDir dir;
    writeFileText(dir.file("chart.svg"), svg);
    const ProgramOutput run = runProgram(
        {SIGPLUG_PYTHON, SIGPLUG_TEST_SOURCE_DIR "/runner/display/svg_summary.py", dir.file("chart.svg")});
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
    // failure, parsing goes on with whatever was printed.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    SvgSummary summary;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "frame") {
            fields >> summary.frameX >> summary.frameY >> summary.frameWidth >> summary.frameHeight;
        } else if (kind == "path") {
            PathSummary p;
            fields >> p.stroke >> p.runs >> p.points >> p.xMin >> p.xMax >> p.yMin >> p.yMax;
            summary.paths.push_back(p);
        } else if (kind == "markers") {
            std::string fill;
            int count = 0;
            fields >> fill >> count;
            summary.markers.emplace_back(fill, count);
        } else if (kind == "text") {
            // Cut from the raw line, since >> would stop at the first space: "text Time in s"
            // gives "Time in s", and a bare "text" gives an empty string.
            summary.texts.push_back(line.size() > 5 ? line.substr(5) : "");
        }
    }
    return summary;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    for (const std::string& t : texts)
        if (t == text)
            return true;
    return false;
}
