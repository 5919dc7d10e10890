// log and log10: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double logFastBound = 0x1p-67, logQuickBound = 0x1p-59;
// The quick first try, within logQuickBound (log10: twice that).
DoubleDouble logQuick(double x);
DoubleDouble log10Quick(double x);
// For finite x > 0: log x and log10 x as hi + lo within the bound.
DoubleDouble logFast(double x);
DoubleDouble log10Fast(double x);
double logAccurate(double x);
double log10Accurate(double x);

} // namespace elementary::detail
