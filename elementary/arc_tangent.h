// atan and atan2: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double atanFastBound = 0x1p-67;
// For 2^-27 <= |x| < 2^60.
DoubleDouble atanFast(double x);
// For finite nonzero x and y whose exponents differ by at most 900.
DoubleDouble atan2Fast(double y, double x);
// For finite nonzero x and y.
double atan2Accurate(double y, double x);

} // namespace elementary::detail
