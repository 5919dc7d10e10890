/*
 * Tests Resample, which lays a cubic spline through equally spaced samples and reads it at a new
 * spacing. The fixture wraps the values as the host's scalars and arrays, and the tests go from
 * hand-worked curves through the output count and ignored inputs to a comparison with scipy.
 * Refusals and allocation failures follow, driven by failures armed in the allocators. The last
 * test compares hashes of the results with a recorded file, so it notices changes far below the
 * tolerances of the others.
 */
#include "resample/resample.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"
#include "tests/support/result_bits.h"

namespace {

class ResampleFunction : public PluginTest {
  protected:
    // Returns the raw code and takes y as a plain pointer, so that refusals and malformed arrays
    // can be tested through it.
    uint32_t call(HostArray& result, const ComplexArray* y, double dx, double dxb, double x0 = 0)
    {
        const ComplexScalar start = scalar(x0), from = scalar(dx), to = scalar(dxb);
        return Resample(result.get(), y, &start, &from, &to);
    }

    std::vector<double> resampled(const std::vector<double>& y, double dx, double dxb, double x0 = 0)
    {
        const HostArray input = HostArray::column(y);
        HostArray result;
        EXPECT_EQ(call(result, input.get(), dx, dxb, x0), Success);
        EXPECT_EQ(result.cols(), 1);
        EXPECT_FALSE(result.isComplex());
        return result.real();
    }
};

} // namespace

TEST_F(ResampleFunction, LineParabolaAndCubicExamples)
{
    // Five samples at 1 read at 0.5 give 5 * 1 / 0.5 = 10 outputs, at x = 0 to 4.5. Halves are
    // exact in binary, so the line is compared without a tolerance.
    const auto line = resampled({0, 1, 2, 3, 4}, 1, 0.5);
    ASSERT_EQ(line.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(line[i], 0.5 * i) << i; // x = 4.5 included: the line goes on

    const auto parabola = resampled({0, 1, 4, 9, 16}, 1, 0.5);
    ASSERT_EQ(parabola.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(parabola[i], 0.25 * i * i, 1e-14) << i;

    // The spline is not x^3 between the samples, because its end slopes come from parabolas: at
    // the start (-3*0 + 4*1 - 8) / 2 = -2, where x^3 has slope 0. So the value at x = 0.5 is
    // -11/56 and not 1/8.
    const auto cubic = resampled({0, 1, 8, 27, 64}, 1, 0.5);
    ASSERT_EQ(cubic.size(), 10u);
    EXPECT_NEAR(cubic[1], -11.0 / 56, 1e-15);
    EXPECT_NEAR(cubic[3], 195.0 / 56, 1e-14);
    EXPECT_NEAR(cubic[9], 14967.0 / 168, 1e-12); // x = 4.5 on the last interval's cubic
    // Every second output falls on a sample and must return it exactly.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(cubic[2 * k], k * k * k) << k;

    // The same curve spaced by 2 and resampled at 1: positions scale with dX.
    const auto spaced = resampled({0, 1, 4, 9, 16}, 2, 1);
    ASSERT_EQ(spaced.size(), 10u);
    // Output 3 lies at x = 3, which is 1.5 old spacings, and 1.5 squared is 2.25.
    EXPECT_NEAR(spaced[3], 2.25, 1e-14);
}

TEST_F(ResampleFunction, OutputCountIsTheLengthOverTheNewSpacingRounded)
{
    // The count is floor(dX / dXB * n + 0.5): 5 samples from spacing 1 to 3 give 1.67 + 0.5 =
    // 2.17, so 2 outputs.
    const struct {
        int n;
        double dx, dxb;
        std::size_t m;
    } cases[] = {
        {7, 1, 2, 4},                                        // 3.5 goes up
        {5, 1, 3, 2},     {5, 1, 0.5, 10},     {3, 1, 6, 1}, // 0.5 goes up to a single output
        {4, 0.1, 0.3, 1}, {10, 0.25, 0.1, 25}, {1000, 1, 0.7, 1429},
    };
    for (const auto& c : cases) {
        std::vector<double> y(c.n);
        for (int k = 0; k < c.n; ++k)
            y[k] = std::cos(0.2 * k);
        const auto out = resampled(y, c.dx, c.dxb);
        EXPECT_EQ(out.size(), c.m) << "n " << c.n << " dX " << c.dx << " dXB " << c.dxb;
        if (!out.empty()) {
            EXPECT_EQ(out[0], y[0]);
        }
    }
}

TEST_F(ResampleFunction, EqualSpacingsRepeatTheInput)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-100, 100);
    // Multiples of 1, 0.5 and 3 are exact in binary, so summed positions land on the samples and
    // the outputs can be compared exactly. A spacing such as 0.1 would drift off them.
    for (int n : {3, 4, 50, 1001})
        for (double dx : {1.0, 0.5, 3.0}) {
            std::vector<double> y(n);
            for (double& v : y)
                v = value(random);
            EXPECT_EQ(resampled(y, dx, dx), y) << "n " << n << " dX " << dx;
        }
}

