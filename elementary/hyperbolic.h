// sinh and cosh: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"
#include "elementary/exponential.h"

namespace elementary::detail {

// The quick tries for 2^-26 <= |x| < 709 (cosh) and 1/4 <= |x| < 709
// (sinh): v 2^k within hyperbolicQuickBound cosh x of the result, and
// cosh x, less than that relative, as magnitude 2^k.
struct ScaledHyperbolic {
    DoubleDouble v;
    int k;
    double magnitude;
};
// The analysis gives 2^-68.99 and the tests measure 2^-70.5: the bound lies
// well above both.
constexpr double hyperbolicQuickBound = 0x1p-68;
ScaledHyperbolic coshQuick(double x);
ScaledHyperbolic sinhQuick(double x);
// sinh x below 1/4 as hi + lo, within sinhSmallBound.
constexpr double sinhSmallBound = 0x1p-65;
DoubleDouble sinhSmall(double x);
// For 2^-26 <= |x| < 711.
double sinhAccurate(double x);
double coshAccurate(double x);

} // namespace elementary::detail
