/*
 * Tests the Butterworth filter in two layers: butterworthStages, which designs a cascade of
 * second-order stages, and the plugin function Butterworth, which runs a signal through that
 * cascade. The design is compared with closed forms and with a bilinear transform worked out in
 * long double. The filter is compared with SciPy within a tolerance, and bit for bit with a plain
 * recurrence that takes its coefficients from designedStages. The remaining tests cover steady
 * states, a single sample, the handling of arguments, the order of error codes and failing
 * allocations.
 */
#include "filter/butterworth.h"

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"

namespace {

// One second-order stage, scaled so that the leading denominator coefficient is 1: y = b0 x + b1
// x1 + b2 x2 - a1 y1 - a2 y2, where 1 and 2 mark values one and two samples back.
struct Stage {
    double b0, b1, b2, a1, a2;
};

// Stage s (from 1) out of the two coefficient arrays.
Stage stageOf(const std::vector<double>& b, const std::vector<double>& a, int n, int s)
{
    // The arrays are grouped by coefficient, not by stage: n values of b0, then n of b1, then n of
    // b2, starting at element 1. With n = 2, stage 1 reads b[1], b[3], b[5] and a[3], a[5].
    return {b[s], b[s + n], b[s + 2 * n], a[s + n], a[s + 2 * n]};
}

std::vector<Stage> designedStages(int pass, double cutoff, int n)
{
    // Element 0 is spare because stages count from 1, hence 3n + 1 elements.
    std::vector<double> b(3 * n + 1, 0.0), a(3 * n + 1, 0.0);
    butterworthStages(pass, cutoff, n, b, a);
    std::vector<Stage> stages;
    for (int s = 1; s <= n; ++s)
        stages.push_back(stageOf(b, a, n, s));
    return stages;
}

class ButterworthFunction : public PluginTest {
  protected:
    // Takes plain numbers for N, F and A and passes them on as the complex scalars of the plugin
    // interface. It returns the code unchecked, so tests can expect failures.
    uint32_t call(HostArray& result, const HostArray& x, double n, double f, double a)
    {
        const ComplexScalar stages = scalar(n), cutoff = scalar(f), pass = scalar(a);
        return Butterworth(result.get(), x.get(), &stages, &cutoff, &pass);
    }

    // For calls that must succeed; it also checks that the result is one real column.
    std::vector<double> filtered(const std::vector<double>& x, double n, double f, double a)
    {
        HostArray result;
        const HostArray input = HostArray::column(x);
        EXPECT_EQ(call(result, input, n, f, a), Success);
        EXPECT_EQ(result.cols(), 1);
        EXPECT_FALSE(result.isComplex());
        return result.real();
    }
};

} // namespace

