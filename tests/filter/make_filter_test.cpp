/*
 * Drives MakeFilter through its host-array interface and checks its argument checks, its two log
 * files, its filtered output and its failure codes. The fixture gives each test an empty working
 * directory, so the relative names filtin.txt and filtout.txt start out absent. call() makes the
 * host scalars, runs the function once and keeps what it wrote to standard error in err_;
 * filtered() builds on it for calls that must succeed. loggedDesign() reads the command line back
 * from filtin.txt and reruns the designer, so it has to come straight after the call it describes,
 * before another call rewrites the log.
 */
#include "filter/make_filter.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "filter/designer/design_filter.h"
#include "tests/filter/designer/designer_run.h"
#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

// NaN compares false with every number, so a range check phrased as "below the minimum or above
// the maximum" would let it through. The table of refusals uses it for the filter type, both
// corners and the ripple.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The six scalars in the order MakeFilter takes them after the result and the signal. The
// selectors and the order are doubles too, so that a test can pass 2.9 or 10.9 and see them
// truncated.
struct Arguments {
    double ft, p, pt, n, f1, f2;
};

// Each test runs in a fresh working directory, where the logs land.
class MakeFilterFunction : public PluginTest {
  protected:
    // The base class is set up first and the directory is entered last; TearDown undoes the two in
    // the opposite order.
    void SetUp() override
    {
        PluginTest::SetUp();
        directory_.emplace(dir_.path());
    }
    // The scoped directory has to end here, while dir_ still exists, because dir_ is destroyed
    // only with the fixture object, after TearDown.
    void TearDown() override
    {
        directory_.reset();
        PluginTest::TearDown();
    }

    // Runs MakeFilter once and returns its code. err_ is replaced on each call, so it describes
    // the latest one only.
    uint32_t call(HostArray& result, const HostArray& x, const Arguments& a)
    {
        const ComplexScalar ft = scalar(a.ft), p = scalar(a.p), pt = scalar(a.pt), n = scalar(a.n),
                            f1 = scalar(a.f1), f2 = scalar(a.f2);
        // GoogleTest allows one capture of standard error at a time, so the capture spans just the
        // call and is always closed before the code is returned.
        testing::internal::CaptureStderr();
        const uint32_t code = MakeFilter(result.get(), x.get(), &ft, &p, &pt, &n, &f1, &f2);
        err_ = testing::internal::GetCapturedStderr();
        return code;
    }

    // For calls that must succeed: returns the real part of a result that has to be one real
    // column. The checks are EXPECT because the ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    std::vector<double> filtered(const std::vector<double>& signal, const Arguments& a)
    {
        HostArray result;
        const HostArray x = HostArray::column(signal);
        EXPECT_EQ(call(result, x, a), Success) << err_;
        EXPECT_EQ(result.cols(), 1);
        EXPECT_FALSE(result.isComplex());
        return result.real();
    }

    // The design of the last call, run again from the command line that
    // its input log records.
    DesignResult loggedDesign() const
    {
        // The marker includes "command line: " because the arglist line below also contains
        // "vorkel ". From "command line: vorkel -Bu -Lp -o 2 -a 0.1" the designer is handed "-Bu
        // -Lp -o 2 -a 0.1". The log prints a corner of 0.123456789 as 0.123457, so callers compare
        // numbers only for corners that are short decimals.
        const std::string text = log("filtin.txt");
        const std::string marker = "command line: vorkel ";
        const std::size_t from = text.find(marker) + marker.size();
        const DesignerRun run = runDesigner(text.substr(from, text.find('\n', from) - from));
        EXPECT_NE(run.result, nullptr) << text;
        // An empty design after a failed run lets the test go on to report its failure instead of
        // dereferencing null.
        return run.result != nullptr ? *run.result : DesignResult{};
    }

    bool exists(const char* name) const { return std::filesystem::exists(dir_.file(name)); }
    std::string log(const char* name) const { return readFileText(dir_.file(name)); }

    // Declared before directory_, and members are destroyed in reverse order, so the folder
    // outlives the scope that works inside it.
    TempDir dir_;
    std::string err_;

  private:
    // Optional, because the directory may be entered only in SetUp, after the base class is ready,
    // and not when the fixture is constructed.
    std::optional<ScopedWorkingDirectory> directory_;
};

