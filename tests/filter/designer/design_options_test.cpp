/*
 * Checks how command lines become design options, mostly by running whole argument vectors through
 * runDesigner. A refused vector must return null and write exactly the expected text to standard
 * error; an accepted one must return a result and leave its flags, order and corners in the shared
 * record. Since the next run overwrites that record, each check reads it straight after its own
 * run. The last tests call the parsing helpers and designFilter directly, for inputs that a
 * blank-separated line can't express.
 */
#include "filter/designer/design_options.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/filter/designer/designer_run.h"

namespace {

// Compared byte for byte, so a change of wording, spacing or the closing blank line in the program
// has to be made here too. The refused cases expect this text alone: once the usage is written,
// none of the "must specify" messages may follow.
const std::string usage =
    "Vorkel V.4.1\n"
    "Usage: vorkel [-Be | -Bu | -Ch <r>] [-Lp | -Hp | -Bp | -Bs] [-p <n1> <n2> ...] [-{lwz}] [-Z <alphaz>] "
    "-o <order> -a <alpha1> [ <alpha2> ]\n"
    "       vorkel -Re <q> [-Bp | -Bs | -Ap] [-l] -a <alpha>\n\n"
    "  -Be, Bu             = Bessel, Butterworth\n"
    "  -Ch <r>             = Chebyshev (r = dB ripple)\n"
    "  -Re <q>             = 2-pole resonator (q = Q-factor)\n"
    "  -Lp, Hp, Bp, Bs, Ap = lowpass, highpass, bandpass, bandstop, allpass\n"
    "  -p                  = use listed poles only (ni = 0 .. order-1)\n"
    "  -l                  = just list <order> parameters\n"
    "  -w                  = don't pre-warp frequencies\n"
    "  -z                  = use matched z-transform\n"
    "  -Z                  = additional z-plane zero\n"
    "  order = 1..10;  alpha = f(corner)/f(sample)\n\n";

// A live view of the shared record, not a copy; its values change with the next run.
const DesignOptions& options() { return designerRecord().options; }

} // namespace

// Every refused vector with everything it writes, in order.
TEST(DesignOptions, RefusedVectorsWriteTheirMessagesInCheckOrder)
{
    // Several rows fix how numbers are handed out. In "-ao 0.1 4" the 4 goes to -a as a second
    // corner, so -o is left without an argument. In "-a 0.1 -0.2" the second element starts with
    // "-", so it is read as an option and not as a corner. The upper limit for -p is order - 1 in
    // 32 bits: order 0 gives -1, and -2147483648 wraps round to 2147483647.
    const struct {
        const char* line;
        // A std::string and not a const char*, because the usage rows are initialised from the
        // string above.
        std::string err;
    } cases[] = {
        {"", "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"
             "vorkel: must specify exactly one of -Lp, -Hp, -Bp, -Bs\n"
             "vorkel: must specify -o\n"
             "vorkel: must specify -a\n"},
        {"-Bu -Re 5 -Bp -a 0.1", "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"},
        {"-Re 5 -Lp -o 2 -p 1 -a 0.1", "vorkel: must specify exactly one of -Bp, -Bs, -Ap with -Re\n"
                                       "vorkel: can't use -Lp, -Hp, -o, -p, -w, -z with -Re\n"},
        {"-Re 5 -Bp -Bs -w -a 0.1", "vorkel: must specify exactly one of -Bp, -Bs, -Ap with -Re\n"
                                    "vorkel: can't use -Lp, -Hp, -o, -p, -w, -z with -Re\n"},
        {"-Re 5 -Bp -z", "vorkel: can't use -Lp, -Hp, -o, -p, -w, -z with -Re\nvorkel: must specify -a\n"},
        {"-Be -Bu -Lp -Hp -o 2 -a 0.1", "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"
                                        "vorkel: must specify exactly one of -Lp, -Hp, -Bp, -Bs\n"},
        {"-Bu -Lp -Ap -o 2 -a 0.1", "vorkel: -Ap implies -Re\n"},
        {"-Bu -Lp -o 0 -p 2 -a 0.1", "vorkel: order must be in range 1 .. 10\n"
                                     "vorkel: order=0, so args to -p must be in range 0 .. -1\n"},
        {"-Bu -Lp -o 11 -a 0.1", "vorkel: order must be in range 1 .. 10\n"},
        {"-Bu -Lp -o 3 -p 3 -a 0.1", "vorkel: order=3, so args to -p must be in range 0 .. 2\n"},
        {"-Bu -Lp -o 3 -p 40 -a 0.1",
         "vorkel: order=3, so args to -p must be in range 0 .. 2\n"}, // 40 counts as 31
        {"-Bu -Lp -p 0 -a 0.1", "vorkel: must specify -o\n"},
        {"-Bu -Lp -o 2", "vorkel: must specify -a\n"},
        {"-Bu -Lp -o -2147483648 -p 1 -a 0.1",
         "vorkel: order must be in range 1 .. 10\n"
         "vorkel: order=-2147483648, so args to -p must be in range 0 .. 2147483647\n"},
        // Usage: an element without "-", an unknown letter, a missing argument.
        {"-Bu -Lp -o 2 -a 0.1 0.2 0.3", usage},
        {"-Bu -Lp -ao 0.1 4", usage},
        {"-Bu -Bp -o 2 -a 0.1 -0.2", usage},
        {"-Bex -Lp -o 2 -a 0.1", usage},
        {"-be -Lp -o 2 -a 0.1", usage},
        {"-Bu -Lp -o 2 -a", usage},
        {"-Ch", usage},
        {"-Re", usage},
        {"-Bu -Lp -a 0.1 -o", usage},
        {"-Bu -Lp -a 0.1 -Z", usage},
        {"Bu", usage},
    };
    // The rows share one record, so a refused run must not depend on what the row before it left
    // there.
    for (const auto& c : cases) {
        const DesignerRun run = runDesigner(c.line);
        EXPECT_EQ(run.result, nullptr) << c.line;
        EXPECT_EQ(run.err, c.err) << c.line;
    }
}

