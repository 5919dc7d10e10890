/*
 * Holds exp and exp10 to MPFR's correctly rounded results, first through the public functions and
 * then through the internal stages they are built from. The public tests draw random arguments or
 * join special values with the hard cases, and fail on a single misrounding. The accurate paths
 * are called directly because ordinary arguments seldom reach them. The quick tries and their
 * kernel are measured for relative error instead, since the rounding test depends on that bound.
 * Each random test has a fixed seed, so a failure can be repeated.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/exponential.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

// Shared by both functions. For exp the neighbours 709.782712893384 and 709.7827128933841 lie on
// either side of overflow, and -745.1332191019411 and -745.1332191019412 on either side of
// underflow to zero. 2^-53 and -2^-54 put exp just above the midpoints next to 1.
const std::vector<double> specialValues = {
    0.0, -0.0, INFINITY, -INFINITY, NAN, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1.fffffffffffffp1023,
    -0x1.fffffffffffffp1023, 1.0, -1.0, 0x1p-53, -0x1p-54, 709.782712893384, 709.7827128933841,
    -708.3964185322641, -745.1332191019411, -745.1332191019412, -744.4400719213812};

TEST(ExpFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 1, sampling::exp());
    const oracle::Report r = oracle::check(elementary::exp, mpfr_exp, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Exp10Function, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 2, sampling::exp10());
    const oracle::Report r = oracle::check(elementary::exp10, mpfr_exp10, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(ExpFunction, SpecialValuesAndHardCases)
{
    auto xs = specialValues;
    xs.insert(xs.end(), hard_cases::exp.begin(), hard_cases::exp.end());
    const oracle::Report r = oracle::check(elementary::exp, mpfr_exp, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Exp10Function, SpecialValuesExactPowersAndHardCases)
{
    auto xs = specialValues;
    // The range runs past both ends: 10^309 overflows and 10^-324 rounds to zero.
    for (int n = -330; n <= 310; ++n)
        xs.push_back(n); // 10^23 is a tie between two doubles
    // The first two are neighbours on either side of exp10's overflow; the others lie near the
    // logarithms of the smallest subnormal, 2^-1074, and the smallest normal, 2^-1022.
    xs.insert(xs.end(), {308.25471555991675, 308.2547155599168, -323.3062153431158, -307.6526555685888});
    xs.insert(xs.end(), hard_cases::exp10.begin(), hard_cases::exp10.end());
    const oracle::Report r = oracle::check(elementary::exp10, mpfr_exp10, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// The accurate paths on their own, over the whole range they serve.
TEST(ExpFunction, AccuratePathsAreCorrectlyRounded)
{
    // The uniform range stops short of overflow and of underflow to zero.
    const auto xs = oracle::draw(oracle::randomCount() / 50, 3,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-745.1, 709.7); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-60, 9); }}});
    EXPECT_EQ(oracle::check(elementary::detail::expAccurate, mpfr_exp, xs).misrounded, 0u);
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(x * 0.43);
    EXPECT_EQ(oracle::check(elementary::detail::exp10Accurate, mpfr_exp10, ys).misrounded, 0u);
}

// The rounding test is sound only while the quick tries stay within the
// bound it assumes.
TEST(ExpFunction, QuickTriesStayWithinTheirErrorBound)
{
    const auto xs = oracle::draw(oracle::randomCount() / 10, 4,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-708, 708.9); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-60, 2); }}});
    double worst = 0, worst10 = 0;
    for (double x : xs) {
        const auto q = elementary::detail::expQuick(x);
        // The pair and its scale go to the oracle unrounded; rounding to a double first would add
        // an error of up to 2^-53 and hide the one measured.
        worst = std::fmax(worst, oracle::relativeError(mpfr_exp, x, q.v, q.k));
        const auto q10 = elementary::detail::exp10Quick(x * 0.43);
        worst10 = std::fmax(worst10, oracle::relativeError(mpfr_exp10, x * 0.43, q10.v, q10.k));
    }
    EXPECT_LT(worst, elementary::detail::expOfReducedBound);
    EXPECT_LT(worst10, elementary::detail::expOfReducedBound);
    // The logarithm to base 2 gives the worst error in bits, so the margin left under the bound
    // can be read from the test report.
    RecordProperty("worst", std::to_string(std::log2(worst)));
    RecordProperty("worst10", std::to_string(std::log2(worst10)));
}

// The kernel on its own at the ends of its range, |r| near ln2/512 and
// every table entry, where the bound is tightest.
TEST(ExpFunction, KernelStaysWithinItsErrorBoundAtTheEnds)
{
    double worst = 0;
    oracle::Arguments a(5);
    for (int k = -512; k < 512; ++k)
        for (int i = 0; i < 64; ++i) {
            // 0x1.62e42fefa39efp-10 is ln2/512, half the step ln2/256 used for x below. Taking
            // 0.99 to 1 times that, with either sign, puts x almost halfway between two multiples
            // of the step, where the reduced argument is largest.
            const double r = (a.coin() ? 1 : -1) * a.uniform(0.99, 1.0) * 0x1.62e42fefa39efp-10;
            const double x = k * 0x1.62e42fefa39efp-9 + r;
            // The kernel is fed from the real reduction, so the error measured covers both
            // together.
            const auto red = elementary::detail::expReduction(x);
            const auto q = elementary::detail::expOfReduced(red.k, red.r, red.r1, red.r2);
            worst = std::fmax(worst, oracle::relativeError(mpfr_exp, x, q.v, q.k));
        }
    EXPECT_LT(worst, elementary::detail::expOfReducedBound);
    RecordProperty("worst", std::to_string(std::log2(worst)));
}

} // namespace
