// cosh x = (e^|x| + e^-|x|)/2 and sinh x = (e^|x| - e^-|x|)/2 from the
// exponential's kernel, e^|x| = v 2^k: 2^(k-1) (v +- 2^-2k / v). Near 0,
// where the difference cancels, sinh x = x + x^3 P(x^2).
#include "elementary/hyperbolic.h"

#include <cmath>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/exponential.h"
#include "elementary/rounding_test.h"

namespace elementary {

namespace detail {

namespace {

// v 2^k = e^ax: returns 2^-2k / v, or 0 below 2^-1000.
DoubleDouble reciprocalScaled(ScaledDoubleDouble e)
{
    if (e.k > 500)
        return {0.0, 0.0};
    const DoubleDouble r = div({1.0, 0.0}, e.v);
    const double f = powerOfTwo(-2 * e.k);
    return {r.hi * f, r.lo * f};
}

// sinh x for |x| < 1/4: x + x^3 (1/6 + x^2 (1/120 + ...)) to x^17 (the rest
// below 2^-87 x). The series after 1/6 is below 2^-10.9 and within 2^-52 of
// itself; times x^2 < 2^-4 that is 2^-66.9 of x.
DoubleDouble sinhSmall(double x)
{
    const DoubleDouble x2 = twoProduct(x, x);
    const double s = x2.hi;
    const double rest = s * (1.0 / 120 + s * (1.0 / 5040 + s * (1.0 / 362880 + s * (1.0 / 39916800 +
                        s * (1.0 / 6227020800.0 + s * (1.0 / 1307674368000.0 + s * (1.0 / 355687428096000.0)))))));
    const DoubleDouble sixth = {0x1.5555555555555p-3, 0x1.5555555555555p-57};
    const DoubleDouble p = fastTwoSum(sixth.hi, sixth.lo + rest);
    const DoubleDouble x3 = mul(x2, x);
    const DoubleDouble t = mul(x3, p);
    return add({x, 0.0}, t);
}

} // namespace

ScaledResult sinhFast(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0.25)
        return {sinhSmall(x), 0};
    const ScaledDoubleDouble e = expFast(ax);
    const DoubleDouble r = reciprocalScaled(e);
    DoubleDouble v = add(e.v, {-r.hi, -r.lo});
    if (x < 0)
        v = {-v.hi, -v.lo};
    return {v, e.k - 1};
}

ScaledResult coshFast(double x)
{
    const ScaledDoubleDouble e = expFast(std::fabs(x));
    return {add(e.v, reciprocalScaled(e)), e.k - 1};
}

namespace {

// e^ax = E 2^k in fixed point, and 2^(k-1) (E +- 2^-2k / E).
double hyperbolicAccurate(double x, bool sinh)
{
    const double ax = std::fabs(x);
    const double k = nearestInteger(ax * 0x1.71547652b82fep+0);
    const Fixed e = accurate::exp(subtract(fixedFromDouble(ax), multiply(accurate::ln2(), static_cast<uint32_t>(k))));
    const ScaledFixed inverse = divide(fixedFromInteger(1), e);
    const int shift = 2 * static_cast<int>(k) - inverse.scale;
    const Fixed small = shift < 280 ? shiftedRight(inverse.value, shift) : Fixed{};
    const Fixed v = sinh ? subtract(e, small) : add(e, small);
    const double r = roundToDouble(v, static_cast<int>(k) - 1, accurate::errorUnits).value;
    return sinh && x < 0 ? -r : r;
}

} // namespace

double sinhAccurate(double x) { return hyperbolicAccurate(x, true); }
double coshAccurate(double x) { return hyperbolicAccurate(x, false); }

} // namespace detail

// Below 2^-26 sinh x rounds to x and cosh x to 1 (x^2/6 and x^2/2 stay below
// half an ulp); from 711 on both overflow.
double sinh(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0x1p-26)
        return x;
    if (!(ax < 711.0))
        return x != x ? x + x : x * 0x1p1023;
    if (ax <= 709.0) {
        const detail::ScaledResult s = detail::sinhFast(x);
        double r;
        if (roundsSurely(s.v, 0x1.1p-65, r))
            return r * powerOfTwo(s.k);
    }
    return detail::sinhAccurate(x);
}

double cosh(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0x1p-26)
        return 1.0;
    if (!(ax < 711.0))
        return ax != ax ? x + x : __builtin_inf();
    if (ax <= 709.0) {
        const detail::ScaledResult s = detail::coshFast(x);
        double r;
        if (roundsSurely(s.v, 0x1.1p-66, r))
            return r * powerOfTwo(s.k);
    }
    return detail::coshAccurate(x);
}

} // namespace elementary