// The flags are compared as a whole, so a stray bit fails as surely as a missing one. The corners
// are compared exactly, which works because the program and the compiler both read the same short
// decimals to the nearest double.
TEST(DesignOptions, AcceptedVectorsAndWhatTheySet)
{
    // With a single corner, or without -Bp or -Bs, alpha2 repeats alpha1. In the row with "-o 2.9
    // -a 0.1junk 0.3" the order reads as 2 and the first corner as 0.1; the 0.3 is consumed, yet
    // alpha2 is still 0.1 because the shape is low-pass.
    const struct {
        const char* line;
        int32_t flags;
        int32_t order;
        double alpha1, alpha2;
    } cases[] = {
        {"-Bu -Lp -o 2 -a 0.1", ButterworthFlag | LowPassFlag | OrderFlag | CornersFlag, 2, 0.1, 0.1},
        {"-Bu -Lp -o 2 -a 0.1 - -w", // a lone "-" adds nothing
         ButterworthFlag | LowPassFlag | OrderFlag | CornersFlag | NoPrewarpFlag, 2, 0.1, 0.1},
        {"-Bu -Lp -lwz -o 2 -a 0.1",
         ButterworthFlag | LowPassFlag | ListFlag | NoPrewarpFlag | MatchedZFlag | OrderFlag | CornersFlag,
         2, 0.1, 0.1},
        {"-Bu -Bp -oa 0.1 0.2 3", // frequencies before the order
         ButterworthFlag | BandPassFlag | OrderFlag | CornersFlag, 3, 0.1, 0.2},
        {"-Bu -Bp -o 2 -a 0.1 0.2 -a 0.15", // the second -a replaces both
         ButterworthFlag | BandPassFlag | OrderFlag | CornersFlag, 2, 0.15, 0.15},
        {"-Bu -Bp -o 2 -o 3 -a 0.1 0.2",
         ButterworthFlag | BandPassFlag | OrderFlag | CornersFlag, 3, 0.1, 0.2},
        {"-Bu -Lp -o 2.9 -a 0.1junk 0.3", // atoi and atof readings; no -Bp/-Bs
         ButterworthFlag | LowPassFlag | OrderFlag | CornersFlag, 2, 0.1, 0.1},
        {"-Re 5 -Ap -l -a 0.1", ResonatorFlag | AllPassFlag | ListFlag | CornersFlag, 0, 0.1, 0.1},
        {"-Re 5 -Bp -Z 0.3 -a 0.1", ResonatorFlag | BandPassFlag | ExtraZeroFlag | CornersFlag, 0, 0.1, 0.1},
    };
    for (const auto& c : cases) {
        const DesignerRun run = runDesigner(c.line);
        // The captured text goes into the failure message, so an unexpected refusal shows its
        // reason.
        EXPECT_NE(run.result, nullptr) << c.line << ": " << run.err;
        EXPECT_EQ(options().designFlags, c.flags) << c.line;
        // Resonator rows expect 0 here, since -Re is used without -o.
        EXPECT_EQ(options().filterOrder, c.order) << c.line;
        EXPECT_EQ(options().alpha1, c.alpha1) << c.line;
        EXPECT_EQ(options().alpha2, c.alpha2) << c.line;
        EXPECT_TRUE(options().optionsValid) << c.line;
    }
}

