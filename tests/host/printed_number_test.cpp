#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "host/printed_number.h"

namespace {

std::string printedBy(int (*print)(std::FILE*, const char*, double), const char* format, double value, int& count)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&text, &size);
    count = print(file, format, value);
    std::fclose(file);
    std::string result(text, size);
    std::free(text);
    return result;
}

// printf, with a NaN's sign bit cleared: glibc would print it.
int byTheRunTime(std::FILE* file, const char* format, double value)
{
    return std::fprintf(file, format, std::isnan(value) ? std::fabs(value) : value);
}

// A NaN of either sign as glibc prints one without its sign, through every
// flag, width and conversion, and other numbers exactly as printf prints
// them.
TEST(PrintNumber, WritesNaNsWithoutTheirSignAndTheRestAsPrintf)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {nan, -nan, std::copysign(nan, -1.0), 1.5, -0.0, -INFINITY, 1e300};
    const char* formats[] = {"%g",      "%14.10f", "%-8e|",      "%+G",     "% f",      "%08.3f", "x=%lg %%",
                             "%%%5.1E%%", "%3g",   "Gain  = %.10e\n", "%#-12.0F;", "no number", "%+ 6g"};
    for (const char* format : formats)
        for (const double value : values) {
            int ours = 0, theirs = 0;
            EXPECT_EQ(printedBy(printNumber, format, value, ours), printedBy(byTheRunTime, format, value, theirs))
                << format << " of " << value << (std::signbit(value) ? " (sign set)" : "");
            EXPECT_EQ(ours, theirs) << format;
        }
}

} // namespace
