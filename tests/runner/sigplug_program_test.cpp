// The program around the sheet language: invocation, sources in order,
// the function listing and help texts, and the window the runner prints.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/function_table.h"
#include "runner/language/sheet_builtins.h"
#include "spectral/window.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/plugin_test.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the sigplug program with many command lines and compares its standard output, standard
// error and exit code with exact texts. The expected listing and help texts come from the function
// table and the built-in name lists, so a new entry is covered without an edit here, while error
// texts are spelled out. Tests that need files write them into their own TempDir and pass its path
// to the run, so sheets and data go by relative names. Exit code 1 goes with an error a plug-in
// function returned, and 2 with a fault in the command line, the sheet language or the reading and
// writing around them.
const std::string usage = "usage: sigplug [--plugin PATH] [SHEET | -e TEXT | -]...\n"
                          "       sigplug [--plugin PATH] --functions\n"
                          "       sigplug [--plugin PATH] --describe NAME\n"
                          "       sigplug --help | --version\n";

// The shortest text that reads back to x, as std::to_chars writes it,
// for numbers where it writes no exponent.
std::string shortest(double x)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so 64 cannot overflow and the error code is not looked at.
    char buffer[64];
    // to_chars writes no terminating zero; the string ends at the returned ptr, one past the last
    // character.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

// Adds nothing to PluginTest; it gives the one test that calls a plug-in function directly a suite
// name of its own.
class WindowValues : public PluginTest {};

} // namespace

// The runner prints exactly the values the function computed, and those are
// the Hanning window 0.5 - 0.5 cos(2 pi k / 8).
TEST_F(WindowValues, TheEightHanningValuesAsTheFunctionComputesThem)
{
    // The same window is computed twice, here by a direct call and below by the program. Because
    // the shortest form reads back to the same double, equal texts mean equal values to the last
    // bit.
    HostArray result;
    const ComplexScalar kind{1, 0}, n{8, 0};
    ASSERT_EQ(Window(result.get(), &kind, &n), Success);
    std::string expected = "W =\n";
    for (double v : result.real())
        expected += shortest(v) + "\n";

    // The definition prints nothing, so the output starts with the heading that the second piece
    // asks for.
    const ProgramOutput run = runSigplug({"-e", "W := Window(1, 8)", "-e", "W ="});
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);

    // Skips the four characters of "W =\n" and reads the numbers back. The formula is an
    // independent check: k = 2 gives 0.5 and k = 4 gives 1, whereas the comparison above would
    // also hold if both computations were wrong alike.
    std::istringstream lines(run.out.substr(4));
    for (int k = 0; k < 8; ++k) {
        double value = 0;
        ASSERT_TRUE(lines >> value);
        EXPECT_NEAR(value, 0.5 - 0.5 * std::cos(2 * 3.14159265358979323846 * k / 8), 1e-15) << k;
    }
}

TEST(SigplugProgram, FunctionsListsEveryRegistrationInOrder)
{
    std::string expected;
    // Building the text from the table makes both the order of registration and the spelling of
    // the parameters part of the comparison.
    for (const FunctionInfo& info : functionTable())
        expected += std::string(info.name) + "(" + info.parameters + ")\n";
    const ProgramOutput run = runSigplug({"--functions"});
    EXPECT_EQ(run.out, expected);
    // An empty table would match an empty listing, so one known line is required as well.
    EXPECT_NE(run.out.find("Window(w,n)\n"), std::string::npos);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(SigplugProgram, DescribePrintsTheHelpTextByteForByte)
{
    const ProgramOutput run = runSigplug({"--describe", "Window"});
    // The carriage returns and the space before the second one belong to the registered text and
    // must come through unchanged; the program adds just the final newline.
    EXPECT_EQ(
        run.out,
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);

    for (const FunctionInfo& info : functionTable())
        EXPECT_EQ(runSigplug({"--describe", info.name}).out, std::string(info.description) + "\n")
            << info.name;

    // Names are case-sensitive, so "window" is unknown but near enough to earn a suggestion, while
    // "nothing" is near no name and gets none.
    const ProgramOutput unknown = runSigplug({"--describe", "window"});
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "sigplug: no function window; did you mean Window?\n");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(runSigplug({"--describe", "nothing"}).err, "sigplug: no function nothing\n");
}

