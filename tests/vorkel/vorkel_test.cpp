/*
 * Runs the vorkel program once per command line and checks its exit status, standard output and
 * standard error. The expected text is either written out here, taken from another run of the
 * program (a twin line, --help, another locale), or taken from runDesigner, whose messages lack
 * the program's warnings. The last test alone touches the locale and the environment.
 */
#include <clocale>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/filter/designer/designer_run.h"
#include "tests/support/run_program.h"

namespace {

ProgramOutput vorkel(const std::string& line)
{
    std::vector<std::string> arguments = splitElements(line);
    // runProgram takes the program's path from arguments[0], so it goes in front of the split
    // elements.
    arguments.insert(arguments.begin(), SIGPLUG_VORKEL);
    return runProgram(arguments);
}

} // namespace

TEST(Vorkel, PrintsTheRecurrenceOfADesign)
{
    const ProgramOutput run = vorkel("-Bu -Lp -o 2 -a 0.1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    // The numbers can be checked by hand: at zero frequency the gain is the sum of the x
    // coefficients over 1 less the sum of the y ones, (1 + 2 + 1) / (1 - 1.1429805025 +
    // 0.4128015981), about 14.8246.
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
    const ProgramOutput none = vorkel("");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    // One run reports all four missing choices, in this order, instead of stopping at the first.
    EXPECT_EQ(none.err, "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"
                        "vorkel: must specify exactly one of -Lp, -Hp, -Bp, -Bs\n"
                        "vorkel: must specify -o\n"
                        "vorkel: must specify -a\n");
    const ProgramOutput usage = vorkel("-Bu -Lp -o 2 -a 0.1 0.2 0.3");
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_EQ(usage.out, "");
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the usage text open.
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

TEST(Vorkel, HelpAndVersionGoToStandardOutput)
{
    const ProgramOutput help = vorkel("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(vorkel("-x").err, help.out + "vorkel: warning: unknown option '-x'\n")
        << "the usage text of a wrong option, then its name";
    EXPECT_EQ(help.out.rfind("Vorkel V.4.1\nUsage: vorkel ", 0), 0u);

    const ProgramOutput version = vorkel("--version");
    EXPECT_EQ(version.exitCode, 0);
    // The version is joined in at compile time, so the test and the program must be built with the
    // same SIGPLUG_VERSION.
    EXPECT_EQ(version.out, "vorkel (sigplug) " SIGPLUG_VERSION "\n");
}

// Each warned command line designs and prints exactly what its plain
// twin does; standard error holds the designer's own messages, then the
// warnings, which are the program's: the designer in the library has none.
TEST(Vorkel, WarnsWhereTheDesignerReadsWhatWasSurelyNotMeant)
{
    // Warnings come in the order they are found: number texts while the designer reads its
    // arguments, then the corners, then the poles. For "abc" nothing converts and the value is 0,
    // which fails the corner check's alpha > 0, and a pole at |z| = 1 already counts as unstable.
    // "2.5" and "0x" are read as integers, which stop at the point and at the x, giving 2 and 0.
    const struct {
        const char* line;
        const char* twin; // the same design as the designer reads it
        const char* warnings;
    } cases[] = {
        {"-Bu -Lp -o 2 -a abc", "-Bu -Lp -o 2 -a 0",
         "vorkel: warning: \"abc\" is not a number: read as 0\n"
         "vorkel: warning: corner frequency 0 is not between 0 and 0.5 (a fraction of the sample rate)\n"
         "vorkel: warning: the filter is unstable: a pole has |z| = 1\n"},
        {"-Bu -Lp -o 2.5 -a 0.1x", "-Bu -Lp -o 2 -a 0.1",
         "vorkel: warning: \"2.5\" is not a whole number: read as 2\n"
         "vorkel: warning: \"0.1x\" is not a number: read as 0.1\n"},
        {"-Bu -Bp -o 2 -p 0x 1 -a 0.1 0.2", "-Bu -Bp -o 2 -p 0 1 -a 0.1 0.2",
         "vorkel: warning: \"0x\" is not a whole number: read as 0\n"},
        {"-Ch abc -Lp -o 2 -a 0.1", "-Ch 0 -Lp -o 2 -a 0.1",
         "vorkel: warning: \"abc\" is not a number: read as 0\n"},
        {"-Bu -Lp -o 2 -a 0.7", nullptr,
         "vorkel: warning: corner frequency 0.7 is not between 0 and 0.5 (a fraction of the sample rate)\n"
         "vorkel: warning: the filter is unstable: a pole has |z| = 2.26\n"},
        {"-Bu -Bs -o 1 -a 0.1 0.6", nullptr,
         "vorkel: warning: corner frequency 0.6 is not between 0 and 0.5 (a fraction of the sample rate)\n"
         "vorkel: warning: the filter is unstable: a pole has |z| = 3.85\n"},
        {"-Re 10 -Bp -a 0.7", nullptr,
         "vorkel: warning: corner frequency 0.7 is not between 0 and 0.5 (a fraction of the sample rate)\n"},
    };
    for (const auto& c : cases) {
        const ProgramOutput warned = vorkel(c.line);
        EXPECT_EQ(warned.err, runDesigner(c.line).err + c.warnings) << c.line;
        // These lines have no twin because their numbers read just as written; they are merely out
        // of range, so only the warnings are checked.
        if (c.twin == nullptr)
            continue;
        const ProgramOutput twin = vorkel(c.twin);
        EXPECT_EQ(warned.out, twin.out) << c.line;
        EXPECT_EQ(warned.exitCode, twin.exitCode) << c.line;
    }
    // Sound designs must stay silent. Between them the lines take each of -Bu, -Ch, -Re and -Be,
    // and each of -Lp, -Bp, -Bs and -Hp, once.
    for (const char* line : {"-Bu -Lp -o 2 -a 0.1", "-Ch -0.5 -Bp -o 4 -a 0.1 0.2", "-Re 10 -Bs -a 0.25",
                             "-Be -Hp -o 10 -a 0.3"})
        EXPECT_EQ(vorkel(line).err, "") << line;
}

// The usage text is the designer's, byte for byte; the line after it names
// the element it was shown for.
TEST(Vorkel, NamesTheElementItShowedTheUsageFor)
{
    const std::string usage = vorkel("--help").out;
    // The element is named whole, as typed: '-Bex' and '-ao', not the letter at fault. In the -ao
    // line both numbers go to the corners, which leaves none for the order.
    const struct {
        const char* line;
        const char* warning;
    } cases[] = {
        {"-Bu -Lp -o 2 -a 0.1 -x", "unknown option '-x'"},
        {"-Bu -Bex -o 2 -a 0.1", "unknown option '-Bex'"},
        {"-Bu -Lp -o 2 -a 0.1 0.2 0.3", "'0.3' is not an option, nor the argument of one"},
        {"-Bu -Lp -a 0.1 -o", "option '-o' is missing its argument"},
        {"-Bu -Lp -ao 0.1 4", "option '-ao' is missing its argument"},
    };
    for (const auto& c : cases) {
        const ProgramOutput run = vorkel(c.line);
        // Equality also shows that no second warning joins in. checkDesign runs after a failed
        // design too, but the first corner is 0.1 in these lines, and for a low-pass filter it
        // does not check the second, so the 4 after -ao draws nothing.
        EXPECT_EQ(run.err, usage + "vorkel: warning: " + c.warning + "\n") << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_EQ(run.exitCode, 1) << c.line;
    }
}

// Its numbers are read and printed in the C locale's form whatever locale
// its environment names: 0.1 is a tenth, 0.1,5 reads as 0.1 with a warning,
// and the gain has a decimal point.
TEST(Vorkel, NumbersKeepTheirFormInALocaleWithDecimalCommas)
{
    // Only a probe: without the locale installed, the runs below would fall back to the C form and
    // pass without having tested anything. The next call puts this process back in the C locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is not available; scripts/install-deps test generates it";
    std::setlocale(LC_ALL, "C");
    const char* const design = "-Ch -0.5 -Bp -o 4 -a 0.1 0.15";
    const char* const unmeant = "-Bu -Lp -o 2 -a 0.1,5";
    const ProgramOutput plain = vorkel(design), plainWarning = vorkel(unmeant);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // LC_ALL outranks LANG and the other LC_ variables. It is unset again before the first ASSERT
    // below, which could otherwise return early and leave it set for later tests.
    const ProgramOutput german = vorkel(design), germanWarning = vorkel(unmeant);
    ::unsetenv("LC_ALL");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(german.out, plain.out);
    EXPECT_NE(plain.out.find("Gain  = "), std::string::npos);
    // With no comma here, the equality above rules one out of the German run as well.
    EXPECT_EQ(plain.out.find(','), std::string::npos);
    EXPECT_EQ(germanWarning.err, plainWarning.err);
    EXPECT_EQ(germanWarning.out, plainWarning.out);
    // The comma tells the two forms apart: with a decimal point, reading stops at the comma and
    // gives 0.1, while with a decimal comma it would stop at the point and give 0.
    EXPECT_EQ(plainWarning.err, "vorkel: warning: \"0.1,5\" is not a number: read as 0.1\n");
}
