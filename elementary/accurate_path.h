// The series of the accurate paths, in multi-precision fixed point. Each is
// good to well below 2^-240 absolute, far beyond the 2^-120 relative that
// the hardest doubles to round need.
#pragma once

#include "elementary/multi_precision.h"

namespace elementary::accurate {

Fixed piOver2();
Fixed pi();
Fixed ln2();
Fixed ln10();
Fixed inverseLn10();

// exp(r) for |r| <= 0.36.
Fixed exp(const Fixed& r);
// log(m) for m in [0.7, 1.42].
Fixed log(const Fixed& m);
// sin(r) and cos(r) for |r| <= 0.8.
struct SinCos {
    Fixed sin, cos;
};
SinCos sinCos(const Fixed& r);
// atan(y / x) for 0 < y <= x < 2, both with their leading bits within 64
// of each other; theta0 is a double within 2^-40 of the result.
Fixed atan(const Fixed& y, const Fixed& x, double theta0);

// Absolute error bound of the above, in units of 2^-256 for results below 2;
// 2^16 units is 2^-240.
constexpr uint32_t errorUnits = 1u << 16;

} // namespace elementary::accurate
