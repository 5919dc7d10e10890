// cosh x = (e^x + e^-x)/2 and sinh x = (e^x - e^-x)/2 (x >= 0) from one
// reduction x = k ln2/256 + r: e^x = v1 2^m1 from expOfReduced(k, r) and
// e^-x = v2 2^m2 from expOfReduced(-k, -r), so that the result is
// 2^(m1 - 1) (v1 +- 2^(m2 - m1) v2). Below 1/4, where the difference
// cancels, sinh x = x + x^3 P(x^2).
#include "elementary/hyperbolic.h"

#include <cmath>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"

namespace elementary {

namespace detail {

namespace {

// v1 +- S v2 for x = |x| >= 0 (sign = -1 for sinh), scaled by 2^(m1 - 1).
// The heads' sum is a fast two-sum (v1 >= S v2). v1 and v2 are within
// 2^-69.98 of themselves (expOfReduced), so the sum within 2^-69.98 (v1 +
// S v2); the lows' two sums (below 2^-17.9) add 2^-72 and 2^-71: 2^-69.18
// of v1 + S v2 in all, which is cosh x scaled; with the rounding test's own
// 2^-72, 2^-68.99. S = 2^(m2 - m1) no smaller than 2^-100 adds 2^-99 where
// e^-2x is smaller still.
ScaledHyperbolic combined(double x, double sign)
{
    const Reduced a = expReduction(x);
    const ScaledDoubleDouble e1 = expOfReduced(a.k, a.r, a.r1, a.r2);
    const ScaledDoubleDouble e2 = expOfReduced(-a.k, -a.r, -a.r1, -a.r2);
    const int d = e2.k - e1.k;
    const double s = powerOfTwo(d > -100 ? d : -100);
    const DoubleDouble h = fastTwoSum(e1.v.hi, sign * s * e2.v.hi);
    return {{h.hi, h.lo + (e1.v.lo + sign * s * e2.v.lo)}, e1.k - 1, e1.v.hi + s * e2.v.hi};
}

} // namespace

ScaledHyperbolic coshQuick(double x) { return combined(std::fabs(x), 1.0); }

ScaledHyperbolic sinhQuick(double x)
{
    const ScaledHyperbolic v = combined(std::fabs(x), -1.0);
    return x < 0 ? ScaledHyperbolic{{-v.v.hi, -v.v.lo}, v.k, v.magnitude} : v;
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

namespace {

[[gnu::noinline]] double sinhRest(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0x1p-26)
        return x;
    if (!(ax < 711.0))
        return x != x ? x + x : x * 0x1p1023;
    double r;
    if (ax < 0.25 && roundsSurely(detail::sinhSmall(x), detail::sinhSmallBound, r))
        return r;
    return detail::sinhAccurate(x);
}

[[gnu::noinline]] double coshRest(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0x1p-26)
        return 1.0;
    if (!(ax < 711.0))
        return ax != ax ? x + x : __builtin_inf();
    return detail::coshAccurate(x);
}

} // namespace

// Below 2^-26 sinh x rounds to x and cosh x to 1 (x^2/6 and x^2/2 stay below
// half an ulp); from 711 on both overflow. The quick tries' bound is relative
// to cosh x, so for sinh the test takes it as absolute: the two heads' sum,
// scaled, is cosh x.
[[gnu::flatten]] double sinh(double x)
{
    const double ax = std::fabs(x);
    if (ax >= 0.25 && ax < 709.0) {
        const detail::ScaledHyperbolic s = detail::sinhQuick(x);
        double r;
        if (roundsSurelyWithin(s.v, detail::hyperbolicQuickBound * s.magnitude, r))
            return r * powerOfTwo(s.k);
    }
    return sinhRest(x);
}

[[gnu::flatten]] double cosh(double x)
{
    const double ax = std::fabs(x);
    if (ax >= 0x1p-26 && ax < 709.0) {
        const detail::ScaledHyperbolic s = detail::coshQuick(x);
        double r;
        if (roundsSurelyWithin(s.v, detail::hyperbolicQuickBound * s.magnitude, r))
            return r * powerOfTwo(s.k);
    }
    return coshRest(x);
}

} // namespace elementary
