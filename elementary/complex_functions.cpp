#include "elementary/complex_functions.h"

#include <cmath>

#include "elementary/double_double.h"
#include "elementary/elementary.h"
#include "elementary/tables.h"

namespace elementary {

// e^x (cos y + i sin y); for large x, e^(x/2) twice, so that a finite
// result does not overflow on the way.
Complex exp(Complex z)
{
    const double x = z.real(), y = z.imag();
    const double c = cos(y), s = sin(y);
    if (x > 709.0) {
        const double h = exp(0.5 * x);
        return {c * h * h, s * h * h};
    }
    const double e = exp(x);
    return {e * c, e * s};
}

// log |z| = log(x^2 + y^2)/2. Near |z| = 1, with x^2 + y^2 = s + ds as an
// exact double-double sum, log(s) + ds/s keeps the small result's own
// digits; elsewhere, log of hypot scaled away from overflow and underflow.
static double logMagnitude(double x, double y)
{
    const double h = hypot(x, y);
    if (h > 0.5 && h < 2.0) {
        const DoubleDouble x2 = twoProduct(x, x), y2 = twoProduct(y, y);
        const DoubleDouble s0 = twoSum(x2.hi, y2.hi);
        const DoubleDouble s = fastTwoSum(s0.hi, s0.lo + (x2.lo + y2.lo));
        return 0.5 * (log(s.hi) + s.lo / s.hi);
    }
    if (std::isinf(h) && std::isfinite(x) && std::isfinite(y))
        return log(hypot(x * 0.25, y * 0.25)) + 2.0 * tables::ln2.hi;
    if (h < 0x1p-1000 && h > 0)
        return log(hypot(x * 0x1p600, y * 0x1p600)) - 600.0 * tables::ln2.hi;
    return log(h);
}

Complex log(Complex z) { return {logMagnitude(z.real(), z.imag()), atan2(z.imag(), z.real())}; }

Complex log10(Complex z)
{
    const Complex l = log(z);
    return {l.real() / tables::ln10.hi, l.imag() / tables::ln10.hi};
}

// sin z = sin x cosh y + i cos x sinh y; on the imaginary axis the real
// part stays an exact zero, whatever cosh y is.
Complex sin(Complex z)
{
    const double x = z.real(), y = z.imag();
    if (x == 0)
        return {x, sinh(y)};
    return {sin(x) * cosh(y), cos(x) * sinh(y)};
}

// cos z = cos x cosh y - i sin x sinh y.
Complex cos(Complex z)
{
    const double x = z.real(), y = z.imag();
    if (x == 0)
        return {cosh(y), -(x * (std::signbit(y) ? -1.0 : 1.0))};
    return {cos(x) * cosh(y), -(sin(x) * sinh(y))};
}

// t = sqrt((|x| + |z|)/2), then t + i y/(2t) for x >= 0, or
// |y|/(2t) + i t sign(y) for x < 0; scaled by 4 or 2^-600 near the ends of
// the range so that neither overflows nor loses digits on the way.
Complex sqrt(Complex z)
{
    double x = z.real(), y = z.imag();
    if (std::isinf(y))
        return {__builtin_inf(), y};
    if (std::isinf(x)) {
        if (x > 0)
            return {x, y != y ? y : std::copysign(0.0, y)};
        return {y != y ? y : 0.0, std::copysign(__builtin_inf(), y)};
    }
    if (x != x || y != y)
        return {x + y, x + y};
    if (x == 0 && y == 0)
        return {0.0, y};
    double f = 1.0;
    const double m = std::fmax(std::fabs(x), std::fabs(y));
    if (m > 0x1p1000) {
        x *= 0.25;
        y *= 0.25;
        f = 2.0;
    } else if (m < 0x1p-1000) {
        x *= 0x1p600;
        y *= 0x1p600;
        f = 0x1p-300;
    }
    const double t = std::sqrt((std::fabs(x) + hypot(x, y)) * 0.5);
    if (x >= 0)
        return {t * f, y / (2.0 * t) * f};
    return {std::fabs(y) / (2.0 * t) * f, std::copysign(t, y) * f};
}

double abs(Complex z) { return hypot(z.real(), z.imag()); }

} // namespace elementary
