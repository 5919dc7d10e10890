// The fast paths' rounding test: hi + lo approximates y with
// |hi + lo - y| <= bound |y|. When both ends of that interval round to the
// same double, so does y. The bounds passed here carry a margin over the
// proven ones, which also covers the rounding of lo +- bound |hi|.
#pragma once

#include <cmath>

#include "elementary/double_double.h"

namespace elementary {

// The same with an absolute bound: |hi + lo - y| <= e.
inline bool roundsSurelyWithin(DoubleDouble v, double e, double& result)
{
    const double up = v.hi + (v.lo + e);
    const double down = v.hi + (v.lo - e);
    if (up != down)
        return false;
    result = up;
    return true;
}

inline bool roundsSurely(DoubleDouble v, double bound, double& result)
{
    return roundsSurelyWithin(v, bound * std::fabs(v.hi), result);
}

// The integer nearest x (ties to even), for |x| < 2^51, from IEEE additions alone.
inline double nearestInteger(double x)
{
    constexpr double shifter = 0x1.8p52;
    return (x + shifter) - shifter;
}

// 2^e for -1022 <= e <= 1023.
inline double powerOfTwo(int e)
{
    return __builtin_bit_cast(double, static_cast<unsigned long long>(1023 + e) << 52);
}

} // namespace elementary
