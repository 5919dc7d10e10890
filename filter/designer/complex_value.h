// The designer's complex number and the polynomial operations built on it.
// Every operation rounds as written: the branch of cxSqrt decides the order
// of band-transformed poles, and the order of the terms in polyAt fixes the
// rounding of the gains.
#pragma once

#include <cstdint>
#include <span>

struct ComplexValue {
    double re;
    double im;
};

ComplexValue makeComplex(double re, double im);
ComplexValue cxAdd(ComplexValue a, ComplexValue b);
ComplexValue cxSub(ComplexValue a, ComplexValue b);
ComplexValue cxMul(ComplexValue a, ComplexValue b);
// No scaling and no test for a zero divisor: IEEE infinities and NaNs result.
ComplexValue cxDiv(ComplexValue a, ComplexValue b);
ComplexValue cxConj(ComplexValue z);
// (cos t, sin t)
ComplexValue unitPhasor(double t);
ComplexValue cxExp(ComplexValue z);
// sqrt(x) for x >= 0; 0 for negative x and NaN.
double sqrtOrZero(double x);
// The principal root (re >= 0); an imaginary part of -0 counts as not negative.
ComplexValue cxSqrt(ComplexValue z);
// hypot of the parts.
double cxMagnitude(ComplexValue z);

// Coefficient arrays hold ascending powers: element k multiplies z^k.

// Horner's rule from c[degree] down; (0, 0) for a negative degree. The
// array must hold degree + 1 elements.
ComplexValue polyAt(std::span<const ComplexValue> c, int32_t degree, ComplexValue z);
// top(z) / bottom(z)
ComplexValue ratioAt(std::span<const ComplexValue> top, int32_t topDegree,
                     std::span<const ComplexValue> bottom, int32_t bottomDegree, ComplexValue z);

// Fills c[0 .. roots.size()] with the monic polynomial having these roots.
// Fails, with a message on the standard error stream, when c is too short or
// a coefficient has an imaginary part beyond 1e-10 (the roots are not closed
// under conjugation); only the first such coefficient is reported.
bool polyFromRoots(std::span<const ComplexValue> roots, std::span<ComplexValue> c);
// c *= (z - w) in place over c[0 .. count]; c must hold count + 1 elements.
void multiplyByRoot(ComplexValue w, int32_t count, std::span<ComplexValue> c);
