/*
 * Checks window values in three ways, by closed formulas, by hand-worked numbers and against
 * scipy, and then the error paths. Most tests go through the host-callable Window by way of the
 * fixture: call returns the raw code, and window adds the checks for success and a single real
 * column. One test calls fillWindow directly, because a caller's buffer is visible only there.
 */
#include "spectral/window.h"

#include <cmath>
#include <vector>

#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"

namespace {

// The windows by their defining sums, in long double.
long double expectedWindow(int kind, long double i, long double n)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    // Dividing by n and not n - 1 makes the window periodic: at n = 8 the peak is at i = 4, and
    // the closing value at i = 8, equal to that at 0, is left out.
    const long double t = 2 * pi * i / n;
    switch (kind) {
    case Box: return 1;
    case Hanning: return 0.5L - 0.5L * cosl(t);
    case Hamming: return 0.54L - 0.46L * cosl(t);
    // The floor puts the peak on a sample at odd lengths too. For n = 7 the centre is 3, so i = 0
    // gives 1 - 6 / 7 = 1 / 7; for n = 8 it gives 1 - 8 / 8 = 0.
    case Triangle: return 1 - 2 * fabsl(i - floorl(n / 2)) / n;
    case Blackman: return 0.42L - 0.5L * cosl(t) + 0.08L * cosl(2 * t);
    case BlackmanHarris:
        return 0.35875L - 0.48829L * cosl(t) + 0.14128L * cosl(2 * t) - 0.01168L * cosl(3 * t);
    // Flattop, the last kind. At i = n / 2 with even n the cosines alternate in sign and the
    // coefficients add up to 1.
    default:
        return 0.2125L - 0.414L * cosl(t) + 0.28L * cosl(2 * t) - 0.086L * cosl(3 * t) +
               0.0075L * cosl(4 * t);
    }
}

class WindowFunction : public PluginTest {
protected:
    // Kind and length are doubles so that tests can pass fractions, NaN and values beyond 32 bits.
    uint32_t call(HostArray& result, double w, double n)
    {
        const ComplexScalar kind = scalar(w), length = scalar(n);
        return Window(result.get(), &kind, &length);
    }

    std::vector<double> window(double w, double n)
    {
        HostArray result;
        EXPECT_EQ(call(result, w, n), Success);
        EXPECT_EQ(result.cols(), 1);
        EXPECT_FALSE(result.isComplex());
        return result.real();
    }
};

} // namespace

// Every value within a few ulp of the defining sum; the recurrences of the
// angle and the coefficients' rounding stay below 1e-15.
TEST_F(WindowFunction, EveryKindAtOddAndEvenLengthsMatchesItsDefinition)
{
    for (int kind = Box; kind <= Flattop; ++kind)
        for (int n : {1, 2, 7, 8, 63, 64, 1000, 1023}) {
            const auto w = window(kind, n);
            // The size must hold before the loop below indexes w.
            ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w[i], static_cast<double>(expectedWindow(kind, i, n)), 1e-15)
                    << "kind " << kind << " n " << n << " i " << i;
        }
}

TEST_F(WindowFunction, KnownValues)
{
    const double s = std::sqrt(2.0);
    const struct {
        double kind;
        int n;
        std::vector<double> values;
    } cases[] = {
        {0, 8, {1, 1, 1, 1, 1, 1, 1, 1}},
        {1, 8, {0, (2 - s) / 4, 0.5, (2 + s) / 4, 1, (2 + s) / 4, 0.5, (2 - s) / 4}},
        {3, 8, {0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25}},
        {3, 7, {1.0 / 7, 3.0 / 7, 5.0 / 7, 1, 5.0 / 7, 3.0 / 7, 1.0 / 7}},
        {1.9, 2, {0, 1}},  // kinds truncate: 1.9 is Hanning
        {-0.5, 2, {1, 1}}, // and -0.5 is Box
    };
    for (const auto& c : cases) {
        const auto w = window(c.kind, c.n);
        ASSERT_EQ(w.size(), c.values.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.values[i], 3e-16) << "kind " << c.kind << " i " << i;
    }
    // At i = 2 of 8 the angle is a quarter turn, which leaves 0.2125 - 0.28 + 0.0075 = -0.06: this
    // window does go negative.
    const auto flattop = window(Flattop, 8);
    EXPECT_NEAR(flattop[2], -0.06, 3e-16);
    EXPECT_NEAR(flattop[4], 1.0, 3e-16);
    // At i = 0 every cosine is 1, so the value is the alternating sum of the coefficients, here
    // 0.00006 and for Hamming 0.54 - 0.46 = 0.08.
    EXPECT_NEAR(window(BlackmanHarris, 16)[0], 6e-5, 1e-17);
    EXPECT_NEAR(window(Hamming, 16)[0], 0.08, 1e-16);
    // Lengths truncate as kinds do.
    EXPECT_EQ(window(Hanning, 10.7).size(), 10u);
}

