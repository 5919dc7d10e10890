/*
 * Holds hypot to MPFR's correctly rounded result and checks its inner stages one by one. The
 * public function is run on random pairs, on a grid of special values and on the hard cases. The
 * exact comparison is called directly on pairs it can accept, while the fast path and the quick
 * try are measured for relative error against their bounds. Arguments must be put in order by
 * magnitude before hypotExact and hypotQuick are called, as the tests do.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/hypot.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

TEST(HypotFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto p = oracle::drawPairs(oracle::randomCount(), 51, sampling::hypot());
    const oracle::Report r = oracle::check(elementary::hypot, mpfr_hypot, p.ys, p.xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// Infinity wins over NaN, as C has it; exact results, ties, overflow and
// the subnormals.
TEST(HypotFunction, SpecialValuesAndHardCases)
{
    // 0x1.6a09e667f3bccp1023 paired with itself gives a hypotenuse just under 2^1024 that must
    // round to the largest double and not to infinity.
    const double values[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 0x1p-1074, 0x1.8p-1073, 1.0, 3.0, -4.0,
                             0x1.fffffffffffffp1023, 0x1.6a09e667f3bccp1023};
    std::vector<double> ys, xs;
    // Taking all 12 by 12 pairs tries both orders of each two values, and each value with itself.
    for (double y : values)
        for (double x : values) {
            ys.push_back(y);
            xs.push_back(x);
        }
    for (const auto& c : hard_cases::hypot) {
        ys.push_back(c.y);
        xs.push_back(c.x);
    }
    const oracle::Report r = oracle::check(elementary::hypot, mpfr_hypot, ys, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// The exact comparison on its own, for every pair that reaches it.
TEST(HypotFunction, ExactPathIsCorrectlyRounded)
{
    const auto p = oracle::drawPairs(oracle::randomCount() / 20, 52, sampling::hypot());
    std::vector<double> ys, xs;
    for (std::size_t i = 0; i < p.xs.size(); ++i) {
        const double big = std::fmax(std::fabs(p.xs[i]), std::fabs(p.ys[i]));
        const double small = std::fmin(std::fabs(p.xs[i]), std::fabs(p.ys[i]));
        // A zero, an infinity or a ratio below 2^-60 is settled before the exact path, so such
        // pairs are left out here.
        if (std::isfinite(big) && small > 0 && small >= big * 0x1p-60) {
            xs.push_back(big);
            ys.push_back(small);
        }
    }
    // The larger argument goes first. MPFR gets the pair in the same order, which does not matter
    // to it as the hypotenuse is symmetric.
    const oracle::Report r = oracle::check(elementary::detail::hypotExact, mpfr_hypot, xs, ys);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

} // namespace

namespace {

TEST(HypotFunction, FastPathStaysWithinItsErrorBound)
{
    oracle::Arguments a(53);
    double worst = 0;
    for (std::size_t i = 0; i < oracle::randomCount() / 10; ++i) {
        // y is drawn as a fraction of x, so the test controls the ratio down to 2^-60; two
        // independent draws over this range would mostly lie too far apart to matter.
        const double x = a.magnitude(-1000, 1000), y = x * a.magnitude(-60, 0);
        const auto f = elementary::detail::hypotFast(x, y);
        // The scale k goes in separately, so the pair is compared without being rounded to a
        // double.
        worst = std::fmax(worst, oracle::relativeError(mpfr_hypot, x, y, f.v, f.k));
    }
    EXPECT_LT(worst, elementary::detail::hypotFastBound);
    RecordProperty("worst", std::to_string(std::log2(worst)));
}

// In its whole range, with the smaller argument down to 2^-70 of the larger
// and equal to it.
TEST(HypotFunction, QuickTryStaysWithinItsErrorBound)
{
    oracle::Arguments a(54);
    double worst = 0;
    for (std::size_t i = 0; i < oracle::randomCount() / 10; ++i) {
        // One pair in sixteen has equal arguments, which random fractions would hardly ever give.
        const double x = a.magnitude(-380, 500), y = i % 16 == 0 ? x : x * a.magnitude(-70, 0);
        const double ax = std::fmax(std::fabs(x), std::fabs(y)), ay = std::fmin(std::fabs(x), std::fabs(y));
        // These are the limits within which the quick try is used. Squares then lie between 2^-900
        // and 2^1000, so neither they nor their sum overflow or become subnormal.
        if (ay < 0x1p-450 || ax > 0x1p500)
            continue;
        worst = std::fmax(worst, oracle::relativeError(mpfr_hypot, x, y, elementary::detail::hypotQuick(ax, ay)));
    }
    EXPECT_LT(worst, elementary::detail::hypotQuickBound);
    RecordProperty("worstQuick", std::to_string(std::log2(worst)));
}

} // namespace