// A repeatable signal: a slow sine of about 126 samples a period, a faster one of about 4.8, and
// noise. A shorter signal is the exact start of a longer one, since each sample depends only on
// its index and the generator's state.
std::vector<double> testSignal(int count)
{
    std::vector<double> x(count);
    uint32_t state = 12345;
    for (int n = 0; n < count; ++n) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform. Dropping the low 8 bits leaves 24, and dividing by 2^24 and subtracting
        // 0.5 puts the noise in [-0.5, 0.5).
        state = state * 1664525u + 1013904223u;
        x[n] = std::sin(0.05 * n) + 0.5 * std::sin(1.3 * n) +
               (static_cast<double>(state >> 8) / (1 << 24) - 0.5);
    }
    return x;
}

} // namespace

TEST_F(MakeFilterFunction, RefusedArgumentsInCheckOrderWriteNothing)
{
    // The rows with two faults fix the order of the checks: filter and pass type first, then the
    // corners, then the ripple and the resonator's pass type. {3, 0, 1, 2, 0.7, 0} has a bad
    // ripple and a bad corner, and the corner's code wins. In the last row both faults share one
    // code, so it shows only that the call is refused.
    const struct {
        Arguments a;
        ErrorCode code;
    } cases[] = {
        {{0, 0, 1, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{0.5, 0, 1, 2, 0.1, 0}, FilterParameterOutOfRange}, // truncates to 0
        {{5, 0, 1, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{notANumber, 0, 1, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{2, 0, 0, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{2, 0, 5, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{2, 0, 1, 2, 0, 0}, CornerFrequencyOutOfRange},
        {{2, 0, 1, 2, -0.1, 0}, CornerFrequencyOutOfRange},
        {{2, 0, 1, 2, 0.5000001, 0}, CornerFrequencyOutOfRange},
        {{2, 0, 1, 2, notANumber, 0}, CornerFrequencyOutOfRange},
        {{2, 0, 1, 2, 0.1, -1e-9}, CornerFrequencyOutOfRange},
        {{2, 0, 1, 2, 0.1, 0.6}, CornerFrequencyOutOfRange}, // checked though a low pass ignores it
        {{2, 0, 1, 2, 0.1, notANumber}, CornerFrequencyOutOfRange},
        {{3, 0, 1, 2, 0.1, 0}, FilterParameterOutOfRange}, // the ripple must be negative
        {{3, 0.5, 1, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{3, notANumber, 1, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{4, 10, 1, 2, 0.1, 0}, FilterParameterOutOfRange}, // a resonator is band pass or band stop
        {{4, 10, 2, 2, 0.1, 0}, FilterParameterOutOfRange},
        {{2, 0, 1, 0, 0.1, 0}, FilterParameterOutOfRange},
        {{1, 0, 1, 11, 0.1, 0}, FilterParameterOutOfRange},
        {{3, -1, 1, 0.9, 0.1, 0}, FilterParameterOutOfRange},
        // Two faults: the earlier check decides.
        {{0, 0, 1, 2, 0, 0}, FilterParameterOutOfRange},
        {{2, 0, 9, 2, 0.7, 0}, FilterParameterOutOfRange},
        {{3, 0, 1, 2, 0.7, 0}, CornerFrequencyOutOfRange},
        {{4, 10, 1, 2, 0.1, 0.9}, CornerFrequencyOutOfRange},
        {{3, 1, 1, 0, 0.1, 0}, FilterParameterOutOfRange},
    };
    const HostArray x = HostArray::column({1, 2, 3});
    for (const auto& c : cases) {
        HostArray result;
        const auto& a = c.a;
        SCOPED_TRACE(testing::Message()
                     << a.ft << " " << a.p << " " << a.pt << " " << a.n << " " << a.f1 << " " << a.f2);
        EXPECT_EQ(call(result, x, a), c.code);
        // A refusal must come before the result is allocated and before either log is opened. The
        // cases share one directory, so a log left behind by one case would fail the later ones
        // too.
        EXPECT_EQ(result.get()->realColumns, nullptr);
        EXPECT_FALSE(exists("filtin.txt"));
        EXPECT_FALSE(exists("filtout.txt"));
        // Empty standard error shows that the refusal came from the argument checks; a design that
        // fails prints its reason there.
        EXPECT_EQ(err_, "");
    }
}

TEST_F(MakeFilterFunction, EdgeValuesThatAreAccepted)
{
    // The near neighbours of the refused rows. An order of 10.9 becomes 10 and passes where 11 is
    // refused, and orders of 0 and -7 pass for a resonator where 0 is refused for a Butterworth.
    const Arguments accepted[] = {
        {2.9, 0, 1, 2, 0.1, 0},   // Butterworth by truncation
        {2, 0, 1.7, 2, 0.5, 0.5}, // f1 = 0.5 itself
        {2, 0, 3, 2, 0.1, 0.2},   // band pass
        {1, 0, 1, 10.9, 0.1, 0},  // order 10 by truncation
        {4, 10, 3, 0, 0.1, 0},    // the resonator ignores N
        {4, 10, 4, -7, 0.1, 0},
    };
    const HostArray x = HostArray::column({1, 0, 0, 0});
    for (const auto& a : accepted) {
        HostArray result;
        EXPECT_EQ(call(result, x, a), Success) << a.ft << " " << a.pt << " " << a.n << ": " << err_;
        EXPECT_EQ(result.rows(), 4);
    }
}

TEST_F(MakeFilterFunction, LogFilesByteForByte)
{
    // The printed gain can be checked by hand, as the response to a constant input. In the first
    // case it is (1 + 2 + 1) / (1 + 0.4128015981 - 1.1429805025) = 4 / 0.2698210956, about
    // 14.8246. The second case passes 2.5 and 7.25: the type is logged truncated to 2, and the
    // parameter is logged although a Butterworth's command line has no place for it.
    const struct {
        Arguments a;
        std::string in, out;
    } cases[] = {
        {{2, 0, 1, 2, 0.1, 0},
         "filter type: 2\n"
         "filter param:   0.0000000000\n"
         "pass type: 1\n"
         "order: 2\n"
         "command line: vorkel -Bu -Lp -o 2 -a 0.1\n"
         "arglist: vorkel -Bu -Lp -o 2 -a 0.1 (null) (null) (null) \n",
         "command line: vorkel -Bu -Lp -o 2 -a 0.1\n"
         "arglist: vorkel -Bu -Lp -o 2 -a 0.1 (null) (null) (null) \n"
         "Gain  = 1.4824637754e+01\n"
         "Recurrence relation:\n"
         "y[n] = (  1 * x[n- 2])\n"
         "     + (  2 * x[n- 1])\n"
         "     + (  1 * x[n- 0])\n"
         "\n"
         "     + ( -0.4128015981 * y[n- 2])\n"
         "     + (  1.1429805025 * y[n- 1])\n"
         "\n"},
        {{2.5, 7.25, 4, 1, 0.1, 0.2},
         "filter type: 2\n"
         "filter param:   7.2500000000\n"
         "pass type: 4\n"
         "order: 1\n"
         "command line: vorkel -Bu -Bs -o 1 -a 0.1 0.2\n"
         "arglist: vorkel -Bu -Bs -o 1 -a 0.1 0.2 (null) (null) \n",
         "command line: vorkel -Bu -Bs -o 1 -a 0.1 0.2\n"
         "arglist: vorkel -Bu -Bs -o 1 -a 0.1 0.2 (null) (null) \n"
         "Gain  = 1.3249196962e+00\n"
         "Recurrence relation:\n"
         "y[n] = (  1 * x[n- 2])\n"
         "     + ( -1.2360679775 * x[n- 1])\n"
         "     + (  1 * x[n- 0])\n"
         "\n"
         "     + ( -0.5095254495 * y[n- 2])\n"
         "     + (  0.9329380347 * y[n- 1])\n"
         "\n"},
    };
    const HostArray x = HostArray::column({1, 2, 3});
    for (const auto& c : cases) {
        // Both cases write the same two file names. Comparing the whole text in the second round
        // also shows that the logs are replaced and not appended to.
        HostArray result;
        ASSERT_EQ(call(result, x, c.a), Success) << err_;
        EXPECT_EQ(log("filtin.txt"), c.in);
        EXPECT_EQ(log("filtout.txt"), c.out);
    }
}

TEST_F(MakeFilterFunction, CommandLinesAndArgumentLists)
{
    // The rows pin down how numbers are spelled. A ripple or corner whose text has no decimal
    // point gets one at the end, so -1 becomes "-1." and 1e-5 becomes "1e-05.", while a
    // resonator's 2.7 is cut to a plain 2. A resonator's command line has neither order nor second
    // corner, even when both are given. The argument list is filled up with (null) to ten entries:
    // six words and four nulls for a resonator, nine and one for a Chebyshev band pass.
    const struct {
        Arguments a;
        const char *param, *order, *commandLine, *arglist;
    } cases[] = {
        {{3, -0.5, 3, 4, 0.1, 0.2},
         " -0.5000000000",
         "4",
         "vorkel -Ch -0.5 -Bp -o 4 -a 0.1 0.2",
         "vorkel -Ch -0.5 -Bp -o 4 -a 0.1 0.2 (null) "},
        {{3, -1, 2, 3, 0.25, 0},
         " -1.0000000000",
         "3",
         "vorkel -Ch -1. -Hp -o 3 -a 0.25",
         "vorkel -Ch -1. -Hp -o 3 -a 0.25 (null) (null) "},
        {{4, 2.7, 4, 0, 0.25, 0},
         "  2.7000000000",
         "0",
         "vorkel -Re 2 -Bs -a 0.25",
         "vorkel -Re 2 -Bs -a 0.25 (null) (null) (null) (null) "},
        {{4, 10, 3, 5, 0.1, 0.3},
         " 10.0000000000",
         "5",
         "vorkel -Re 10 -Bp -a 0.1",
         "vorkel -Re 10 -Bp -a 0.1 (null) (null) (null) (null) "},
        {{1, -3, 1, 3, 0.123456789, 0},
         " -3.0000000000",
         "3",
         "vorkel -Be -Lp -o 3 -a 0.123457",
         "vorkel -Be -Lp -o 3 -a 0.123457 (null) (null) (null) "},
        {{2, 0, 3, 2, 1e-5, 0.5},
         "  0.0000000000",
         "2",
         "vorkel -Bu -Bp -o 2 -a 1e-05. 0.5",
         "vorkel -Bu -Bp -o 2 -a 1e-05. 0.5 (null) (null) "},
        {{3, -2e-7, 1, 2, 0.1, 0},
         " -0.0000002000",
         "2",
         "vorkel -Ch -2e-07. -Lp -o 2 -a 0.1",
         "vorkel -Ch -2e-07. -Lp -o 2 -a 0.1 (null) (null) "},
    };
    const HostArray x = HostArray::column({1, 2, 3});
    for (const auto& c : cases) {
        HostArray result;
        ASSERT_EQ(call(result, x, c.a), Success) << c.commandLine << ": " << err_;
        const std::string in = log("filtin.txt");
        // The pass type and filter type are truncated here just as the function truncates them,
        // since the log holds whole numbers.
        const std::string pass = std::to_string(static_cast<int>(c.a.pt));
        EXPECT_EQ(in, "filter type: " + std::to_string(static_cast<int>(c.a.ft)) +
                          "\nfilter param: " + c.param + "\npass type: " + pass + "\norder: " + c.order +
                          "\ncommand line: " + c.commandLine + "\narglist: " + c.arglist + "\n");
        // rfind with position 0 can match only at the start, so this is a prefix test. The gain's
        // value and the recurrence are left out because they differ with each design.
        EXPECT_EQ(log("filtout.txt")
                      .rfind(std::string("command line: ") + c.commandLine + "\narglist: " + c.arglist +
                                 "\nGain  = ",
                             0),
                  0u);
    }
}

TEST_F(MakeFilterFunction, OutputMatchesScipyLfilterOfTheDesign)
{
    // The last row has to stay last: both tolerances below pick it out by its position. A band
    // pass doubles the order, so its order of 10 gives degree 20.
    const Arguments designs[] = {
        {2, 0, 1, 4, 0.1, 0},  {1, 0, 2, 5, 0.2, 0}, {3, -0.5, 3, 3, 0.1, 0.2}, {3, -1, 4, 2, 0.15, 0.3},
        {4, 10, 3, 0, 0.1, 0}, {4, 5, 4, 0, 0.3, 0}, {2, 0, 3, 10, 0.1, 0.2},
    };
    const auto x = testSignal(3000);
    // The oracle's input is the signal, followed by a pair b and den for each design in turn: 1 +
    // 2 x 7 = 15 vectors.
    std::vector<std::vector<double>> inputs{x};
    std::vector<std::vector<double>> outputs;
    for (const auto& a : designs) {
        outputs.push_back(filtered(x, a));
        // Has to directly follow filtered(), whose input log it reads; the next round overwrites
        // that log.
        const DesignResult r = loggedDesign();
        // The same recurrence in long double, summed in the same order, then
        // divided by the gain: rounding alone separates it from the output,
        // and only the last design, of degree 20, amplifies it visibly.
        std::vector<long double> wide(x.size());
        // Coefficients are stored oldest first, so yCoefficients[yCount - 1] belongs to y[n-1] and
        // xCoefficients[xCount - 1] to x[n]. The bounds on j drop terms from before the signal,
        // which count as zero. wide holds values not yet divided by the gain, and the feedback
        // must use those.
        for (std::size_t n = 0; n < x.size(); ++n) {
            long double sum = 0;
            for (int j = 1; j <= r.yCount && j <= static_cast<int>(n); ++j)
                sum += static_cast<long double>(r.yCoefficients[r.yCount - j]) * wide[n - j];
            for (int j = 0; j < r.xCount && j <= static_cast<int>(n); ++j)
                sum += static_cast<long double>(r.xCoefficients[r.xCount - 1 - j]) * x[n - j];
            wide[n] = sum;
        }
        double worst = 0, scale = 0;
        for (std::size_t n = 0; n < x.size(); ++n) {
            const long double expected = wide[n] / r.gain;
            scale = std::max(scale, std::fabs(static_cast<double>(expected)));
            worst = std::max(worst, std::fabs(static_cast<double>(outputs.back()[n] - expected)));
        }
        // The error is measured against the output's peak, so that one bound suits designs with
        // different output levels. outputs already holds the current design, so its size equals
        // the number of designs only in the last round.
        EXPECT_LT(worst, (outputs.size() == std::size(designs) ? 1e-7 : 3e-14) * scale)
            << "long double " << outputs.size();
        // lfilter's b and a for the recurrence, b scaled by 1 / gain.
        std::vector<double> b(r.xCount), den(r.yCount + 1);
        // lfilter wants the newest coefficient first and subtracts the feedback terms, hence the
        // reversal and the changed sign. For the second-order low pass with feedback -0.4128 and
        // 1.1430, den becomes 1, -1.1430, 0.4128.
        for (int k = 0; k < r.xCount; ++k)
            b[k] = r.xCoefficients[r.xCount - 1 - k] / r.gain;
        den[0] = 1;
        for (int k = 1; k <= r.yCount; ++k)
            den[k] = -r.yCoefficients[r.yCount - k];
        inputs.push_back(b);
        inputs.push_back(den);
    }
    const auto expected = runOracle("filter/make_filter_oracle.py", inputs);
    ASSERT_EQ(expected.size(), outputs.size());
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        ASSERT_EQ(expected[k].size(), x.size());
        double scale = 0;
        for (double v : expected[k])
            scale = std::max(scale, std::fabs(v));
        // Degree 20 in direct form: the two orders of summation round apart
        // by far more than the low orders do.
        const double tolerance = k + 1 == outputs.size() ? 1e-7 : 1e-13;
        // ASSERT ends the test at the first sample that is off, where EXPECT could print thousands
        // of lines for one bad design.
        for (std::size_t n = 0; n < x.size(); ++n)
            ASSERT_NEAR(outputs[k][n], expected[k][n], tolerance * scale) << "design " << k << " n " << n;
    }
}

TEST_F(MakeFilterFunction, UnitGainAtTheReferenceAndTheBandStopNotch)
{
    // A step through a low pass settles at 1; through a high pass at 0.
    const std::vector<double> step(4000, 1.0);
    // After 4000 samples the start-up response has died away, so the last value is the filter's
    // gain for a constant input.
    const auto low = filtered(step, {1, 0, 1, 6, 0.05, 0});
    EXPECT_NEAR(low.back(), 1.0, 1e-12);
    const auto high = filtered(step, {2, 0, 2, 3, 0.05, 0});
    EXPECT_NEAR(high.back(), 0.0, 1e-12);

    // A tone at the band centre passes a band pass unchanged in amplitude and
    // vanishes in the band stop.
    std::vector<double> tone(6000);
    // The tone turns 54 degrees a sample, so it reaches -1 exactly at n = 5. Where the filter adds
    // no phase shift, the sampled peak is therefore the true amplitude.
    const double f = 0.15; // fraction of the sample rate
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = std::sin(2 * M_PI * f * static_cast<double>(n));
    // Only the second half counts, samples 3000 to 5999 of the tone, so that the filter's start-up
    // does not enter the peak.
    auto peak = [](const std::vector<double>& v) {
        double m = 0;
        for (std::size_t n = v.size() / 2; n < v.size(); ++n)
            m = std::max(m, std::fabs(v[n]));
        return m;
    };
    EXPECT_NEAR(peak(filtered(tone, {2, 0, 3, 4, 0.1, 0.2})), 1.0, 2e-3); // centre at the mean of the corners
    EXPECT_NEAR(peak(filtered(tone, {4, 20, 3, 0, f, 0})), 1.0, 1e-3);
    EXPECT_LT(peak(filtered(tone, {4, 20, 4, 0, f, 0})), 1e-6);
    // No value is compared here: a band stop of order 10 has degree 20, and the point is that its
    // feedback does not run off to infinity or NaN.
    for (double v : filtered(testSignal(500), {3, -0.5, 4, 10, 0.1, 0.3}))
        ASSERT_TRUE(std::isfinite(v));
}

// The recurrence is causal: a signal cut short gives the start of the full
// output exactly, through the first samples that reach back before the
// signal and the last ones, whatever the design's counts.
TEST_F(MakeFilterFunction, ShortSignalsGiveThePrefixOfTheLongOutput)
{
    const auto x = testSignal(40);
    for (const Arguments& a :
         {Arguments{2, 0, 3, 10, 0.1, 0.2}, Arguments{4, 10, 3, 0, 0.1, 0}, Arguments{1, 0, 1, 1, 0.2, 0}}) {
        const auto full = filtered(x, a);
        // With degree 20, the lengths 1 to 20 never have a full history behind any sample. The
        // comparison is exact, so the arithmetic for a sample may not depend on how many samples
        // follow it.
        for (std::size_t rows = 1; rows < x.size(); ++rows) {
            const auto part = filtered({x.begin(), x.begin() + static_cast<std::ptrdiff_t>(rows)}, a);
            ASSERT_EQ(part,
                      std::vector<double>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(rows)))
                << "rows " << rows;
        }
    }
}

TEST_F(MakeFilterFunction, FirstColumnOfTheRealPartOnly)
{
    // One row: x[0] times the newest input coefficient, over the gain.
    const auto one = filtered({3.0}, {2, 0, 1, 2, 0.1, 0});
    // Read before the next filtered() call replaces the log.
    const DesignResult r = loggedDesign();
    ASSERT_EQ(one.size(), 1u);
    // Exact equality holds only for this order of operations, multiply and then divide; 3.0 *
    // (coefficient / gain) could round differently.
    EXPECT_EQ(one[0], 3.0 * r.xCoefficients[r.xCount - 1] / r.gain);

    const auto x = testSignal(50);
    const auto reference = filtered(x, {2, 0, 1, 2, 0.1, 0});
    // The other columns and the imaginary part hold values unlike the signal, so anything taken
    // from them would change the output.
    std::vector<std::vector<double>> rows;
    for (double v : x)
        rows.push_back({v, 100.0, -7.0});
    HostArray result;
    const HostArray matrix =
        HostArray::matrix(rows, std::vector<std::vector<double>>(x.size(), {5.0, 6.0, 7.0}));
    ASSERT_EQ(call(result, matrix, {2, 0, 1, 2, 0.1, 0}), Success);
    EXPECT_EQ(result.cols(), 1);
    EXPECT_FALSE(result.isComplex());
    EXPECT_EQ(result.real(), reference);
}

TEST_F(MakeFilterFunction, AFailedDesignGivesCode10AndLeavesTheOutputLog)
{
    // These arguments pass the range checks and fail only inside the designer. The code is the one
    // a refused argument gets, so the text on standard error is what tells the two apart.
    const struct {
        Arguments a;
        const char* err;
    } cases[] = {
        {{4, 100, 3, 0, 0.001, 0}, "vorkel: can't construct resonator: perhaps Q is too low?\n"},
        {{3, -400, 1, 2, 0.1, 0}, "vorkel: bug: Chebyshev y=0; must be .gt. 0.0\n"},
        {{4, 0, 3, 0, 0.1, 0}, "vorkel: can't construct resonator: perhaps Q is too low?\n"}, // 1/Q infinite
    };
    // Planted so that the test can tell an output log left alone from one opened and emptied:
    // after each failure the old text must still be there.
    writeFileText(dir_.file("filtout.txt"), "earlier\n");
    const HostArray x = HostArray::column({1, 2, 3});
    for (const auto& c : cases) {
        HostArray result;
        EXPECT_EQ(call(result, x, c.a), FilterParameterOutOfRange);
        EXPECT_EQ(err_, c.err);
        EXPECT_EQ(result.get()->realColumns, nullptr);
        EXPECT_EQ(log("filtout.txt"), "earlier\n");
        EXPECT_EQ(log("filtin.txt").rfind("filter type: ", 0), 0u);
    }
    // The resonator's search may not converge; that is a warning only.
    HostArray result;
    EXPECT_EQ(call(result, x, {4, 1e9, 3, 0, 0.1, 0}), Success);
    EXPECT_EQ(err_, "vorkel: warning: failed to converge\n");
}

TEST_F(MakeFilterFunction, RefusedResultGivesCode2AfterTheInputLog)
{
    const HostArray x = HostArray::column({1, 2, 3});
    const Arguments a{2, 0, 1, 2, 0.1, 0};
    {
        HostArray result;
        // Refuses the first host array asked for, which is the result. The logs then show the
        // order of work: the input log is written before that request, the output log after it.
        standinRefuseArrayAllocationAt(1);
        EXPECT_EQ(call(result, x, a), InsufficientMemory);
        EXPECT_TRUE(exists("filtin.txt"));
        EXPECT_FALSE(exists("filtout.txt"));
    }
    // The count returned is 1, the result being the one array requested from the host. Each run
    // makes a new HostArray, so nothing is carried over from the run before.
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory([&] {
                  HostArray result;
                  return call(result, x, a);
              }),
              1);
    // No working memory of its own.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory([&] {
                  HostArray result;
                  return call(result, x, a);
              }),
              0);
}

TEST_F(MakeFilterFunction, LogsThatCannotBeWrittenGiveCode1)
{
    const HostArray x = HostArray::column({1, 2, 3});
    const Arguments a{2, 0, 1, 2, 0.1, 0};
    {
        // filtin.txt cannot be created: nothing else happens.
        std::filesystem::create_directory(dir_.file("filtin.txt"));
        HostArray result;
        // The arguments are ones the designer refuses with a message. Getting the file error and a
        // silent standard error shows that opening the log comes before the design.
        EXPECT_EQ(call(result, x, {4, 100, 3, 0, 0.001, 0}), ErrorOpeningFile);
        EXPECT_EQ(err_, ""); // the designer did not run
        EXPECT_EQ(result.get()->realColumns, nullptr);
        EXPECT_FALSE(exists("filtout.txt"));
        std::filesystem::remove(dir_.file("filtin.txt"));
    }
    {
        // A directory under the log's name makes opening for writing fail even for root, which
        // removing write permission would not.
        std::filesystem::create_directory(dir_.file("filtout.txt"));
        HostArray result;
        EXPECT_EQ(call(result, x, a), ErrorOpeningFile);
        EXPECT_EQ(log("filtin.txt").rfind("filter type: 2\n", 0), 0u);
        std::filesystem::remove(dir_.file("filtout.txt"));
    }
    if (std::filesystem::exists("/dev/full")) {
        // A log whose writes fail is reported, not taken as written.
        std::filesystem::remove(dir_.file("filtin.txt"));
        // /dev/full opens normally and fails each write with "no space left". A buffered writer
        // may not learn of that until it flushes or closes, so a check of the opening alone would
        // miss it. The earlier log is removed first because a symlink cannot be created over an
        // existing name.
        std::filesystem::create_symlink("/dev/full", dir_.file("filtin.txt"));
        HostArray result;
        EXPECT_EQ(call(result, x, a), ErrorOpeningFile);
        EXPECT_EQ(result.get()->realColumns, nullptr);
    }
}

TEST_F(MakeFilterFunction, ASignalWithoutColumnsIsRefused)
{
    // Built by hand with three rows, no columns and no data, and passed directly because call()
    // takes a HostArray. The missing input log shows that the shape is checked before anything is
    // written.
    ComplexArray empty{3, 0, nullptr, nullptr};
    HostArray result;
    const ComplexScalar ft = scalar(2), p = scalar(0), pt = scalar(1), n = scalar(2), f1 = scalar(0.1),
                        f2 = scalar(0);
    EXPECT_EQ(MakeFilter(result.get(), &empty, &ft, &p, &pt, &n, &f1, &f2), WrongArraySize);
    EXPECT_FALSE(exists("filtin.txt"));
}
