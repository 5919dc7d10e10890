// hypot: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double hypotFastBound = 0x1p-100;
// sqrt(x^2 + y^2) / 2^k as hi + lo, for finite x, y with 0 < |y| <= |x|,
// |y| >= 2^-60 |x|.
struct ScaledHypot {
    DoubleDouble v;
    int k;
};
ScaledHypot hypotFast(double x, double y);
// The quick try without scaling, for 2^-450 <= y <= x <= 2^500: hi + lo
// within hypotQuickBound of sqrt(x^2 + y^2), relative.
constexpr double hypotQuickBound = 0x1p-98;
DoubleDouble hypotQuick(double x, double y);
// The same by exact comparisons of squares: every such x, y.
double hypotExact(double x, double y);

} // namespace elementary::detail