TEST(DesignOptions, ArgumentsOfTheValueOptions)
{
    // The argument begins with "-" but is still taken as the ripple: a required argument is read
    // whatever its first character is, unlike the optional second corner.
    runDesigner("-Ch -0.5 -Lp -o 2 -a 0.1");
    EXPECT_EQ(options().rippleDb, -0.5);
    runDesigner("-Re 7.5 -Bs -a 0.1");
    EXPECT_EQ(options().resonatorQ, 7.5);
    runDesigner("-Bu -Lp -o 2 -Z 0.3 -a 0.1");
    EXPECT_EQ(options().alphaZ, 0.3);

    // -p lists accumulate; without -p every candidate stays selected.
    runDesigner("-Bu -Lp -o 4 -p 0 -p 3 -a 0.1");
    // Bits 0 and 3, one from each -p list: 1 + 8 = 9.
    EXPECT_EQ(options().poleSelection, 0b1001u);
    runDesigner("-Bu -Lp -o 4 -a 0.1");
    // The run before left 0b1001 in the same record, so this also shows that parsing resets the
    // selection.
    EXPECT_EQ(options().poleSelection, 0xffffffffu);
    // A -p list ends at the first element that is not a number.
    runDesigner("-Bu -Lp -o 4 -p 1 2 -a 0.1");
    EXPECT_EQ(options().poleSelection, 0b110u);
}

TEST(DesignOptions, ClassificationOfSingleElements)
{
    EXPECT_EQ(classifyOption("-Bp"), BandPassFlag);
    // Letters joined in one element add up their bits, while the two-letter names such as -Bu
    // can't be joined to another option, as "-BuLp" below shows.
    EXPECT_EQ(classifyOption("-lwz"), ListFlag | NoPrewarpFlag | MatchedZFlag);
    EXPECT_EQ(classifyOption("-Z"), ExtraZeroFlag);
    EXPECT_EQ(classifyOption("-"), 0);
    EXPECT_EQ(letterOptionBit('q'), 0);
    EXPECT_EQ(letterOptionBit('o'), OrderFlag);
    // The three refused calls that follow each write the usage once, hence three copies in the
    // captured text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(classifyOption("-BuLp"));
    EXPECT_FALSE(numberArgument(nullptr));
    EXPECT_FALSE(integerArgument(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), usage + usage + usage);
    // Leading blanks are skipped and reading stops at the first character that doesn't fit, so
    // "abc" gives 0.0 and is not refused; a null argument is.
    EXPECT_EQ(numberArgument("  1.5e-2x"), 0.015);
    EXPECT_EQ(numberArgument("abc"), 0.0);
    EXPECT_EQ(integerArgument(" 42abc"), 42);
    // A value too large for 32 bits is held at the maximum and doesn't wrap.
    EXPECT_EQ(integerArgument("99999999999"), INT32_MAX);
}

// Calls designFilter itself because runDesigner puts a program name in front of each line, which
// would hide both cases here.
TEST(DesignOptions, AnEmptyVectorIsParsedFromItsFirstSlot)
{
    // The first slot is already the terminator, so a parser that skipped it as the program name
    // would read past the array.
    const char* empty[] = {nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(designFilter(empty, designerRecord()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorkel: must specify exactly one of -Be, -Bu, -Ch, -Re\n"
              "vorkel: must specify exactly one of -Lp, -Hp, -Bp, -Bs\n"
              "vorkel: must specify -o\n"
              "vorkel: must specify -a\n");
    // Element 0 is the program name whatever it says.
    const char* named[] = {"-Re", "-Bu", "-Lp", "-o", "2", "-a", "0.1", nullptr};
    // If the leading "-Re" were parsed it would clash with -Bu; the flags checked next show that
    // it left no trace.
    EXPECT_NE(designFilter(named, designerRecord()), nullptr);
    EXPECT_EQ(designerRecord().options.designFlags, ButterworthFlag | LowPassFlag | OrderFlag | CornersFlag);
}