// The positions, measured from the first sample, stay the same whatever
// X0 says: it only labels the axis.
TEST_F(ResampleFunction, StartingValueOnlyLabelsTheAxis)
{
    const std::vector<double> y{3, -1, 4, 1, -5, 9, 2};
    const auto reference = resampled(y, 0.5, 0.2);
    // A NaN that reached the positions would show at once, since it compares unequal even to
    // itself.
    for (double x0 : {3.7, -100.0, 1e300, double(NAN), double(INFINITY)})
        EXPECT_EQ(resampled(y, 0.5, 0.2, x0), reference) << "X0 " << x0;
}

TEST_F(ResampleFunction, OnlyTheFirstRealColumnIsResampled)
{
    const std::vector<double> y{1, 4, 2, 8, 5, 7};
    const auto reference = resampled(y, 1, 0.4);
    std::vector<std::vector<double>> real, imag;
    // The second column and the imaginary part hold values far from the signal, so that any use of
    // them changes the result.
    for (double v : y) {
        real.push_back({v, 1e9});
        imag.push_back({-3, 2});
    }
    const HostArray wide = HostArray::matrix(real, imag);
    HostArray result;
    ASSERT_EQ(call(result, wide.get(), 1, 0.4), Success);
    EXPECT_EQ(result.cols(), 1);
    EXPECT_FALSE(result.isComplex());
    EXPECT_EQ(result.real(), reference);
}

// Random data against scipy's CubicSpline clamped to the slopes of the
// parabolas through the three outermost samples, positions as a running
// sum, extrapolated past the last sample by the last interval's cubic.
TEST_F(ResampleFunction, AgreesWithScipyClampedSplineOnRandomData)
{
    std::mt19937_64 random(21);
    std::uniform_real_distribution<double> value(-1, 1);
    struct Case {
        std::vector<double> y;
        double dx, dxb;
    };
    std::vector<Case> cases;
    for (int n : {3, 4, 10, 333, 2000})
        for (auto [dx, dxb] :
             {std::pair{1.0, 0.5}, {1.0, 0.3}, {0.37, 0.1}, {2.5, 4.0}, {1.0, 0.01}, {0.1, 0.1}}) {
            std::vector<double> y(n);
            for (double& v : y)
                v = value(random);
            cases.push_back({y, dx, dxb});
        }
    // Outer samples steep enough that an end slope passes 1e30: that end is natural.
    for (auto [first, last] : {std::pair{-1e31, 0.5}, {0.5, 1e31}, {-1e31, 1e31}}) {
        // An outer sample of 1e31 in size gives an end slope of about 3e31 / 2 = 1.5e31.
        std::vector<double> y(40);
        for (double& v : y)
            v = value(random);
        y.front() = first;
        y.back() = last;
        cases.push_back({y, 1.0, 0.3});
    }
    std::vector<std::vector<double>> inputs;
    for (const Case& c : cases) {
        const std::size_t n = c.y.size();
        // The slope at the first sample of the parabola through the first three, and below it the
        // mirrored form for the last three.
        const double s0 = (-3 * c.y[0] + 4 * c.y[1] - c.y[2]) / (2 * c.dx);
        const double s1 = (c.y[n - 3] - 4 * c.y[n - 2] + 3 * c.y[n - 1]) / (2 * c.dx);
        const auto m = static_cast<std::size_t>(std::floor(c.dx / c.dxb * n + 0.5));
        // The oracle gets two lists for each case: the samples, then the spacing, both end slopes
        // and the positions to evaluate.
        std::vector<double> extra{c.dx, s0, s1};
        // Added up step by step, not computed as i * dxb, so that the rounding of the positions is
        // the same on both sides.
        double x = 0;
        for (std::size_t i = 0; i < m; ++i, x += c.dxb)
            extra.push_back(x);
        inputs.push_back(c.y);
        inputs.push_back(extra);
    }
    const auto expected = runOracle("resample/cubic_spline_oracle.py", inputs);
    // Two lists come back for each case as well, and the comparison below uses the first of each
    // pair.
    ASSERT_EQ(expected.size(), 2 * cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const auto out = resampled(c.y, c.dx, c.dxb);
        ASSERT_EQ(out.size(), expected[2 * k].size()) << "case " << k;
        // The tolerance grows with the largest sample but never falls below that for 1: samples of
        // 1e31 allow an error of 1e19.
        double scale = 1;
        for (double v : c.y)
            scale = std::max(scale, std::fabs(v));
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], expected[2 * k][i], 1e-12 * scale)
                << "n " << c.y.size() << " dX " << c.dx << " dXB " << c.dxb << " output " << i;
    }
}