TEST_F(WindowFunction, AgreesWithScipyPeriodicWindows)
{
    for (int kind : {Hanning, Hamming, Triangle, Blackman, BlackmanHarris})
        for (int n : {16, 17, 256, 1001}) {
            if (kind == Triangle && n % 2 == 1)
                continue; // scipy's bartlett is our triangle at even lengths only
            // This oracle needs no signal: the input list is empty, and kind and length travel as
            // arguments.
            const auto expected = runOracle("spectral/window_oracle.py", {},
                                            {std::to_string(kind), std::to_string(n)});
            ASSERT_EQ(expected.size(), 1u);
            const auto w = window(kind, n);
            ASSERT_EQ(w.size(), expected[0].size());
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(w[i], expected[0][i], 1e-15) << "kind " << kind << " n " << n << " i " << i;
        }
}

// The kind must be checked before the first write, so the 42s have to survive. An empty buffer
// with a known kind is a success with nothing to write.
TEST_F(WindowFunction, FillWindowRefusesUnknownKindsAndLeavesTheBuffer)
{
    std::vector<double> buffer(4, 42.0);
    for (int kind : {-1, 7, INT32_MIN}) {
        EXPECT_EQ(fillWindow(kind, buffer), NoSuchWindow);
        EXPECT_EQ(buffer, std::vector<double>(4, 42.0));
    }
    EXPECT_EQ(fillWindow(Hanning, std::span<double>()), Success);
}

TEST_F(WindowFunction, ErrorCodesInTheirOrder)
{
    // The pairs with two errors fix the order: length first, then the host's array, and the kind
    // last. Kind 7 with length -3, or with a refused array, therefore reports InsufficientMemory
    // and not NoSuchWindow.
    const struct {
        const char* what;
        double w, n;
        int refuseArray;
        uint32_t expected;
    } cases[] = {
        {"kind 7", 7, 8, 0, NoSuchWindow},
        {"kind -1", -1, 8, 0, NoSuchWindow},
        {"kind beyond 32 bits", 1e12, 8, 0, NoSuchWindow},
        {"negative length", 1, -3, 0, InsufficientMemory},
        {"negative length before kind", 7, -3, 0, InsufficientMemory},
        {"zero length", 1, 0, 0, InsufficientMemory},
        {"NaN length is zero", 1, NAN, 0, InsufficientMemory},
        {"host refusal", 1, 8, 1, InsufficientMemory},
        {"host refusal before kind", 7, 8, 1, InsufficientMemory},
    };
    for (const auto& c : cases) {
        // An empty HostArray allocates nothing, so refusal number 1 meets Window's own request.
        // Resetting to 0 afterwards keeps an unused refusal from reaching the next case.
        standinRefuseArrayAllocationAt(c.refuseArray);
        HostArray result;
        EXPECT_EQ(call(result, c.w, c.n), c.expected) << c.what;
        standinRefuseArrayAllocationAt(0);
    }
}

TEST_F(WindowFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    // The result is released when the lambda returns, so each round starts from the same number of
    // live arrays.
    auto attempt = [this] {
        HostArray result;
        return call(result, Blackman, 64);
    };
    // The counts are part of the contract: one working allocation and one host array for a whole
    // call.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 1);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}
