// Reduction of a trigonometric argument: x = (4k + quadrant) pi/2 + r with
// |r| <= pi/4 (a little more for the fast path's Cody-Waite steps).
#pragma once

#include "elementary/double_double.h"
#include "elementary/multi_precision.h"

namespace elementary {

// Below this, Cody-Waite's three-piece pi/2 gives r exactly enough.
constexpr double codyWaiteLimit = 0x1p19;

struct ReducedArgument {
    int quadrant;   // 0..3
    DoubleDouble r; // relative error below 2^-85 (Cody-Waite), 2^-100 (Payne-Hanek)
};

// For finite x with |x| < codyWaiteLimit.
ReducedArgument reduceCodyWaite(double x);

struct ReducedFixed {
    int quadrant;
    Fixed r; // |r| <= pi/4, absolute error below 2^-250
};

// For every finite x: Payne-Hanek's product of x's significand and the bits of
// 2/pi that matter, on 32-bit limbs.
ReducedFixed reducePayneHanek(double x);

// The fast path's reduction: Cody-Waite below its limit, else Payne-Hanek.
ReducedArgument reduce(double x);

} // namespace elementary
