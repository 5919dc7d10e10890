/*
 * Holds the library's log and log10 to the correctly rounded values that MPFR gives, bit for bit,
 * and measures the error of their internal stages. Arguments come from seeded mixtures or fixed
 * lists and go through oracle::check, whose report supplies the failure text. The accurate paths
 * go through the same check directly, while the quick and fast paths return approximations whose
 * worst relative error must stay under the bounds the library declares. Seeds are fixed, so
 * running again repeats the same arguments.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/logarithm.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

// Edges of the domain: both zeros, the infinities, NaN, negative arguments, the two sides of the
// subnormal limit, the largest double, and 1 with its two neighbours, around which the logarithm
// changes sign.
const std::vector<double> specialValues = {
    0.0, -0.0, INFINITY, -INFINITY, NAN, -1.0, -0x1p-1074, 0x1p-1074, 0x1p-1073, 0x0.fffffffffffffp-1022,
    0x1p-1022, 0x1.fffffffffffffp1023, 1.0, 0x1.0000000000001p0, 0x1.fffffffffffffp-1, 2.0, 0.5, 10.0, 0.1};

TEST(LogFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 11, sampling::log());
    const oracle::Report r = oracle::check(elementary::log, mpfr_log, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Log10Function, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 12, sampling::log10());
    const oracle::Report r = oracle::check(elementary::log10, mpfr_log10, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(LogFunction, SpecialValuesAndHardCases)
{
    auto xs = specialValues;
    xs.insert(xs.end(), hard_cases::log.begin(), hard_cases::log.end());
    const oracle::Report r = oracle::check(elementary::log, mpfr_log, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Log10Function, SpecialValuesExactPowersAndHardCases)
{
    auto xs = specialValues;
    // Outside 0 to 22 the power itself is rounded, so the oracle takes the logarithm of the double
    // actually passed instead of assuming n.
    for (int n = -30; n <= 30; ++n)
        xs.push_back(std::pow(10.0, n)); // log10(10^n) = n exactly for n = 0..22
    xs.insert(xs.end(), hard_cases::log10.begin(), hard_cases::log10.end());
    const oracle::Report r = oracle::check(elementary::log10, mpfr_log10, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(LogFunction, AccuratePathsAreCorrectlyRounded)
{
    const auto xs = oracle::draw(oracle::randomCount() / 50, 13, sampling::log());
    // The draw can yield 0, and 1 + magnitude(-60, -5) rounds to exactly 1 for the smallest
    // addends, so both are filtered out before the accurate paths are called directly.
    std::vector<double> positive;
    for (double x : xs)
        if (x > 0 && std::isfinite(x) && x != 1.0)
            positive.push_back(x);
    EXPECT_EQ(oracle::check(elementary::detail::logAccurate, mpfr_log, positive).misrounded, 0u);
    EXPECT_EQ(oracle::check(elementary::detail::log10Accurate, mpfr_log10, positive).misrounded, 0u);
}

TEST(LogFunction, FastPathStaysWithinItsErrorBound)
{
    const auto xs = oracle::draw(oracle::randomCount() / 10, 14, sampling::log());
    double worstLog = 0, worstLog10 = 0, worstQuick = 0, worstQuick10 = 0, worstFar = 0, worstFar10 = 0, worstFarAbsolute = 0;
    for (double x : xs) {
        // At 1 the exact logarithm is zero and relativeError would divide by it. The negated
        // condition drops NaN as well.
        if (!(x > 0 && std::isfinite(x)) || x == 1.0)
            continue;
        const double quick = oracle::relativeError(mpfr_log, x, elementary::detail::logQuick(x));
        const double quick10 = oracle::relativeError(mpfr_log10, x, elementary::detail::log10Quick(x));
        worstQuick = std::fmax(worstQuick, quick);
        worstQuick10 = std::fmax(worstQuick10, quick10);
        // Beyond the significands' own range the result is at least 0.34: the tighter bound.
        if (!(x >= 0.70703125 && x < 1.4140625)) {
            worstFar = std::fmax(worstFar, quick);
            worstFar10 = std::fmax(worstFar10, quick10);
            // Relative error times |log x| gives the absolute error; std::log is accurate enough
            // for a mere factor.
            worstFarAbsolute = std::fmax(worstFarAbsolute, quick * std::fabs(std::log(x)));
        }
        worstLog = std::fmax(worstLog, oracle::relativeError(mpfr_log, x, elementary::detail::logFast(x)));
        worstLog10 = std::fmax(worstLog10, oracle::relativeError(mpfr_log10, x, elementary::detail::log10Fast(x)));
    }
    EXPECT_LT(worstLog, elementary::detail::logFastBound);
    // log10 is allowed twice the relative error of log, here and in the quick and far bounds
    // below.
    EXPECT_LT(worstLog10, 2 * elementary::detail::logFastBound);
    EXPECT_LT(worstQuick, elementary::detail::logQuickBound);
    EXPECT_LT(worstQuick10, 2 * elementary::detail::logQuickBound);
    EXPECT_LT(worstFar, elementary::detail::logQuickFarBound);
    EXPECT_LT(worstFar10, 2 * elementary::detail::logQuickFarBound);
    EXPECT_LT(worstFarAbsolute, elementary::detail::logQuickFarAbsolute);
    // Recorded as binary exponents: a worst error of 2^-70 would appear as about -70.
    RecordProperty("worstLog", std::to_string(std::log2(worstLog)));
    RecordProperty("worstLog10", std::to_string(std::log2(worstLog10)));
    RecordProperty("worstQuick", std::to_string(std::log2(worstQuick)));
    RecordProperty("worstQuick10", std::to_string(std::log2(worstQuick10)));
    RecordProperty("worstFar", std::to_string(std::log2(worstFar)));
    RecordProperty("worstFar10", std::to_string(std::log2(worstFar10)));
    RecordProperty("worstFarAbsolute", std::to_string(std::log2(worstFarAbsolute)));
}

} // namespace
