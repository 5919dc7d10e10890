/*
 * Pins down how doubles become 32-bit and 64-bit integers: by dropping the fraction or rounding to
 * nearest, with out-of-range values held at the type's limits and NaN giving 0.
 */
#include "host/argument_conversion.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

TEST(ArgumentConversion, TruncatesTowardZeroAndSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        int32_t expected;
    } cases[] = {
        {2.9, 2},          {-2.9, -2},         {-0.5, 0},          {1.9, 1},
        {NAN, 0},          {inf, INT32_MAX},   {-inf, INT32_MIN},  {3e9, INT32_MAX},
        {-3e9, INT32_MIN}, {2147483647.9, INT32_MAX}, {-2147483648.9, INT32_MIN},
        {2147483646.5, 2147483646},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateToInt32(c.x), c.expected) << c.x;
}

TEST(ArgumentConversion, NearestTakesHalvesUp)
{
    // Halves go toward plus infinity, not away from zero, hence -2.5 gives -2.
    EXPECT_EQ(nearestInt32(2.5), 3);
    EXPECT_EQ(nearestInt32(-2.5), -2);
    EXPECT_EQ(nearestInt32(2.4999), 2);
    EXPECT_EQ(nearestInt32(NAN), 0);
    EXPECT_EQ(nearestInt32(1e300), INT32_MAX);
    EXPECT_EQ(nearestInt64(5e9 + 0.5), 5000000001LL);
    EXPECT_EQ(nearestInt64(-1e300), INT64_MIN);
    // 9.3e18 lies just above the 64-bit limit of about 9.22e18.
    EXPECT_EQ(truncateToInt64(9.3e18), INT64_MAX);
}
