// sin, cos and tan: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

// For finite x with |x| >= 2^-27: hi + lo within the bounds.
constexpr double sinCosFastBound = 0x1p-67, tanFastBound = 0x1p-66;
// The quick first tries, for |x| < 2^16: within sinCosQuickBound of the
// result, relative, and sinCosQuickAbsolute (the reduction's) absolute.
constexpr double sinCosQuickBound = 0x1p-63, sinCosQuickAbsolute = 0x1p-89;
DoubleDouble sinQuick(double x);
DoubleDouble cosQuick(double x);
// tan x the same way where |sin x| and |cos x| are at least 2^-20: within
// tanQuickBound, relative.
constexpr double tanQuickBound = 0x1p-61;
DoubleDouble tanQuick(double x);
DoubleDouble sinFast(double x);
DoubleDouble cosFast(double x);
DoubleDouble tanFast(double x);
double sinAccurate(double x);
double cosAccurate(double x);
double tanAccurate(double x);

} // namespace elementary::detail
