/*
 * Checks sin, cos and tan against MPFR with one parameterised suite that runs once for each row of
 * a function table. A row holds the public function, its MPFR counterpart and the internal paths
 * behind it, so each test body is written once and picks its target through GetParam(). The public
 * functions and the accurate path must show no misrounded result, while the fast and quick paths
 * return double-doubles and are held to error bounds. Sample sizes scale with
 * oracle::randomCount().
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/trigonometric.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

// Signed zeros, infinities, NaN, the smallest subnormal and normal numbers and the largest
// doubles. The steps at 2^-26 and 2^19 appear as the power itself and the double just below it;
// the 0x1.921fb54442d18 entries are the doubles nearest pi/2, pi and 2 pi.
const std::vector<double> specialValues = {
    0.0, -0.0, INFINITY, -INFINITY, NAN, 0x1p-1074, -0x1p-1074, 0x1p-1022, 0x1p-26, 0x1.fffffffffffffp-27,
    0x1p-27, 0x1.fffffffffffffp1023, -0x1.fffffffffffffp1023, 0x1p19, 0x1.fffffffffffffp18,
    0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d18p+2, 1e22, 0x1p1023};

struct Function {
    const char* name;
    double (*ours)(double);
    oracle::Unary mpfr;
    double (*accurate)(double);
    elementary::DoubleDouble (*fast)(double);
    double bound;
    elementary::DoubleDouble (*quick)(double);
    // The quick error may reach quickBound + quickAbsolute / |result|, taken relative to the
    // result. A quickAbsolute of 0 also marks the row as tan in the quick test, so a sin or cos
    // row needs a nonzero one.
    double quickBound, quickAbsolute;
    const std::vector<double>* hard;
};

const Function functions[] = {
    {"sin", elementary::sin, mpfr_sin, elementary::detail::sinAccurate, elementary::detail::sinFast,
     elementary::detail::sinCosFastBound, elementary::detail::sinQuick, elementary::detail::sinCosQuickBound, elementary::detail::sinCosQuickAbsolute,
     &hard_cases::sin},
    {"cos", elementary::cos, mpfr_cos, elementary::detail::cosAccurate, elementary::detail::cosFast,
     elementary::detail::sinCosFastBound, elementary::detail::cosQuick, elementary::detail::sinCosQuickBound, elementary::detail::sinCosQuickAbsolute,
     &hard_cases::cos},
    {"tan", elementary::tan, mpfr_tan, elementary::detail::tanAccurate, elementary::detail::tanFast,
     elementary::detail::tanFastBound, elementary::detail::tanQuick, elementary::detail::tanQuickBound, 0.0,
     &hard_cases::tan},
};

class TrigonometricFunction : public testing::TestWithParam<Function> {};

TEST_P(TrigonometricFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 21, sampling::trigonometric());
    const oracle::Report r = oracle::check(GetParam().ours, GetParam().mpfr, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST_P(TrigonometricFunction, SpecialValuesAndHardCases)
{
    // A copy, because the shared list is const and each row appends its own hard cases.
    auto xs = specialValues;
    xs.insert(xs.end(), GetParam().hard->begin(), GetParam().hard->end());
    for (int k = -64; k <= 64; ++k) // the doubles nearest the first multiples of pi/2, and beside them
        for (double x : {std::nextafter(k * 0x1.921fb54442d18p+0, 0.0), k * 0x1.921fb54442d18p+0,
                         std::nextafter(k * 0x1.921fb54442d18p+0, INFINITY)})
            xs.push_back(x);
    const oracle::Report r = oracle::check(GetParam().ours, GetParam().mpfr, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// For |x| >= 2^-27, where the fast path is used.
std::vector<double> pathArguments(std::size_t count, uint64_t seed)
{
    std::vector<double> xs;
    // The filter runs after the draw, so count is the number requested, not the size returned.
    // 2^-27 itself is kept.
    for (double x : oracle::draw(count, seed, sampling::trigonometric()))
        if (std::isfinite(x) && std::fabs(x) >= 0x1p-27)
            xs.push_back(x);
    return xs;
}

TEST_P(TrigonometricFunction, AccuratePathIsCorrectlyRounded)
{
    const oracle::Report r = oracle::check(GetParam().accurate, GetParam().mpfr, pathArguments(oracle::randomCount() / 50, 22));
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST_P(TrigonometricFunction, FastPathStaysWithinItsErrorBound)
{
    double worst = 0;
    for (double x : pathArguments(oracle::randomCount() / 10, 23))
        worst = std::fmax(worst, oracle::relativeError(GetParam().mpfr, x, GetParam().fast(x)));
    EXPECT_LT(worst, GetParam().bound);
    // Recorded as a power of two: a worst error of 2^-70 would read -70.000000.
    RecordProperty("worst", std::to_string(std::log2(worst)));
}

// The quick tries below 2^16, where they are used: within their bound
// relative to the result and, for sin and cos, their absolute one (the
// reduction's), reached only near the zeros; tan only where sin x and cos x
// are at least 2^-20. Their own arguments besides the usual ones: beside
// the table's points k pi/256 and halfway between them, and near multiples
// of pi/2 up to the limit.
TEST_P(TrigonometricFunction, QuickTryStaysWithinItsErrorBound)
{
    const bool tangent = GetParam().quickAbsolute == 0;
    std::vector<double> xs;
    for (double x : pathArguments(oracle::randomCount() / 10, 24))
        if (std::fabs(x) < 0x1p16)
            xs.push_back(x);
    // 0x1.921fb54442d18p-7 is (pi/2) / 2^7 = pi/256, the table's spacing. With p-8 it is pi/512,
    // whose odd multiples are the halfway points.
    const auto more = oracle::draw(oracle::randomCount() / 10, 25,
                                   {{1, [](oracle::Arguments& a) { return a.nearMultipleOf(0x1.921fb54442d18p-7, 0x1p16); }},
                                    {1, [](oracle::Arguments& a) { return a.nearMultipleOf(0x1.921fb54442d18p-8, 0x1p16); }},
                                    {1, [](oracle::Arguments& a) { return a.nearMultipleOfHalfPi(17); }},
                                    {1, [](oracle::Arguments& a) { return a.uniform(-0x1p16, 0x1p16); }}});
    // Filtered again because the uniform draw, for one, can land below 2^-27.
    for (double x : more)
        if (std::fabs(x) >= 0x1p-27 && std::fabs(x) < 0x1p16)
            xs.push_back(x);
    double worst = 0, worstNearZeros = 0;
    for (double x : xs) {
        // Drops tan's zeros and poles: at the double nearest pi/2, cos x is about 6e-17, far below
        // 2^-20 (about 9.5e-7).
        if (tangent && !(std::fabs(std::sin(x)) >= 0x1p-20 && std::fabs(std::cos(x)) >= 0x1p-20))
            continue;
        const elementary::DoubleDouble v = GetParam().quick(x);
        const double e = oracle::relativeError(GetParam().mpfr, x, v);
        // Takes off the absolute allowance as a relative error, which grows as the result shrinks:
        // at |v.hi| = 2^-10 it is 1024 quickAbsolute. For tan it is 0 and e counts in full.
        worst = std::fmax(worst, e - GetParam().quickAbsolute / std::fabs(v.hi));
        // Where the result is this small the absolute error is the reduction's alone.
        if (std::fabs(v.hi) < 0x1p-30)
            worstNearZeros = std::fmax(worstNearZeros, e * std::fabs(v.hi));
    }
    EXPECT_LT(worst, GetParam().quickBound);
    RecordProperty("worstQuick", std::to_string(std::log2(worst)));
    // tan is left out because |tan x| >= |sin x| >= 2^-20 after the filter above, so nothing gets
    // under 2^-30 and worstNearZeros stays 0.
    if (!tangent) {
        EXPECT_GT(worstNearZeros, 0.0); // the arguments reach the zeros
        EXPECT_LT(worstNearZeros, GetParam().quickAbsolute);
        RecordProperty("worstNearZeros", std::to_string(std::log2(worstNearZeros)));
    }
}

// The row's name becomes the test's suffix, as in
// Each/TrigonometricFunction.SpecialValuesAndHardCases/sin, so names must be unique and valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(Each, TrigonometricFunction, testing::ValuesIn(functions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
