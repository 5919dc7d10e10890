#include "elementary/accurate_path.h"

#include "elementary/tables.h"

namespace elementary::accurate {

Fixed piOver2() { return fixedFromLimbs(tables::piOver2Limbs); }
Fixed pi() { return fixedFromLimbs(tables::piLimbs); }
Fixed ln2() { return fixedFromLimbs(tables::ln2Limbs); }
Fixed ln10() { return fixedFromLimbs(tables::ln10Limbs); }
Fixed inverseLn10() { return fixedFromLimbs(tables::inverseLn10Limbs); }

// exp r = 1 + r (1 + r/2 (1 + r/3 (...))): 0.36^50 / 50! < 2^-288. Each
// step truncates by at most 2 units.
Fixed exp(const Fixed& r)
{
    const Fixed one = fixedFromInteger(1);
    Fixed sum = one;
    for (uint32_t n = 50; n >= 1; --n)
        sum = add(one, divide(multiply(r, sum), n));
    return sum;
}

// log m = 2 atanh s, s = (m - 1)/(m + 1), |s| <= 0.172:
// 2 s (1 + s^2/3 + s^4/5 + ...), s^110 < 2^-280.
Fixed log(const Fixed& m)
{
    const Fixed one = fixedFromInteger(1);
    const Fixed numerator = subtract(m, one);
    if (isZero(numerator))
        return Fixed{};
    const ScaledFixed q = divide(numerator, add(m, one));
    const Fixed s = shiftedRight(q.value, -q.scale);
    const Fixed s2 = multiply(s, s);
    Fixed sum = divide(one, 2 * 55 + 1);
    for (int n = 54; n >= 0; --n)
        sum = add(divide(one, static_cast<uint32_t>(2 * n + 1)), multiply(s2, sum));
    return multiply(shiftedLeft(s, 1), sum);
}

// sin r = r (1 - r^2/(2 3) (1 - r^2/(4 5) (...))), cos r = 1 - r^2/(1 2) (1 - ...):
// 0.8^58 / 58! < 2^-280.
SinCos sinCos(const Fixed& r)
{
    const Fixed one = fixedFromInteger(1);
    const Fixed r2 = multiply(r, r);
    Fixed s = one, c = one;
    for (uint32_t k = 29; k >= 1; --k) {
        s = subtract(one, divide(multiply(r2, s), (2 * k) * (2 * k + 1)));
        c = subtract(one, divide(multiply(r2, c), (2 * k - 1) * (2 * k)));
    }
    return {multiply(r, s), c};
}

// With t0 = tan theta0, atan(y/x) = theta0 + atan d,
// d = (y cos theta0 - x sin theta0) / (x cos theta0 + y sin theta0), |d| < 2^-39:
// atan d = d - d^3/3 + d^5/5 - d^7/7, the rest below 2^-350.
Fixed atan(const Fixed& y, const Fixed& x, double theta0)
{
    const Fixed t = fixedFromDouble(theta0);
    const SinCos sc = sinCos(t);
    const Fixed numerator = subtract(multiply(y, sc.cos), multiply(x, sc.sin));
    if (isZero(numerator))
        return t;
    const ScaledFixed q = divide(numerator, add(multiply(x, sc.cos), multiply(y, sc.sin)));
    const Fixed d = shiftedRight(q.value, -q.scale);
    const Fixed d2 = multiply(d, d);
    const Fixed one = fixedFromInteger(1);
    Fixed sum = negated(divide(one, 7));
    sum = add(divide(one, 5), multiply(d2, sum));
    sum = subtract(divide(one, 3), multiply(d2, sum));
    sum = subtract(one, multiply(d2, sum));
    return add(t, multiply(d, sum));
}

} // namespace elementary::accurate
