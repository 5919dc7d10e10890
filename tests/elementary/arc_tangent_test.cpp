/*
 * Checks elementary::atan and atan2 against MPFR. The public functions must give the correctly
 * rounded double for random arguments, special values and listed hard cases, with no misrounding
 * allowed. Internal stages are also called directly: the accurate one must round correctly by
 * itself, while the fast and quick ones only have to keep their worst relative error below the
 * declared bounds.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "elementary/arc_tangent.h"
#include "elementary/elementary.h"
#include "tests/elementary/hard_cases.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

TEST(AtanFunction, IsCorrectlyRoundedOnRandomArguments)
{
    const auto xs = oracle::draw(oracle::randomCount(), 31, sampling::atan());
    const oracle::Report r = oracle::check(elementary::atan, mpfr_atan, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Atan2Function, IsCorrectlyRoundedOnRandomArguments)
{
    const auto p = oracle::drawPairs(oracle::randomCount(), 32, sampling::atan2());
    const oracle::Report r = oracle::check(elementary::atan2, mpfr_atan2, p.ys, p.xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(AtanFunction, SpecialValuesAndHardCases)
{
    // 0x1p-27 and 0x1p60, each with the double just below it, mark the ends of the range in which
    // atanQuick is tested below. 0x1p-1074 is the smallest subnormal.
    std::vector<double> xs = {0.0, -0.0, INFINITY, -INFINITY, NAN, 0x1p-1074, -0x1p-1022, 0x1p-27, 0x1.fffffffffffffp-28,
                              1.0, -1.0, 0x1p60, 0x1.fffffffffffffp59, 0x1.fffffffffffffp1023};
    xs.insert(xs.end(), hard_cases::atan.begin(), hard_cases::atan.end());
    const oracle::Report r = oracle::check(elementary::atan, mpfr_atan, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

// C's table of atan2 at zeros and infinities, each sign of each; quotients
// at the subnormal ties, where atan2 lies just below y/x.
TEST(Atan2Function, SpecialValuesAndHardCases)
{
    const double values[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 1.0, -1.0, 0x1p-1074, 0x1.fffffffffffffp1023};
    std::vector<double> ys, xs;
    for (double y : values)
        for (double x : values) {
            ys.push_back(y);
            xs.push_back(x);
        }
    // 0x3p-1000 / 0x1p75 is 1.5 * 2^-1074, halfway between two subnormals. The tie alone would
    // round to even, 2^-1073, but atan2 is slightly less than the quotient and must give 2^-1074.
    // In the last two pairs the quotient overflows and underflows.
    const std::pair<double, double> more[] = {{0x3p-1000, 0x1p75}, {0x3p-1000, -0x1p75}, {0x1p-1022, 0x1p52},
                                               {0x1.8p-1022, 0x1p53}, {0x1p1023, 0x1p-1074}, {0x1p-1074, 0x1.fffffffffffffp1023}};
    for (const auto& [y, x] : more) {
        ys.push_back(y);
        xs.push_back(x);
    }
    for (const auto& c : hard_cases::atan2) {
        ys.push_back(c.y);
        xs.push_back(c.x);
    }
    const oracle::Report r = oracle::check(elementary::atan2, mpfr_atan2, ys, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(Atan2Function, AccuratePathIsCorrectlyRounded)
{
    const auto p = oracle::drawPairs(oracle::randomCount() / 50, 33, sampling::atan2());
    std::vector<double> ys, xs;
    // Zeros, infinities and NaN are left out here; the special values test covers them through
    // atan2 itself.
    for (std::size_t i = 0; i < p.xs.size(); ++i)
        if (std::isfinite(p.xs[i]) && std::isfinite(p.ys[i]) && p.xs[i] != 0 && p.ys[i] != 0) {
            ys.push_back(p.ys[i]);
            xs.push_back(p.xs[i]);
        }
    const oracle::Report r = oracle::check(elementary::detail::atan2Accurate, mpfr_atan2, ys, xs);
    EXPECT_EQ(r.misrounded, 0u) << r.examples;
}

TEST(AtanFunction, FastPathsStayWithinTheirErrorBound)
{
    double worstAtan = 0, worstAtan2 = 0;
    oracle::Arguments a(34);
    for (std::size_t i = 0; i < oracle::randomCount() / 10; ++i) {
        const double x = a.magnitude(-27, 59);
        worstAtan = std::fmax(worstAtan, oracle::relativeError(mpfr_atan, x, elementary::detail::atanFast(x)));
        // z is y times a random factor, so that factor alone sets the quotient, whatever y is.
        const double y = a.magnitude(-100, 100), z = y * a.magnitude(-400, 400);
        worstAtan2 = std::fmax(worstAtan2, oracle::relativeError(mpfr_atan2, y, z, elementary::detail::atan2Fast(y, z)));
    }
    EXPECT_LT(worstAtan, elementary::detail::atanFastBound);
    // atan2Fast is allowed twice the bound of atanFast, whereas the quick tries below share one
    // bound.
    EXPECT_LT(worstAtan2, 2 * elementary::detail::atanFastBound);
    // Recorded as a power of two, because to_string prints six decimals and a tiny error would
    // show as 0.000000.
    RecordProperty("worstAtan", std::to_string(std::log2(worstAtan)));
    RecordProperty("worstAtan2", std::to_string(std::log2(worstAtan2)));
}

// The quick tries in their ranges: besides random magnitudes, arguments by
// the table's points j/256 and halfway between them, and their
// reciprocals, in every quadrant.
TEST(AtanFunction, QuickTriesStayWithinTheirErrorBound)
{
    double worstAtan = 0, worstAtan2 = 0;
    oracle::Arguments a(35);
    for (std::size_t i = 0; i < oracle::randomCount() / 10; ++i) {
        double x = a.magnitude(-27, 59);
        if (i % 2 == 0) {
            // floor gives j = 0 .. 512, so j / 512 is a table point for even j and a midpoint for
            // odd j. The last factor moves it slightly off.
            x = std::floor(a.uniform(0, 513)) / 512 * (1 + a.magnitude(-60, -12));
            // For j = 0 this gives zero or infinity. The range check below drops both, and the
            // check on p and q drops the z = y * x made from them.
            x = (a.coin() ? 1 : -1) * (a.coin() ? x : 1 / x);
        }
        if (std::fabs(x) >= 0x1p-27 && std::fabs(x) < 0x1p60)
            worstAtan = std::fmax(worstAtan, oracle::relativeError(mpfr_atan, x, elementary::detail::atanQuick(x)));
        const double y = a.magnitude(-300, 300), z = i % 2 == 0 ? y * x : y * a.magnitude(-100, 100);
        // Swapping the two and changing one sign tries the quotient, its reciprocal and the other
        // quadrants.
        for (const auto& [p, q] : {std::pair{y, z}, std::pair{z, y}, std::pair{-y, z}, std::pair{z, -y}})
            if (std::fabs(p) >= 0x1p-400 && std::fabs(p) <= 0x1p400 && std::fabs(q) >= 0x1p-400 && std::fabs(q) <= 0x1p400)
                worstAtan2 = std::fmax(worstAtan2, oracle::relativeError(mpfr_atan2, p, q, elementary::detail::atan2Quick(p, q)));
    }
    EXPECT_LT(worstAtan, elementary::detail::atanQuickBound);
    EXPECT_LT(worstAtan2, elementary::detail::atanQuickBound);
    RecordProperty("worstAtan", std::to_string(std::log2(worstAtan)));
    RecordProperty("worstAtan2", std::to_string(std::log2(worstAtan2)));
}

} // namespace
