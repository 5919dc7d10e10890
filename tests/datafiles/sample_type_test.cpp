/*
 * Checks the sample type codes with their widths, and the conversion of a double to a 64-bit
 * integer.
 */
#include "datafiles/sample_type.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(SampleType, CodesWidthsAndComplexTypes)
{
    const struct {
        int32_t code;
        int32_t width, valueWidth;
        bool complex;
    } cases[] = {
        {Char, 1, 1, false},    {Int16, 2, 2, false},     {Int32, 4, 4, false},     {Float32, 4, 4, false},
        {Float64, 8, 8, false}, {Complex32, 8, 4, true},  {Complex64, 16, 8, true}, {Uint16, 2, 2, false},
        {Uint32, 4, 4, false},  {Uchar, 1, 1, false},
    };
    for (const auto& c : cases) {
        // Has to hold before the cast below, which is meaningful only for a valid code. For
        // complex types the width is twice the valueWidth, such as 8 against 4.
        ASSERT_TRUE(isSampleType(c.code));
        const auto type = static_cast<SampleType>(c.code);
        EXPECT_EQ(sampleWidth(type), c.width) << c.code;
        EXPECT_EQ(valueWidth(type), c.valueWidth) << c.code;
        EXPECT_EQ(isComplexSampleType(type), c.complex) << c.code;
    }
    for (int32_t code : {-1, 10, INT32_MIN, INT32_MAX})
        EXPECT_FALSE(isSampleType(code)) << code;
}

TEST(SampleType, WrappingIntegerTruncatesOrGivesZero)
{
    // The largest accepted value is 2^63 - 1024, the last double below 2^63. -2^63 gives 0
    // although an int64_t can hold it.
    const struct {
        double x;
        int64_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {9223372036854774784.0, 9223372036854774784},
        {-9223372036854774784.0, -9223372036854774784},
        {9223372036854775808.0, 0},
        {-9223372036854775808.0, 0},
        {1e300, 0},
        {INFINITY, 0},
        {-INFINITY, 0},
        {NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrappingInteger(c.x), c.expected) << c.x;
}
