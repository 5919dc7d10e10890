#include <cmath>

#include <gtest/gtest.h>

#include "elementary/elementary.h"
#include "elementary/trigonometric.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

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
    elementary::DoubleDouble (*quick)(double); // null where there is no quick try
    const std::vector<double>* hard;
};

const Function functions[] = {
    {"sin", elementary::sin, mpfr_sin, elementary::detail::sinAccurate, elementary::detail::sinFast,
     elementary::detail::sinCosFastBound, elementary::detail::sinQuick, &hard_cases::sin},
    {"cos", elementary::cos, mpfr_cos, elementary::detail::cosAccurate, elementary::detail::cosFast,
     elementary::detail::sinCosFastBound, elementary::detail::cosQuick, &hard_cases::cos},
    {"tan", elementary::tan, mpfr_tan, elementary::detail::tanAccurate, elementary::detail::tanFast,
     elementary::detail::tanFastBound, nullptr, &hard_cases::tan},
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
    double worst = 0, worstQuick = 0;
    for (double x : pathArguments(oracle::randomCount() / 10, 23)) {
        worst = std::fmax(worst, oracle::relativeError(GetParam().mpfr, x, GetParam().fast(x)));
        if (GetParam().quick != nullptr)
            worstQuick = std::fmax(worstQuick, oracle::relativeError(GetParam().mpfr, x, GetParam().quick(x)));
    }
    EXPECT_LT(worst, GetParam().bound);
    EXPECT_LT(worstQuick, elementary::detail::sinCosQuickBound);
    RecordProperty("worst", std::to_string(std::log2(worst)));
    if (GetParam().quick != nullptr)
        RecordProperty("worstQuick", std::to_string(std::log2(worstQuick)));
}

INSTANTIATE_TEST_SUITE_P(Each, TrigonometricFunction, testing::ValuesIn(functions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
