#include "spectral/fft_plan.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elementary/elementary.h"

namespace {

std::string factorText(const FftPlan& plan)
{
    std::ostringstream text;
    for (int32_t i = 1; i <= plan.factorCount; ++i)
        text << (i > 1 ? ", " : "") << plan.factors[i];
    return text.str();
}

} // namespace

TEST(FftPlan, FactorsInTheirOrder)
{
    const struct {
        int32_t n;
        std::vector<int32_t> factors;
    } cases[] = {
        {1, {1}},
        {2, {2}},
        {7, {7}},
        {16, {4, 4}},
        {20, {2, 10}},
        {32, {4, 8}},
        {48, {4, 3, 4}},
        {128, {4, 4, 8}},
        {1000, {10, 10, 10}},
        {14, {7, 2}},
        {77, {11, 7}},
        {98, {7, 7, 2}},
        {3072, {4, 3, 4, 8, 8}},
        {4096, {8, 8, 8, 8}},
        {2, {2}},
        {18, {2, 3, 3}},                    // a final 2 with no 8 before it stays
        {49 * 121 * 13, {13, 11, 11, 7, 7}}, // trial division with the root shrinking
        {2147483647, {2147483647}},          // the largest 32-bit prime
    };
    for (const auto& c : cases) {
        FftPlan plan;
        ASSERT_TRUE(planFft(plan, c.n)) << c.n;
        const std::vector<int32_t> found(plan.factors + 1, plan.factors + plan.factorCount + 1);
        EXPECT_EQ(found, c.factors) << "n " << c.n << ": " << factorText(plan);
    }
}

TEST(FftPlan, SpansAndTheFactorTableCapacity)
{
    FftPlan plan;
    ASSERT_TRUE(planFft(plan, 3072));
    EXPECT_EQ(plan.largestFactor, 8);
    const int32_t spans[] = {1, 4, 12, 48, 384};
    const int32_t remaining[] = {3072, 768, 256, 64, 8, 1};
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(plan.spans[i], spans[i - 1]) << "P_" << i;
    for (int32_t i = 0; i <= 5; ++i)
        EXPECT_EQ(plan.remaining[i], remaining[i]) << "R_" << i;

    // 3^19 fills the table exactly; a push past it is refused.
    ASSERT_TRUE(planFft(plan, 1162261467)) << factorText(plan);
    EXPECT_EQ(plan.factorCount, 19);
    EXPECT_FALSE(appendFactor(plan, 3));
    EXPECT_EQ(plan.factorCount, 19);
    EXPECT_EQ(plan.remaining[19], 1);

    EXPECT_FALSE(planFft(plan, 0));
    EXPECT_FALSE(planFft(plan, -8));
}

// Each pass's unit roots: the step of its twiddles, e^(-i 2 pi / (P f)), and
// for a generic radix the first root of its table, e^(-i 2 pi / f).
TEST(FftPlan, UnitRootsOfEveryPass)
{
    FftPlan plan;
    ASSERT_TRUE(planFft(plan, 7 * 3 * 8));
    ASSERT_EQ(factorText(plan), "7, 3, 8");
    const double pi = 4.0 * elementary::atan(1.0);
    EXPECT_EQ(plan.step[1].re, 1.0);
    EXPECT_EQ(plan.step[1].im, 0.0);
    EXPECT_EQ(plan.step[2].re, elementary::cos((pi + pi) / 21));
    EXPECT_EQ(plan.step[2].im, -elementary::sin((pi + pi) / 21));
    EXPECT_EQ(plan.step[3].re, elementary::cos((pi + pi) / 168));
    EXPECT_EQ(plan.step[3].im, -elementary::sin((pi + pi) / 168));
    EXPECT_EQ(plan.root[1].re, elementary::cos((pi + pi) / 7));
    EXPECT_EQ(plan.root[1].im, -elementary::sin((pi + pi) / 7));
    // The dedicated radices read no root table.
    EXPECT_EQ(plan.root[2].re, 1.0);
    EXPECT_EQ(plan.root[3].im, 0.0);
}
