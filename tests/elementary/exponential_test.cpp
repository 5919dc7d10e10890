#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/exponential.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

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
    for (int n = -330; n <= 310; ++n)
        xs.push_back(n); // 10^23 is a tie between two doubles
    xs.insert(xs.end(), {308.25471555991675, 308.2547155599168, -323.3062153431158, -307.6526555685888});
    xs.insert(xs.end(), hard_cases::exp10.begin(), hard_cases::exp10.end());
    const oracle::Report r = oracle::check(elementary::exp10, mpfr_exp10, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// The accurate paths on their own, over the whole range they serve.
TEST(ExpFunction, AccuratePathsAreCorrectlyRounded)
{
    const auto xs = oracle::draw(oracle::randomCount() / 50, 3,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-745.1, 709.7); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-60, 9); }}});
    EXPECT_EQ(oracle::check(elementary::detail::expAccurate, mpfr_exp, xs).misrounded, 0u);
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(x * 0.43);
    EXPECT_EQ(oracle::check(elementary::detail::exp10Accurate, mpfr_exp10, ys).misrounded, 0u);
}

// The rounding test is sound only while the fast path stays within the
// bound it assumes.
TEST(ExpFunction, FastPathStaysWithinItsErrorBound)
{
    const auto xs = oracle::draw(oracle::randomCount() / 10, 4,
                                 {{1, [](oracle::Arguments& a) { return a.uniform(-708, 709); }},
                                  {1, [](oracle::Arguments& a) { return a.magnitude(-60, 2); }}});
    double worstExp = 0, worstExp10 = 0, worstQuick = 0, worstQuick10 = 0;
    for (double x : xs) {
        const auto q = elementary::detail::expQuick(x);
        worstQuick = std::fmax(worstQuick, oracle::relativeError(mpfr_exp, x, q.v, q.k));
        const auto q10 = elementary::detail::exp10Quick(x * 0.43);
        worstQuick10 = std::fmax(worstQuick10, oracle::relativeError(mpfr_exp10, x * 0.43, q10.v, q10.k));
        const auto e = elementary::detail::expFast(x);
        worstExp = std::fmax(worstExp, oracle::relativeError(mpfr_exp, x, e.v, e.k));
        const auto t = elementary::detail::exp10Fast(x * 0.43);
        worstExp10 = std::fmax(worstExp10, oracle::relativeError(mpfr_exp10, x * 0.43, t.v, t.k));
    }
    EXPECT_LT(worstExp, elementary::detail::expFastBound);
    EXPECT_LT(worstExp10, elementary::detail::expFastBound);
    EXPECT_LT(worstQuick, elementary::detail::expQuickBound);
    EXPECT_LT(worstQuick10, 2 * elementary::detail::expQuickBound);
    RecordProperty("worstExp", std::to_string(std::log2(worstExp)));
    RecordProperty("worstExp10", std::to_string(std::log2(worstExp10)));
    RecordProperty("worstQuick", std::to_string(std::log2(worstQuick)));
    RecordProperty("worstQuick10", std::to_string(std::log2(worstQuick10)));
}

} // namespace
