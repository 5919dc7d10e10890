// Correctly rounded elementary functions: each returns the double nearest
// to the exact value (round to nearest, ties to even), with the special
// values of C's <math.h>, computed from IEEE additions, multiplications,
// divisions and square roots alone, so that every platform gives the same
// bits. pow is here only as 10^y, which is what it is used for.
#pragma once

namespace elementary {

double exp(double x);
double exp10(double x); // 10^x
double log(double x);
double log10(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double atan(double x);
double atan2(double y, double x);
double sinh(double x);
double cosh(double x);
double hypot(double x, double y);

} // namespace elementary
