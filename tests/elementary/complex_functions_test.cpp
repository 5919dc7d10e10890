// The complex functions against MPFR's real functions on the textbook
// formulas carried with 300 bits: each part within a few ulps of its own
// magnitude or of |z|'s scale, and C's values on the axes.
#include "elementary/complex_functions.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/elementary/mpfr_oracle.h"

namespace {

using elementary::Complex;

struct Exact {
    double re, im;
};

// With 300 bits: u(x) v(y) for the real functions of the formula.
double product(oracle::Unary u, double x, oracle::Unary v, double y, int sign = 1)
{
    mpfr_t a, b, c;
    // The list of variables is variadic and ends at a null pointer; the cast makes sure a pointer
    // is passed and not an integer zero.
    mpfr_inits2(300, a, b, c, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    u(c, a, MPFR_RNDN);
    // Once u(x) is in c, x is no longer needed and a is reused for v(y). Swapping these two calls
    // would overwrite x before u reads it.
    v(a, b, MPFR_RNDN);
    mpfr_mul(c, c, a, MPFR_RNDN);
    // Negating after the conversion is exact, since rounding to nearest is symmetric in sign.
    const double r = sign * mpfr_get_d(c, MPFR_RNDN);
    mpfr_clears(a, b, c, static_cast<mpfr_ptr>(nullptr));
    return r;
}

double logOfHypot(double x, double y)
{
    mpfr_t a, b, r;
    mpfr_inits2(300, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    // Hypotenuse and logarithm both keep 300 bits and the one rounding to double comes last. A
    // hypotenuse rounded to double near 1 would lose the digits that the logarithm consists of.
    mpfr_hypot(r, a, b, MPFR_RNDN);
    mpfr_log(r, r, MPFR_RNDN);
    const double v = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return v;
}

void expectNear(double got, double want, double scale, const char* what, Complex z)
{
    // 4e-16 is about 1.8 times 2^-52. The scale is the caller's choice: with |f(z)| a part much
    // smaller than the other may be off by more of its own ulps.
    EXPECT_LE(std::fabs(got - want), 4e-16 * scale) << what << "(" << z.real() << ", " << z.imag() << ")";
}

TEST(ComplexFunctions, AgreeWithTheFormulasOnRandomArguments)
{
    oracle::Arguments a(61);
    for (int i = 0; i < 20000; ++i) {
        const Complex z(a.uniform(-20, 20), a.uniform(-20, 20));
        const double x = z.real(), y = z.imag();
        const Complex e = elementary::exp(z), s = elementary::sin(z), c = elementary::cos(z);
        const double ex = product(mpfr_exp, x, mpfr_cos, y), ey = product(mpfr_exp, x, mpfr_sin, y);
        expectNear(e.real(), ex, std::hypot(ex, ey), "exp", z);
        expectNear(e.imag(), ey, std::hypot(ex, ey), "exp", z);
        const double sx = product(mpfr_sin, x, mpfr_cosh, y), sy = product(mpfr_cos, x, mpfr_sinh, y);
        expectNear(s.real(), sx, std::hypot(sx, sy), "sin", z);
        expectNear(s.imag(), sy, std::hypot(sx, sy), "sin", z);
        const double cx = product(mpfr_cos, x, mpfr_cosh, y), cy = product(mpfr_sin, x, mpfr_sinh, y, -1);
        expectNear(c.real(), cx, std::hypot(cx, cy), "cos", z);
        expectNear(c.imag(), cy, std::hypot(cx, cy), "cos", z);
        const Complex l = elementary::log(z);
        // The imaginary part is held to the correctly rounded atan2, with no tolerance.
        EXPECT_EQ(l.imag(), oracle::rounded(mpfr_atan2, y, x));
        const double logMagnitude = std::log(std::hypot(x, y)) == 0 ? 0 : logOfHypot(x, y);
        expectNear(l.real(), logMagnitude, std::fabs(logMagnitude), "log", z);
        const Complex r = elementary::sqrt(z);
        // The root is checked by squaring it back. Squaring doubles its relative error and the
        // products here round as well, hence the factor 4 on |z|.
        expectNear(r.real() * r.real() - r.imag() * r.imag(), x, 4 * std::hypot(x, y), "sqrt", z);
        expectNear(2 * r.real() * r.imag(), y, 4 * std::hypot(x, y), "sqrt", z);
        // Of the two roots the one with non-negative real part is required.
        EXPECT_GE(r.real(), 0.0);
        EXPECT_EQ(elementary::abs(z), oracle::rounded(mpfr_hypot, x, y));
    }
}

// Near |z| = 1 the real part of log keeps its own digits.
TEST(ComplexFunctions, LogNearTheUnitCircleKeepsItsDigits)
{
    // 0.6 and 0.8 give modulus 1, so here |z| is about 1 + 8e-13 and its logarithm about 8e-13.
    // Rounding |z| to double first would leave roughly four correct digits.
    const Complex z(0.6, 0.8 + 1e-12);
    const double want = logOfHypot(z.real(), z.imag());
    EXPECT_NEAR(elementary::log(z).real(), want, 4e-16 * std::fabs(want));
}

TEST(ComplexFunctions, ValuesOnTheAxesAndAtTheEnds)
{
    // cosh(1000) overflows, and sin(0) * infinity would be NaN; the real part must still be 0.
    EXPECT_EQ(elementary::sin(Complex(0.0, 1000.0)), Complex(0.0, INFINITY));
    EXPECT_TRUE(std::signbit(elementary::cos(Complex(0.0, 1.0)).imag()));
    // The sign of the zero imaginary part tells which side of the cut along the negative axis z is
    // on, and so the sign of the root.
    EXPECT_EQ(elementary::sqrt(Complex(-4.0, 0.0)), Complex(0.0, 2.0));
    EXPECT_EQ(elementary::sqrt(Complex(-4.0, -0.0)), Complex(0.0, -2.0));
    // |z| is about 1.41e308 and still finite, but |z| + x is past the largest double, so the usual
    // half-sum formula has to be scaled.
    EXPECT_NEAR(elementary::sqrt(Complex(1e308, 1e308)).real(), 1.0986841134678100e154, 1e139);
    // e^709.9 alone overflows, while the cosine near pi/2 is about 6e-17 and brings the product
    // back to about 1e292.
    EXPECT_TRUE(std::isfinite(elementary::exp(Complex(709.9, 1.5707963267948966)).real()));
    // Squaring the parts would overflow here and underflow to zero in the next check; the
    // logarithm itself is moderate in both.
    EXPECT_NEAR(elementary::log(Complex(1e308, 1e308)).real(), std::log(1e308) + 0.5 * std::log(2.0), 1e-13);
    EXPECT_NEAR(elementary::log(Complex(1e-310, 1e-310)).real(), std::log(1e-310) + 0.5 * std::log(2.0), 1e-12);
    EXPECT_EQ(elementary::log10(Complex(-100.0, 0.0)).real(), 2.0);
}

} // namespace