TEST(ButterworthStages, KnownSingleStageCoefficients)
{
    const Stage low = designedStages(ButterworthLowPass, 0.1, 1)[0];
    EXPECT_NEAR(low.b0, 0.067, 5e-4);
    // Exact on purpose: the outer coefficients of (1 + 1/z)^2 are equal, so b2 must be the same
    // number as b0, not just a close one.
    EXPECT_EQ(low.b2, low.b0);
    EXPECT_NEAR(low.b1, 0.135, 5e-4);
    EXPECT_NEAR(low.a1, -1.143, 5e-4);
    EXPECT_NEAR(low.a2, 0.413, 5e-4);
    // At z = 1 numerator and denominator must agree, which makes the gain for a constant signal 1.
    EXPECT_NEAR(low.b0 + low.b1 + low.b2, 1 + low.a1 + low.a2, 1e-15);

    const Stage high = designedStages(ButterworthHighPass, 0.1, 1)[0];
    EXPECT_NEAR(high.b0, 0.639, 5e-4);
    EXPECT_EQ(high.b2, high.b0);
    EXPECT_NEAR(high.b1, -1.278, 5e-4);
    // The pass type changes only the numerator; the poles are shared bit for bit.
    EXPECT_EQ(high.a1, low.a1);
    EXPECT_EQ(high.a2, low.a2);

    // F = 0.25 puts the pre-warped cutoff at t = 1.
    const Stage quarter = designedStages(ButterworthLowPass, 0.25, 1)[0];
    // With one stage theta is 3 pi / 4, so a0 = 1 + sqrt 2 + 1. Then b0 = 1 / (2 + sqrt 2), a2 =
    // (2 - sqrt 2) / (2 + sqrt 2) = 3 - 2 sqrt 2, and a1 vanishes because it contains the factor
    // t^2 - 1.
    EXPECT_NEAR(quarter.a2, 3 - 2 * std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(quarter.b0, 1 / (2 + std::sqrt(2.0)), 1e-15);
    EXPECT_EQ(quarter.b2, quarter.b0);
    EXPECT_NEAR(quarter.a1, 0.0, 1e-15);
}

// Each stage against the bilinear transform of its prototype section
// 1 / (s^2 - 2 cos(theta) s + 1) at s = (1 - 1/z) / (t (1 + 1/z)), in long
// double; the array elements no stage owns stay untouched.
TEST(ButterworthStages, EveryStageIsTheBilinearTransformOfItsPrototypePair)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int pass : {ButterworthLowPass, ButterworthHighPass})
        for (int n = 1; n <= 8; ++n)
            for (double f : {0.001, 0.05, 0.1, 0.25, 0.3, 0.45, 0.499}) {
                // The fill value 7 marks elements the design does not write: b[0] and a[0] to
                // a[n], the place where a leading coefficient of 1 would go.
                std::vector<double> b(3 * n + 1, 7.0), a(3 * n + 1, 7.0);
                butterworthStages(pass, f, n, b, a);
                EXPECT_EQ(b[0], 7.0);
                for (int k = 0; k <= n; ++k)
                    EXPECT_EQ(a[k], 7.0) << "element " << k;
                // Pre-warped cutoff, so that the digital filter has its corner exactly at f after
                // the transform.
                const long double t = tanl(pi * f);
                for (int s = 1; s <= n; ++s) {
                    // The angles lie in the left half plane and move towards pi as s grows: for n
                    // = 2 they are 5 pi / 8 and 7 pi / 8. The damping -2 cos(theta) therefore
                    // rises from stage to stage, which fixes the stage order tested below.
                    const long double theta = pi * (2 * n + 2 * s - 1) / (4 * n);
                    // The constant term of the transformed denominator; dividing by it scales the
                    // leading coefficient to 1.
                    const long double a0 = 1 - 2 * t * cosl(theta) + t * t;
                    const long double gain = (pass == ButterworthLowPass ? t * t : 1) / a0;
                    // The zeros lie at z = -1 for the low pass and at z = 1 for the high pass,
                    // which shows only in the sign of b1.
                    const long double sign = pass == ButterworthLowPass ? 1 : -1;
                    const Stage got = stageOf(b, a, n, s);
                    const Stage want = {static_cast<double>(gain), static_cast<double>(2 * sign * gain),
                                        static_cast<double>(gain), static_cast<double>(2 * (t * t - 1) / a0),
                                        static_cast<double>((1 + 2 * t * cosl(theta) + t * t) / a0)};
                    SCOPED_TRACE("pass " + std::to_string(pass) + " n " + std::to_string(n) + " f " +
                                 std::to_string(f) + " stage " + std::to_string(s));
                    // Keeps the tolerance absolute for tiny gains and lets it grow with larger
                    // ones.
                    const double scale = std::fabs(want.b0) + 1;
                    EXPECT_NEAR(got.b0, want.b0, 1e-14 * scale);
                    EXPECT_NEAR(got.b1, want.b1, 2e-14 * scale);
                    EXPECT_EQ(got.b2, got.b0);
                    EXPECT_NEAR(got.a1, want.a1, 1e-14);
                    EXPECT_NEAR(got.a2, want.a2, 1e-14);
                }
                // The first stage is the least damped: its poles lie nearest the unit circle.
                for (int s = 2; s <= n; ++s)
                    EXPECT_GT(a[s - 1 + 2 * n], a[s + 2 * n]) << "n " << n << " f " << f;
            }
}

