// atan and atan2: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double atanFastBound = 0x1p-67;
// For 2^-27 <= |x| < 2^60.
DoubleDouble atanFast(double x);
// The quick tries, for 2^-27 <= |x| < 2^60 and for x, y with magnitudes
// between 2^-400 and 2^400: within atanQuickBound, relative.
constexpr double atanQuickBound = 0x1p-66;
DoubleDouble atanQuick(double x);
DoubleDouble atan2Quick(double y, double x);
// For finite nonzero x and y whose exponents differ by at most 900.
DoubleDouble atan2Fast(double y, double x);
// For finite nonzero x and y.
double atan2Accurate(double y, double x);

} // namespace elementary::detail