TEST_F(ResampleFunction, RefusalsBeforeAnyStorage)
{
    const HostArray five = HostArray::column({1, 2, 3, 4, 5});
    const HostArray two = HostArray::column({1, 2});
    const HostArray one = HostArray::column({1});
    ComplexArray noReal{5, 1, nullptr, nullptr};
    ComplexArray noColumns{5, 0, nullptr, nullptr};
    // With dXB 11 the count is floor(5 / 11 + 0.5) = floor(0.95) = 0, which is refused. A dXB of
    // 10 would still give one output.
    const struct {
        const char* what;
        const ComplexArray* y;
        double dx, dxb;
    } cases[] = {
        {"two samples", two.get(), 1, 0.5}, {"one sample", one.get(), 1, 0.5},
        {"no real part", &noReal, 1, 0.5},  {"no columns", &noColumns, 1, 0.5},
        {"dX 0", five.get(), 0, 0.5},       {"dX negative", five.get(), -1, 0.5},
        {"dX NaN", five.get(), NAN, 0.5},   {"dX infinite", five.get(), INFINITY, 0.5},
        {"dXB 0", five.get(), 1, 0},        {"dXB negative", five.get(), 1, -0.5},
        {"dXB NaN", five.get(), 1, NAN},    {"dXB infinite", five.get(), 1, INFINITY},
        {"no output", five.get(), 1, 11},   {"no output for a tiny dX", five.get(), 1e-300, 1},
    };
    for (const auto& c : cases) {
        // Both failures are armed as tripwires: if they are still pending after the call, nothing
        // was asked of either allocator.
        sigplugFailAllocationAt(1);
        standinRefuseArrayAllocationAt(1);
        HostArray result;
        EXPECT_EQ(call(result, c.y, c.dx, c.dxb), WrongArraySize) << c.what;
        EXPECT_TRUE(sigplugAllocationFailurePending()) << c.what << ": working memory was taken";
        EXPECT_TRUE(standinArrayRefusalPending()) << c.what << ": a result was asked for";
        // Disarmed before the next use, or a leftover failure would strike an unrelated
        // allocation.
        sigplugFailAllocationAt(0);
        standinRefuseArrayAllocationAt(0);
    }
    // More outputs than a result can hold is a storage failure.
    HostArray result;
    // 5 / 1e-300 is 5e300 outputs, far past any row count. The arguments are valid in themselves,
    // so the code differs from the refusals above.
    EXPECT_EQ(call(result, five.get(), 1, 1e-300), InsufficientMemory);
}

TEST_F(ResampleFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    const HostArray y = HostArray::column({0, 1, 8, 27, 64, 125});
    // Each attempt makes its own result array, so nothing from a failed call is carried into the
    // next.
    auto attempt = [&] {
        HostArray result;
        return call(result, y.get(), 1, 0.25);
    };
    // The second derivatives, then the elimination store.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 2);
    // The result is the one array asked of the host. A new allocation in Resample changes one of
    // these two counts.
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}

// The bits of Resample's values, kept as hashes in resample_bits.txt beside
// this file (tests/support/result_bits.h). Where the arithmetic is meant to
// change, the file is written anew by
//   SIGPLUG_WRITE_BITS=1 build/bin/resample_tests --gtest_filter='ResampleBits.*'
// and the change is reviewed like any other.
namespace {

class ResampleBits : public PluginTest {
protected:
    // Up and down by ratios whole and not, steps that leave a last partial
    // interval, short and long signals, every start.
    ResultBits computeAll()
    {
        // Keyed by the text of the parameters, so each combination must print differently or it
        // would overwrite an earlier hash.
        ResultBits hashes;
        for (int32_t rows : {3, 4, 10, 1000, 100000}) {
            const HostArray y = HostArray::column(noise(rows, rows + 1));
            for (const auto& [x0, dx, dxb] : {std::tuple{0.0, 1.0, 0.5}, {0.0, 1.0, 0.37}, {2.0, 0.5, 1.7},
                                               {-3.0, 1e-3, 1.1e-3}, {1.0, 44100.0, 48000.0}, {0.0, 3.0, 7.0},
                                               {0.25, 1.0, 0.001}}) {
                // Leaves out results above two million values: spacing 0.001 gives a million
                // outputs for 1000 rows and is kept, but 1e8 for 100000 rows.
                if (dx / dxb * rows > 2e6)
                    continue;
                const ComplexScalar start = scalar(x0), from = scalar(dx), to = scalar(dxb);
                HostArray result;
                EXPECT_EQ(Resample(result.get(), y.get(), &start, &from, &to), Success);
                BitHash h;
                h.add(result.real());
                std::ostringstream key;
                // The wording is part of the key, so changing it means that the recorded file must
                // be written anew.
                key << "Resample rows " << rows << " X0 " << x0 << " dX " << dx << " dXB " << dxb;
                hashes[key.str()] = h.text();
            }
        }
        return hashes;
    }
};

} // namespace

TEST_F(ResampleBits, EveryResultHasItsRecordedBits)
{
    // Merely reordering a sum can change the last bit of a value and so fail here, while the tests
    // with tolerances still pass.
    checkRecordedBits("resample/resample_bits.txt", "tests/resample/resample_test.cpp",
                      [this] { return computeAll(); });
}
