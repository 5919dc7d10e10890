// sin, cos and tan: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

// For finite x with |x| >= 2^-27: hi + lo within the bounds.
constexpr double sinCosFastBound = 0x1p-67, tanFastBound = 0x1p-66;
// The quick first tries, within sinCosQuickBound.
constexpr double sinCosQuickBound = 0x1p-61;
DoubleDouble sinQuick(double x);
DoubleDouble cosQuick(double x);
DoubleDouble sinFast(double x);
DoubleDouble cosFast(double x);
DoubleDouble tanFast(double x);
double sinAccurate(double x);
double cosAccurate(double x);
double tanAccurate(double x);

} // namespace elementary::detail
