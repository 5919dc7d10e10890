// Reduction of a trigonometric argument: x = (4k + quadrant) pi/2 + r with
// |r| <= pi/4 (a little more for the fast path's Cody-Waite steps).
#pragma once

#include "elementary/double_double.h"
#include "elementary/multi_precision.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary {

// Below this, Cody-Waite's three-piece pi/2 gives r exactly enough.
constexpr double codyWaiteLimit = 0x1p19;

struct ReducedArgument {
    int quadrant;   // 0..3
    DoubleDouble r; // relative error below 2^-85 (Cody-Waite), 2^-100 (Payne-Hanek)
};

// For finite x with |x| < codyWaiteLimit.
// k = nearest(x 2/pi) (|k| < 2^19); x - k C1 is exact (Sterbenz) and so are
// the products k C1, k C2, k C3; each subtraction is carried as an exact
// double-double, and the last piece's product and the sums' lowest parts
// leave an error below k 2^-138 + 2^-106 |r|. Over the doubles below 2^19,
// |r| > 2^-61 (the doubles nearest each multiple of pi/2 show it), so the
// relative error stays below 2^-85.
inline ReducedArgument reduceCodyWaite(double x)
{
    const double* c = tables::piOver2Pieces;
    const double k = nearestInteger(x * tables::twoOverPi.hi);
    const double a = x - k * c[0];
    const DoubleDouble b = twoSum(a, -(k * c[1]));
    const DoubleDouble d = twoSum(b.hi, -(k * c[2]));
    const double lo = (b.lo + d.lo) - k * c[3];
    const DoubleDouble r = fastTwoSum(d.hi, lo);
    return {static_cast<int>(k) & 3, r};
}

struct ReducedFixed {
    int quadrant;
    Fixed r; // |r| <= pi/4, absolute error below 2^-250
};

// For every finite x: Payne-Hanek's product of x's significand and the bits of
// 2/pi that matter, on 32-bit limbs.
ReducedFixed reducePayneHanek(double x);

// Payne-Hanek's result as a double-double.
ReducedArgument reduceLarge(double x);

// The fast path's reduction: Cody-Waite below its limit, else Payne-Hanek.
inline ReducedArgument reduce(double x)
{
    if (x < codyWaiteLimit && x > -codyWaiteLimit)
        return reduceCodyWaite(x);
    return reduceLarge(x);
}

} // namespace elementary