TEST_F(ButterworthFunction, CascadeAgreesWithScipySosfilt)
{
    // A fixed seed keeps the signal the same from run to run.
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise;
    std::vector<double> x(3000);
    for (double& v : x)
        v = noise(random);
    x[100] += 50; // an impulse to show the decay

    struct Case {
        int n;
        double f;
        int pass;
    };
    // Cases and arguments are filled side by side, so result k of the oracle belongs to case k.
    std::vector<Case> cases;
    std::vector<std::string> arguments;
    for (int pass : {1, 2})
        for (int n = 1; n <= 8; ++n)
            for (double f : {0.01, 0.1, 0.25, 0.43}) {
                cases.push_back({n, f, pass});
                std::ostringstream text;
                // 17 significant digits bring a double back unchanged, so the oracle designs for
                // exactly the same cutoff.
                text.precision(17);
                text << n << ":" << f << ":" << pass;
                arguments.push_back(text.str());
            }
    // One run of the oracle serves all 64 combinations of pass, stage count and cutoff.
    const auto expected = runOracle("filter/butterworth_oracle.py", {x}, arguments);
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const auto y = filtered(x, c.n, c.f, c.pass);
        ASSERT_EQ(y.size(), x.size());
        // Rounding errors scale with the size of the signal, so the tolerance is relative to the
        // largest output of the case.
        double peak = 0;
        for (double v : expected[k])
            peak = std::max(peak, std::fabs(v));
        for (std::size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], expected[k][i], 1e-12 * peak)
                << "n " << c.n << " f " << c.f << " pass " << c.pass << " sample " << i;
    }
}

// Stage after stage over the whole column, each partial sum in the stated
// order: however the stages are scheduled, every output must be this one
// bit for bit, at every length (shorter than the stages too).
TEST_F(ButterworthFunction, EqualsTheStageAfterStageRecurrenceBitForBit)
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> value(-1, 1);
    for (int pass : {ButterworthLowPass, ButterworthHighPass})
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32, 33, 35})
            for (int rows : {1, 2, 3, 4, 5, 7, 64, 3000}) {
                std::vector<double> x(rows);
                for (double& v : x)
                    v = value(random);
                std::vector<double> expected = x;
                // Each stage overwrites the column with its output, which is the input of the next
                // stage.
                for (const Stage& s : designedStages(pass, 0.07, n)) {
                    // Each stage starts from rest, with zeros before the first sample.
                    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                    for (double& v : expected) {
                        // Floating-point sums depend on their order, so these three lines are part
                        // of the contract: b0 first, then the terms two samples back, then those
                        // one sample back. Regrouping them could change the last bits and break
                        // the exact comparison.
                        double y = s.b0 * v;
                        y = (y + s.b2 * x2) - s.a2 * y2;
                        y = (y + s.b1 * x1) - s.a1 * y1;
                        // The older values move before the newer ones are replaced, and v is saved
                        // as input before the next line overwrites it with the output.
                        x2 = x1, y2 = y1, x1 = v, y1 = y;
                        v = y;
                    }
                }
                EXPECT_EQ(filtered(x, n, 0.07, pass), expected)
                    << "pass " << pass << " n " << n << " rows " << rows;
            }
}

TEST_F(ButterworthFunction, ConstantInputSettlesAtItselfThroughLowPassAndAtZeroThroughHighPass)
{
    // Long enough for the start-up transient to fade below the tolerance, even at the lower
    // cutoff.
    const std::vector<double> x(4000, 3.25);
    for (int n : {1, 4, 8})
        for (double f : {0.02, 0.2}) {
            const auto low = filtered(x, n, f, ButterworthLowPass);
            const auto high = filtered(x, n, f, ButterworthHighPass);
            EXPECT_NEAR(low.back(), 3.25, 1e-12) << "n " << n << " f " << f;
            EXPECT_NEAR(high.back(), 0.0, 1e-12) << "n " << n << " f " << f;
        }
}

TEST_F(ButterworthFunction, OneRowIsTheSampleTimesEveryStagesB0)
{
    for (int pass : {ButterworthLowPass, ButterworthHighPass})
        for (int n : {1, 3, 8}) {
            // With no history only the b0 terms remain. The product is built in stage order from
            // the sample onwards, because another order could round differently and the comparison
            // is exact.
            double product = 1.5;
            for (const Stage& s : designedStages(pass, 0.15, n))
                product *= s.b0;
            const auto y = filtered({1.5}, n, 0.15, pass);
            ASSERT_EQ(y.size(), 1u);
            EXPECT_EQ(y[0], product) << "pass " << pass << " n " << n;
        }
}

