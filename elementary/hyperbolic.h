// sinh and cosh: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double sinhFastBound = 0x1p-65, coshFastBound = 0x1p-66;
// hi + lo and the power of two that scales it, for 2^-26 <= |x| <= 709.
struct ScaledResult {
    DoubleDouble v;
    int k;
};
ScaledResult sinhFast(double x);
ScaledResult coshFast(double x);
// For 2^-26 <= |x| < 711.
double sinhAccurate(double x);
double coshAccurate(double x);

} // namespace elementary::detail
