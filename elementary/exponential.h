// exp and exp10: the double-double kernel that sinh and cosh share, and the
// paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

// v 2^k with v within 2^-67 relative of the exact value, 0.99 < v < 2.01.
struct ScaledDoubleDouble {
    DoubleDouble v;
    int k;
};
constexpr double expFastBound = 0x1p-67;
// For |x| <= 746 (exp) and |x| <= 324 (exp10).
ScaledDoubleDouble expFast(double x);
ScaledDoubleDouble exp10Fast(double x);
// The quick first try, within expQuickBound (exp10: twice that).
constexpr double expQuickBound = 0x1p-59;
ScaledDoubleDouble expQuick(double x);
ScaledDoubleDouble exp10Quick(double x);
// The accurate paths, for every finite x in those ranges.
double expAccurate(double x);
double exp10Accurate(double x);

} // namespace elementary::detail
