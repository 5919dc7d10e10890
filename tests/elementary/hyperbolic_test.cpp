/*
 * Checks sinh and cosh against MPFR, from the public functions down to the stages inside them.
 * Random arguments, special values and hard cases go through the public functions and must show no
 * misrounding; the accurate paths are then run alone under the same demand. The quick tries return
 * unrounded pairs, so they are judged by their worst relative error against the bounds that the
 * rounding test uses.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/hyperbolic.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

const std::vector<double> specialValues = {
    0.0, -0.0, INFINITY, -INFINITY, NAN, 0x1p-1074, -0x1p-1022, 0x1p-26, 0x1.fffffffffffffp-27, 0.25,
    0x1.fffffffffffffp-3, 709.0, 710.4758600739439, 710.475860073944, -710.4758600739439, 711.0,
    0x1.fffffffffffffp1023};

TEST(SinhFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 41, sampling::hyperbolic());
    const oracle::Report r = oracle::check(elementary::sinh, mpfr_sinh, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(CoshFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 42, sampling::hyperbolic());
    const oracle::Report r = oracle::check(elementary::cosh, mpfr_cosh, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(SinhFunction, SpecialValuesAndHardCases)
{
    // Each function gets its own copy, because the hard cases of sinh and cosh differ.
    auto sinhs = specialValues, coshs = specialValues;
    sinhs.insert(sinhs.end(), hard_cases::sinh.begin(), hard_cases::sinh.end());
    coshs.insert(coshs.end(), hard_cases::cosh.begin(), hard_cases::cosh.end());
    const oracle::Report s = oracle::check(elementary::sinh, mpfr_sinh, sinhs);
    EXPECT_EQ(s.misrounded, 0u) << s.examples;
    const oracle::Report c = oracle::check(elementary::cosh, mpfr_cosh, coshs);
    EXPECT_EQ(c.misrounded, 0u) << c.examples;
}

TEST(SinhFunction, AccuratePathsAreCorrectlyRounded)
{
    // The uniform draw goes past 710.4758 on purpose of range: the accurate paths must also
    // deliver infinity there. Smaller arguments than the second draw's 2^-26 are settled as
    // special cases.
    const auto xs = oracle::draw(oracle::randomCount() / 50, 43,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-710.9, 710.9); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-26, 9); }}});
    EXPECT_EQ(oracle::check(elementary::detail::sinhAccurate, mpfr_sinh, xs).misrounded, 0u);
    EXPECT_EQ(oracle::check(elementary::detail::coshAccurate, mpfr_cosh, xs).misrounded, 0u);
}

// The quick tries' bound is relative to cosh x: for sinh that is sinh's
// relative error times tanh x.
TEST(SinhFunction, QuickTriesStayWithinTheirErrorBound)
{
    // Of the uniform draws only about one in 2800 falls below 0.25 in magnitude, so sinhSmall gets
    // nearly all its arguments from the second draw.
    const auto xs = oracle::draw(oracle::randomCount() / 10, 44,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-708.9, 708.9); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-26, 3); }}});
    double worstSinh = 0, worstCosh = 0, worstSmall = 0;
    for (double x : xs) {
        const double ax = std::fabs(x);
        const auto c = elementary::detail::coshQuick(x);
        worstCosh = std::fmax(worstCosh, oracle::relativeError(mpfr_cosh, x, c.v, c.k));
        if (ax >= 0.25) {
            const auto s = elementary::detail::sinhQuick(x);
            // The factor turns an error relative to sinh into one relative to cosh. At x = 0.25
            // tanh is about 0.245, so sinh's own relative error may be four times the bound there.
            worstSinh = std::fmax(worstSinh, oracle::relativeError(mpfr_sinh, x, s.v, s.k) * std::tanh(ax));
        } else {
            // Below 0.25 the factor would hide too much, so sinhSmall is held to a bound relative
            // to sinh itself.
            worstSmall = std::fmax(worstSmall, oracle::relativeError(mpfr_sinh, x, elementary::detail::sinhSmall(x)));
        }
    }
    EXPECT_LT(worstSinh, elementary::detail::hyperbolicQuickBound);
    EXPECT_LT(worstCosh, elementary::detail::hyperbolicQuickBound);
    EXPECT_LT(worstSmall, elementary::detail::sinhSmallBound);
    RecordProperty("worstSinh", std::to_string(std::log2(worstSinh)));
    RecordProperty("worstCosh", std::to_string(std::log2(worstCosh)));
    RecordProperty("worstSmall", std::to_string(std::log2(worstSmall)));
}

} // namespace