// The built-ins have one line each: how they are called, what they give.
TEST(SigplugProgram, DescribeGivesEachBuiltinItsLine)
{
    const ProgramOutput sqrt = runSigplug({"--describe", "sqrt"});
    EXPECT_EQ(sqrt.out, "sqrt(X): the square root, elementwise; sqrt(-4) is 0+2i\n");
    EXPECT_EQ(sqrt.err, "");
    EXPECT_EQ(sqrt.exitCode, 0);
    EXPECT_EQ(runSigplug({"--describe", "pi"}).out, "pi: 3.141592653589793\n");

    // The begin and end iterators come from separate calls, so the two calls must refer to one and
    // the same sequence, not to a fresh container each time.
    std::vector<std::string_view> names(builtinFunctionNames().begin(), builtinFunctionNames().end());
    names.insert(names.end(), builtinConstantNames().begin(), builtinConstantNames().end());
    for (std::string_view name : names) {
        const std::string line = runSigplug({"--describe", std::string(name)}).out;
        // rfind from position 0 can match just at the start, which makes it a prefix test: "sqrt("
        // for a function, "pi: " for a constant.
        EXPECT_EQ(line.rfind(std::string(name) + (isBuiltinConstant(name) ? ": " : "("), 0), 0u) << line;
        // The first newline must be the last character, so the help is one line. For empty output
        // size() - 1 wraps round to npos and this would hold, but the prefix check above fails
        // then.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    }
}

// What is wrong, named on the line before the usage.
TEST(SigplugProgram, MisusedCommandLinesNameTheFaultThenPrintTheUsage)
{
    // Each row pairs a command line with the text expected between "sigplug: " and the usage. With
    // two options that go alone, the first is named: --help before --version.
    const struct {
        std::vector<std::string> arguments;
        const char* fault;
    } misuses[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x", "sheet"}, "unknown option '-x'"},
        {{"-e"}, "option '-e' needs an argument"},
        {{"--describe"}, "option '--describe' needs an argument"},
        {{"--plugin"}, "option '--plugin' needs an argument"},
        {{"--functions", "--describe", "Window"}, "--functions, --describe and sheets go one at a time"},
        {{"--functions", "-e", "1 ="}, "--functions, --describe and sheets go one at a time"},
        {{"--describe", "Window", "sheet"}, "--functions, --describe and sheets go one at a time"},
        {{"--help", "--version"}, "'--help' goes alone"},
        {{"-e", "1 =", "--version"}, "'--version' goes alone"},
    };
    for (const auto& misuse : misuses) {
        const ProgramOutput run = runSigplug(misuse.arguments);
        // Rows such as -e "1 =" --version contain a valid statement, yet nothing is printed: the
        // command line is judged as a whole before a sheet runs.
        EXPECT_EQ(run.out, "") << ::testing::PrintToString(misuse.arguments);
        EXPECT_EQ(run.err, "sigplug: " + std::string(misuse.fault) + "\n" + usage)
            << ::testing::PrintToString(misuse.arguments);
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(misuse.arguments);
    }
}

TEST(SigplugProgram, PluginOptionChoosesTheLibrary)
{
    const ProgramOutput given = runSigplug({"--plugin", SIGPLUG_PLUGIN, "-e", "rows(Window(1, 4)) ="});
    EXPECT_EQ(given.out, "rows(Window(1, 4)) = 4\n");
    EXPECT_EQ(given.exitCode, 0);

    // The statement "1 =" calls no plug-in function, yet the run prints nothing: the library is
    // loaded before the first statement.
    const ProgramOutput missing = runSigplug({"--plugin", "no-such-plugin.so", "-e", "1 ="});
    EXPECT_EQ(missing.out, "");
    // Just the start is compared, because the reason after the colon is the dynamic loader's own
    // wording.
    EXPECT_EQ(missing.err.rfind("sigplug: cannot load plug-in no-such-plugin.so: ", 0), 0u) << missing.err;
    EXPECT_EQ(missing.exitCode, 2);
}

TEST(SigplugProgram, FilesAndCommandLineTextShareDefinitionsInOrder)
{
    TempDir dir;
    writeFileText(dir.file("first.sheet"), "# defines x\nx := 2\nx =\n");
    writeFileText(dir.file("second.sheet"), "z := y + x\nz =\n");
    // Each piece uses names from the ones before it: x = 2, y = 2 * 10 = 20, z = 20 + 2 = 22, and
    // then 22 * 2 = 44. Running the files before the -e texts would leave y unknown in
    // second.sheet.
    const ProgramOutput run =
        runSigplug({"first.sheet", "-e", "y := x * 10\ny =", "second.sheet", "-e", "z * 2 ="}, dir.path());
    EXPECT_EQ(run.out, "x = 2\ny = 20\nz = 22\nz * 2 = 44\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(SigplugProgram, ErrorsNameTheirSourceAndLineAndStopTheRun)
{
    TempDir dir;
    writeFileText(dir.file("good.sheet"), "a := 1\na =\n");
    writeFileText(dir.file("bad.sheet"), "b := a\n\nWindow(9, 4)\nb =\n");
    writeFileText(dir.file("never.sheet"), "never =\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string out, err;
        int exitCode;
    };
    // Output printed before the fault stays, and what follows it does not run: neither never.sheet
    // nor "3 =" leaves a trace. In the -e#2 row the column is 2, one past the lone parenthesis,
    // and the caret is moved by one space to match.
    const Case cases[] = {
        {{"good.sheet", "bad.sheet", "never.sheet"},
         "a = 1\n",
         "bad.sheet:3:1: Window: no such window: w = 9; the windows are 0 (box) to 6 (flattop)\n"
         "Window(9, 4)\n^\n",
         1},
        {{"good.sheet", "-e", "a =\n\nq", "never.sheet"},
         "a = 1\na = 1\n",
         "-e:3:1: error: unknown name q\nq\n^\n",
         2},
        // The second piece of command-line text is -e#2.
        {{"-e", "1 =", "-e", "2 =\n(", "-e", "3 ="},
         "1 = 1\n2 = 2\n",
         "-e#2:2:2: error: unexpected end of line\n(\n ^\n",
         2},
        {{"good.sheet", "missing.sheet", "never.sheet"},
         "a = 1\n",
         "sigplug: cannot open missing.sheet: No such file or directory\n",
         2},
        {{"good.sheet", "."}, "a = 1\n", "sigplug: cannot read .: Is a directory\n", 2},
    };
    for (const Case& c : cases) {
        const ProgramOutput run = runSigplug(c.arguments, dir.path());
        EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.err, c.err) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(c.arguments);
    }
}

TEST(SigplugProgram, HelpAndVersionGoToStandardOutput)
{
    const ProgramOutput help = runSigplug({"--help"});
    // The usage must open the help and be followed by a blank line; of the rest just one phrase is
    // pinned, so the wording can change.
    EXPECT_EQ(help.out.rfind(usage + "\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("prompts for one statement"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.exitCode, 0);

    const ProgramOutput version = runSigplug({"--version"});
    // Adjacent literals are joined at compile time, so SIGPLUG_VERSION has to be defined as a
    // string literal.
    EXPECT_EQ(version.out, "sigplug " SIGPLUG_VERSION "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.exitCode, 0);
}

// Without a sheet, and from "-" in its place among the others.
TEST(SigplugProgram, StandardInputIsASheet)
{
    const ProgramOutput alone = runSigplugWithInput({}, "x := 6\nx * 7 =\n");
    EXPECT_EQ(alone.out, "x * 7 = 42\n");
    EXPECT_EQ(alone.err, "");
    EXPECT_EQ(alone.exitCode, 0);

    // x is 2 from the first piece and 3 after the sheet on standard input. The unknown name on its
    // third line stops the run, so the last "x =" does not print a second "x = 3".
    const ProgramOutput among =
        runSigplugWithInput({"-e", "x := 2", "-", "-e", "x ="}, "x := x + 1\nx =\nWindw\n");
    EXPECT_EQ(among.out, "x = 3\n");
    EXPECT_EQ(among.err, "<stdin>:3:1: error: unknown name Windw; did you mean Window?\nWindw\n^\n");
    EXPECT_EQ(among.exitCode, 2);

    // A command line without arguments is not misuse: no usage appears and the exit code is 0.
    const ProgramOutput empty = runSigplug({});
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "");
    EXPECT_EQ(empty.exitCode, 0);
}

TEST(SigplugProgram, AnEmptySheetSucceeds)
{
    // Three sheets without a statement: a file of no bytes, one with a comment and a blank line,
    // and an empty -e text.
    TempDir dir;
    writeFileText(dir.file("empty.sheet"), "");
    writeFileText(dir.file("comments.sheet"), "# nothing\n\n");
    const ProgramOutput run = runSigplug({"empty.sheet", "comments.sheet", "-e", ""}, dir.path());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(SigplugProgram, OutputThatCannotBeWrittenFailsTheRun)
{
    // Covers the three ways of printing: a sheet's results, the listing and a help text. On Linux
    // a write to /dev/full fails for lack of space, and with buffered output that may show just
    // when the buffer is flushed.
    for (const std::string arguments : {"-e '1 ='", "--functions", "--describe Window"}) {
        const std::string command = std::string(SIGPLUG_RUNNER) + " " + arguments + " > /dev/full";
        // The redirection needs a shell, which also strips the quotes that keep '1 =' a single
        // argument.
        const ProgramOutput run = runProgram({"/bin/sh", "-c", command});
        EXPECT_EQ(run.err, "sigplug: cannot write the output\n") << arguments;
        EXPECT_EQ(run.exitCode, 2) << arguments;
    }
}

// The plug-in's note of each call, as the program shows it: after the
// registered message what the code meant, and warnings about results of
// calls that succeeded.
TEST(SigplugProgram, CodesAreExplainedAndResultsWarnedAbout)
{
    TempDir dir;
    writeFileBytes(dir.file("sig.raw"), std::vector<unsigned char>(40, 1));
    writeFileBytes(dir.file("held.raw"), std::vector<unsigned char>(40, 1));
    // Decimate works through a .tmp file named after its input and refuses one that exists, so
    // held.raw fails where sig.raw would not.
    writeFileBytes(dir.file("held.tmp"), {});
    // A 24-bit WAVE file as sox writes it: format 0xFFFE, the sample format in its extension.
    writeFileBytes(dir.file("sox.wav"), waveFile({formatChunk(0xFFFE, 2, 48000, 24, 24), {"data", Bytes(12, 0)}}));
    // Rows with an error code expect exit code 1. The last two succeed with a warning, which goes
    // to standard error and leaves the exit code 0. Their column is 6 because the call, not the
    // assignment, is marked: "p := " takes five characters.
    const struct {
        const char* sheet;
        const char* err;
        int exitCode;
    } cases[] = {
        {"Window(1, -3)", "-e:1:1: Window: insufficient memory: n = -3; n must be at least 1\nWindow(1, -3)\n^\n", 1},
        {"Butterworth([1; 2; 3], 0, 0.1, 1)",
         "-e:1:1: Butterworth: interrupted: N = 0 stages; N must be at least 1\nButterworth([1; 2; 3], 0, 0.1, "
         "1)\n^\n",
         1},
        {"Resample([1; 2; 3; 4], 0, 0, 1)",
         "-e:1:1: Resample: wrong array size: dX = 0; the spacing dX must be positive and finite\n"
         "Resample([1; 2; 3; 4], 0, 0, 1)\n^\n",
         1},
        {"Decimate(\"sig.raw\", 0, 1)",
         "-e:1:1: Decimate: D and C must be >1: D = 0; D must be at least 1 (points skipped per sample)\n"
         "Decimate(\"sig.raw\", 0, 1)\n^\n",
         1},
        {"Decimate(\"held.raw\", 1, 1)",
         "-e:1:1: Decimate: error opening file \"held.tmp\": File exists\nDecimate(\"held.raw\", 1, 1)\n^\n", 1},
        {"ReadWavDat(\"sox.wav\", ReadWavHdr(\"sox.wav\"))",
         "-e:1:1: ReadWavDat: data is not in PCM format: hdr gives format tag 0xFFFE (extensible) and 24 bits per "
         "sample; only tag 1 (PCM) of 8 or 16 bits is read\nReadWavDat(\"sox.wav\", ReadWavHdr(\"sox.wav\"))\n^\n",
         1},
        {"p := PSD(range(1, 64), 1, 0, 32, 1)",
         "-e:1:6: warning: PSD: 32 of 32 values are NaN (d = 0 segments?)\np := PSD(range(1, 64), 1, 0, 32, 1)\n"
         "     ^\n",
         0},
        {"y := MakeFilter(range(1, 64), 2, 0, 3, 4, 0.15, 0.1)",
         "-e:1:6: warning: MakeFilter: the filter is unstable: a pole has |z| = 1.17\n"
         "y := MakeFilter(range(1, 64), 2, 0, 3, 4, 0.15, 0.1)\n     ^\n",
         0},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = runSigplug({"-e", c.sheet}, dir.path());
        EXPECT_EQ(run.err, c.err) << c.sheet;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.sheet;
    }
}
