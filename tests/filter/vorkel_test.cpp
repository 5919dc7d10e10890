/*
 * Runs the program named by SIGPLUG_VORKEL with one line of options per case and checks its exit
 * code, standard output and standard error separately. A design goes to standard output with exit
 * code 0, and a failure gives exit code 1 with its messages on standard error.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/filter/designer_run.h"
#include "tests/support/run_program.h"

namespace {

ProgramOutput vorkel(const std::string& line)
{
    std::vector<std::string> arguments = splitElements(line);
    // The program goes in front after the line is split, so a space in its path cannot break it in
    // two.
    arguments.insert(arguments.begin(), SIGPLUG_VORKEL);
    return runProgram(arguments);
}

} // namespace

TEST(Vorkel, PrintsTheRecurrenceOfADesign)
{
    // The printed gain agrees with the coefficients: (1 + 2 + 1) / (1 + 0.4128015981 -
    // 1.1429805025) is about 14.8246.
    const ProgramOutput run = vorkel("-Bu -Lp -o 2 -a 0.1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Gain  = 1.4824637754e+01\n"
                       "Recurrence relation:\n"
                       "y[n] = (  1 * x[n- 2])\n"
                       "     + (  2 * x[n- 1])\n"
                       "     + (  1 * x[n- 0])\n"
                       "\n"
                       "     + ( -0.4128015981 * y[n- 2])\n"
                       "     + (  1.1429805025 * y[n- 1])\n"
                       "\n");
}

TEST(Vorkel, FailuresLeaveTheMessagesOnStandardError)
{
    // An empty line reports all four omissions in one run instead of stopping at the first.
    const ProgramOutput none = vorkel("");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"
                        "vorkel: must specify exactly one of -Lp, -Hp, -Bp, -Bs\n"
                        "vorkel: must specify -o\n"
                        "vorkel: must specify -a\n");
    const ProgramOutput usage = vorkel("-Bu -Lp -o 2 -a 0.1 0.2 0.3");
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_EQ(usage.out, "");
    // Searching backwards from position 0 can match only at the start, so the rest of the usage
    // text is free to change.
    EXPECT_EQ(usage.err.rfind("Vorkel V.4.1\nUsage: vorkel [-Be | -Bu", 0), 0u);
    const ProgramOutput design = vorkel("-Bu -Lp -o 4 -p 0 1 -a 0.1");
    EXPECT_EQ(design.exitCode, 1);
    EXPECT_EQ(design.err, "vorkel: coeff of z^0 is not real; poles/zeros are not complex conjugates\n");
    // Diagnostics that are not failures go to standard error beside the design.
    const ProgramOutput allPass = vorkel("-Re 10 -Ap -a 0.1");
    EXPECT_EQ(allPass.exitCode, 0);
    EXPECT_EQ(allPass.err.rfind("??? thm=", 0), 0u);
    EXPECT_EQ(allPass.out.rfind("Gain  = ", 0), 0u);
}