TEST_F(ButterworthFunction, OnlyTheFirstRealColumnIsFilteredAndArgumentsTruncate)
{
    std::vector<double> first(50);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = std::sin(0.3 * i) + (i % 7 == 0 ? 1 : 0);
    const auto reference = filtered(first, 2, 0.12, ButterworthLowPass);

    std::vector<std::vector<double>> real, imag;
    for (double v : first) {
        // The extra columns and the imaginary parts are large enough that any leak into the filter
        // would spoil the exact match with the reference.
        real.push_back({v, -9, 1e6});
        imag.push_back({5, 5, 5});
    }
    const HostArray wide = HostArray::matrix(real, imag);
    HostArray result;
    ASSERT_EQ(call(result, wide, 2, 0.12, ButterworthLowPass), Success);
    EXPECT_EQ(result.cols(), 1);
    EXPECT_FALSE(result.isComplex());
    EXPECT_EQ(result.real(), reference);

    EXPECT_EQ(filtered(first, 2.9, 0.12, 1.7), reference); // N and A truncate
    // N = 1.7 counts as one stage and is not rounded up to two.
    EXPECT_EQ(filtered(first, 1.7, 0.12, 1), filtered(first, 1, 0.12, 1));
    EXPECT_NE(filtered(first, 1, 0.12, 2.5), reference);
}

TEST_F(ButterworthFunction, ErrorCodesInTheirOrderBeforeAnyStorage)
{
    const HostArray x = HostArray::column({1, 2, 3, 4});
    // Four rows and one column, but no real part behind them.
    ComplexArray noReal{4, 1, nullptr, nullptr};
    // Rows with two bad arguments fix the order of the checks: stages, cutoff, pass, then the
    // signal. The cutoff must lie strictly between 0 and 0.5, and NaN is refused in each of the
    // three numbers. N and A are truncated first, so 0.9 stages are none and a pass of 0.99 is
    // invalid.
    const struct {
        const char* what;
        double n, f, a;
        bool withoutRealPart;
        uint32_t expected;
    } cases[] = {
        {"no stages", 0, 0.1, 1, false, Interrupted},
        {"N 0.9 truncates to 0", 0.9, 0.1, 1, false, Interrupted},
        {"negative N", -3, 0.1, 1, false, Interrupted},
        {"NaN N", NAN, 0.1, 1, false, Interrupted},
        {"F 0", 1, 0, 1, false, CornerFrequencyOutOfRange},
        {"negative F", 1, -0.1, 1, false, CornerFrequencyOutOfRange},
        {"F 0.5", 1, 0.5, 1, false, CornerFrequencyOutOfRange},
        {"F above 0.5", 1, 0.7, 1, false, CornerFrequencyOutOfRange},
        {"NaN F", 1, NAN, 1, false, CornerFrequencyOutOfRange},
        {"infinite F", 1, INFINITY, 1, false, CornerFrequencyOutOfRange},
        {"A 0", 1, 0.1, 0, false, FilterParameterOutOfRange},
        {"A 3", 1, 0.1, 3, false, FilterParameterOutOfRange},
        {"A 0.99", 1, 0.1, 0.99, false, FilterParameterOutOfRange},
        {"A NaN", 1, 0.1, NAN, false, FilterParameterOutOfRange},
        {"X without a real part", 1, 0.1, 1, true, WrongArraySize},
        {"stages before frequency", 0, 0.5, 1, false, Interrupted},
        {"frequency before pass", 1, 0.5, 3, false, CornerFrequencyOutOfRange},
        {"pass before the signal", 1, 0.1, 3, true, FilterParameterOutOfRange},
        {"stages before the signal", 0, 0.1, 1, true, Interrupted},
    };
    for (const auto& c : cases) {
        // Both failures are armed before the call. If they are still pending afterwards, the
        // refusal came before any request for working memory or for a result array.
        sigplugFailAllocationAt(1);
        standinRefuseArrayAllocationAt(1);
        HostArray result;
        const ComplexScalar n = scalar(c.n), f = scalar(c.f), a = scalar(c.a);
        const uint32_t code = Butterworth(result.get(), c.withoutRealPart ? &noReal : x.get(), &n, &f, &a);
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_TRUE(sigplugAllocationFailurePending()) << c.what << ": working memory was taken";
        EXPECT_TRUE(standinArrayRefusalPending()) << c.what << ": a result was asked for";
        // Disarmed again, since a pending failure would otherwise hit the next allocation outside
        // this case.
        sigplugFailAllocationAt(0);
        standinRefuseArrayAllocationAt(0);
    }
}

TEST_F(ButterworthFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    const HostArray x = HostArray::column({1, -2, 3, 0.5, 8});
    // A new result for each attempt keeps one run from inheriting the array of another.
    auto attempt = [&] {
        HostArray result;
        return call(result, x, 3, 0.2, ButterworthHighPass);
    };
    // A call makes three working allocations and asks once for a result array. Both counts are
    // exact, so adding or merging a buffer in the filter means changing them here.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 3);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}
