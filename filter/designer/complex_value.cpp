/*
 * Provides complex arithmetic on plain pairs of doubles and, on top of it, polynomials stored by
 * ascending power. polyFromRoots builds a polynomial by calling multiplyByRoot once per root, and
 * ratioAt evaluates two such polynomials with polyAt and divides them. The functions share no
 * state.
 */
#include "filter/designer/complex_value.h"

#include <cmath>
#include <cstdio>

#include "elementary/elementary.h"

ComplexValue makeComplex(double re, double im) { return {re, im}; }

ComplexValue cxAdd(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }

ComplexValue cxSub(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }

ComplexValue cxMul(ComplexValue a, ComplexValue b)
{
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Multiplies a by the conjugate of b and divides by |b|^2: 1 / j has d = 1 and gives -j.
ComplexValue cxDiv(ComplexValue a, ComplexValue b)
{
    const double d = b.im * b.im + b.re * b.re;
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

ComplexValue cxConj(ComplexValue z) { return {z.re, -z.im}; }

ComplexValue unitPhasor(double t) { return {elementary::cos(t), elementary::sin(t)}; }

ComplexValue cxExp(ComplexValue z)
{
    const double e = elementary::exp(z.re);
    const ComplexValue p = unitPhasor(z.im);
    return {e * p.re, e * p.im};
}

double sqrtOrZero(double x) { return x >= 0.0 ? std::sqrt(x) : 0.0; }

// Takes both parts from the half-angle formulas, then gives im the sign of z.im. For -3 - 4j, r is
// 5, im is 2 and re is 1, so the root is 1 - 2j.
ComplexValue cxSqrt(ComplexValue z)
{
    const double r = elementary::hypot(z.re, z.im);
    // Rounding can make either argument a tiny negative number.
    double im = sqrtOrZero((r - z.re) * 0.5);
    const double re = sqrtOrZero((z.re + r) * 0.5);
    if (z.im < 0.0)
        im = -im;
    return {re, im};
}

double cxMagnitude(ComplexValue z) { return elementary::hypot(z.re, z.im); }

ComplexValue polyAt(std::span<const ComplexValue> c, int32_t degree, ComplexValue z)
{
    ComplexValue acc{0.0, 0.0};
    // For c = {1, 2, 3} at z = 2, acc goes 3, 8, 17.
    for (int32_t i = degree; i >= 0; --i)
        acc = cxAdd(cxMul(acc, z), c[static_cast<std::size_t>(i)]);
    return acc;
}

ComplexValue ratioAt(std::span<const ComplexValue> top, int32_t topDegree,
                     std::span<const ComplexValue> bottom, int32_t bottomDegree, ComplexValue z)
{
    return cxDiv(polyAt(top, topDegree, z), polyAt(bottom, bottomDegree, z));
}

void multiplyByRoot(ComplexValue w, int32_t count, std::span<ComplexValue> c)
{
    // (z - w) * sum c[i] z^i: every coefficient moves up one power and gains
    // -w times its own value.
    const ComplexValue m = cxSub({0.0, 0.0}, w);
    // Runs downward because each step needs the old c[i - 1]; going upward would read values
    // already multiplied.
    for (int32_t i = count; i >= 1; --i)
        c[static_cast<std::size_t>(i)] =
            cxAdd(cxMul(m, c[static_cast<std::size_t>(i)]), c[static_cast<std::size_t>(i - 1)]);
    c[0] = cxMul(m, c[0]);
}

bool polyFromRoots(std::span<const ComplexValue> roots, std::span<ComplexValue> c)
{
    const auto count = static_cast<int32_t>(roots.size());
    // n roots need n + 1 coefficients, so equal sizes are already too short.
    if (roots.size() >= c.size()) {
        std::fprintf(stderr, "vorkel: %d roots exceed the coefficient table\n", count);
        return false;
    }
    c[0] = {1.0, 0.0};
    // The zeros let each multiplyByRoot run over the full length. Roots 2 and 3 take {1, 0, 0} to
    // {-2, 1, 0} and then {6, -5, 1}.
    for (int32_t i = 1; i <= count; ++i)
        c[static_cast<std::size_t>(i)] = {0.0, 0.0};
    for (const ComplexValue w : roots)
        multiplyByRoot(w, count, c);
    // An absolute tolerance: conjugate pairs leave residues near 1e-16.
    for (int32_t i = 0; i <= count; ++i)
        if (std::fabs(c[static_cast<std::size_t>(i)].im) > 1e-10) {
            std::fprintf(stderr,
                         "vorkel: coeff of z^%d is not real; poles/zeros are not complex conjugates\n", i);
            return false;
        }
    return true;
}
