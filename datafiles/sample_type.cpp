#include "datafiles/sample_type.h"

#include <cmath>

int64_t wrappingInteger(double x)
{
    // 2^63 is exact as a double; NaN fails the comparison too.
    constexpr double limit = 9223372036854775808.0;
    if (!(std::fabs(x) < limit))
        return 0;
    return static_cast<int64_t>(x);
}

float nearestFloat(double x)
{
    // Halfway between the largest single and 2^128: from there on, rounding
    // gives an infinity (the tie goes to the even neighbour, 2^128).
    constexpr double overflow = 0x1.ffffffp127;
    if (x >= overflow)
        return HUGE_VALF;
    if (x <= -overflow)
        return -HUGE_VALF;
    return static_cast<float>(x);
}

