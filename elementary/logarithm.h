// log and log10: the paths that the tests reach one by one.
#pragma once

#include "elementary/double_double.h"

namespace elementary::detail {

constexpr double logFastBound = 0x1p-67;
// The quick first try, within logQuickBound for x in [0.70703125, 1.4140625)
// and logQuickFarBound beyond (log10: twice those), relative; beyond, where
// |log x| > 0.34, log's also within logQuickFarAbsolute absolute (the
// analysis gives 2^-67.6 with the rounding test's own roundings).
constexpr double logQuickBound = 0x1p-59, logQuickFarBound = 0x1p-64, logQuickFarAbsolute = 0x1p-66;
DoubleDouble logQuick(double x);
DoubleDouble log10Quick(double x);
// For finite x > 0: log x and log10 x as hi + lo within the bound.
DoubleDouble logFast(double x);
DoubleDouble log10Fast(double x);
double logAccurate(double x);
double log10Accurate(double x);

} // namespace elementary::detail
