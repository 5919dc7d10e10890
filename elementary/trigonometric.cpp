// sin, cos and tan of x = (4n + quadrant) pi/2 + r: sin and cos of r from a
// table of sin and cos of a = j/256 and short polynomials in t = r - a,
// |t| <= 2^-9:
//   sin(a + t) = S + C t + S (cos t - 1) + C (sin t - t)
//   cos(a + t) = C - S t + C (cos t - 1) - S (sin t - t)
#include "elementary/trigonometric.h"

#include <cmath>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"
#include "elementary/trig_reduction.h"

namespace elementary {

namespace detail {

namespace {

struct SinCosPair {
    DoubleDouble sin, cos;
};

// sin t - t to t^9 and cos t - 1 to t^8 (the rest below 2^-86 and 2^-87),
// t^2 exact: each within 2^-72 of the result. With the table to 2^-106, sin
// and cos of r are within 2^-69 relative (sin r >= r/2 for j >= 1).
SinCosPair sinCosOfReduced(DoubleDouble r)
{
    const bool negative = r.hi < 0;
    const double ar = std::fabs(r.hi), arLo = negative ? -r.lo : r.lo;
    const int j = static_cast<int>(ar * 256.0 + 0.5);
    const tables::SinCos& e = tables::sinCosOf256ths[j];
    const double t = ar - j * 0x1p-8; // exact (Sterbenz, or j = 0)
    const DoubleDouble t2 = twoProduct(t, t);
    const double sinRest = -t * t2.hi * (1.0 / 6 - t2.hi * (1.0 / 120 - t2.hi * (1.0 / 5040 - t2.hi * (1.0 / 362880)))) -
                           0.5 * t2.hi * arLo;
    const double cosRest = t2.hi * t2.hi * (1.0 / 24 - t2.hi * (1.0 / 720 - t2.hi * (1.0 / 40320)));
    // cos t - 1 = -t^2/2 - t tl + cosRest, t the whole t + tl.
    const double cosMinusOneLo = -0.5 * t2.lo - t * arLo + cosRest;
    const double cosMinusOneHi = -0.5 * t2.hi;

    const DoubleDouble ct = twoProduct(e.cos.hi, t);
    const DoubleDouble st = twoProduct(e.sin.hi, t);
    const DoubleDouble sc = twoProduct(e.sin.hi, cosMinusOneHi);
    const DoubleDouble cc = twoProduct(e.cos.hi, cosMinusOneHi);

    const DoubleDouble s1 = fastTwoSum(e.sin.hi, ct.hi);
    // The small terms first, the largest (S (cos t - 1), below 2^-19 S) last.
    const double sLo = (((ct.lo + e.cos.lo * t + e.cos.hi * sinRest + e.sin.hi * cosMinusOneLo + sc.lo) +
                         (e.sin.lo + e.cos.hi * arLo)) + s1.lo) + sc.hi;
    const DoubleDouble c1 = fastTwoSum(e.cos.hi, -st.hi);
    const double cLo = (((-st.lo - e.sin.lo * t - e.sin.hi * sinRest + e.cos.hi * cosMinusOneLo + cc.lo) +
                         (e.cos.lo - e.sin.hi * arLo)) + c1.lo) + cc.hi;
    DoubleDouble s = fastTwoSum(s1.hi, sLo);
    if (negative)
        s = {-s.hi, -s.lo};
    return {s, fastTwoSum(c1.hi, cLo)};
}

DoubleDouble neg(DoubleDouble a) { return {-a.hi, -a.lo}; }

// The quick first try at sin r or cos r: one exact product, S t or C t, the
// rest in doubles. cos t - 1 to t^4 and sin t - t to t^5 leave 2^-63.5 and
// 2^-75; with their roundings, within 2^-62 relative.
DoubleDouble sinOrCosQuick(DoubleDouble r, bool cosine)
{
    const bool negative = r.hi < 0;
    const double ar = std::fabs(r.hi), arLo = negative ? -r.lo : r.lo;
    const int j = static_cast<int>(ar * 256.0 + 0.5);
    const tables::SinCos& e = tables::sinCosOf256ths[j];
    const double t = ar - j * 0x1p-8;
    const double t2 = t * t;
    const double sinRest = -t * t2 * (1.0 / 6 - t2 * (1.0 / 120)) - 0.5 * t2 * arLo;
    const double cosMinusOne = -t2 * (0.5 - t2 * (1.0 / 24)) - t * arLo;
    if (cosine) {
        // C - S t + C (cos t - 1) - S (sin t - t)
        const DoubleDouble st = twoProduct(e.sin.hi, t);
        const DoubleDouble c1 = fastTwoSum(e.cos.hi, -st.hi);
        return {c1.hi, (c1.lo - st.lo + e.cos.lo - e.sin.hi * arLo - e.sin.lo * t) +
                            (e.cos.hi * cosMinusOne - e.sin.hi * sinRest)};
    }
    // S + C t + S (cos t - 1) + C (sin t - t)
    const DoubleDouble ct = twoProduct(e.cos.hi, t);
    const DoubleDouble s1 = fastTwoSum(e.sin.hi, ct.hi);
    const DoubleDouble s = {s1.hi, (s1.lo + ct.lo + e.sin.lo + e.cos.hi * arLo + e.cos.lo * t) +
                                       (e.sin.hi * cosMinusOne + e.cos.hi * sinRest)};
    return negative ? neg(s) : s;
}

// x = (4n + quadrant) pi/2 + R in fixed point: Cody-Waite's steps with a
// 256-bit pi/2 below 2^19, Payne-Hanek above.
ReducedFixed reduceFixed(double x)
{
    if (!(std::fabs(x) < codyWaiteLimit))
        return reducePayneHanek(x);
    const double k = nearestInteger(x * tables::twoOverPi.hi);
    Fixed kPi = multiply(accurate::piOver2(), static_cast<uint32_t>(std::fabs(k)));
    if (k < 0)
        kPi = negated(kPi);
    return {static_cast<int>(k) & 3, subtract(fixedFromDouble(x), kPi)};
}

} // namespace

// sin x for the quadrant shifted by one: cos x = sin(x + pi/2).
DoubleDouble sinOrCosQuick(double x, int shift)
{
    const ReducedArgument a = reduce(x);
    const int q = (a.quadrant + shift) & 3;
    const DoubleDouble v = sinOrCosQuick(a.r, (q & 1) != 0);
    return q >= 2 ? neg(v) : v;
}

DoubleDouble sinQuick(double x) { return sinOrCosQuick(x, 0); }
DoubleDouble cosQuick(double x) { return sinOrCosQuick(x, 1); }

DoubleDouble sinFast(double x)
{
    const ReducedArgument a = reduce(x);
    const SinCosPair p = sinCosOfReduced(a.r);
    switch (a.quadrant) {
    case 0: return p.sin;
    case 1: return p.cos;
    case 2: return neg(p.sin);
    default: return neg(p.cos);
    }
}

DoubleDouble cosFast(double x)
{
    const ReducedArgument a = reduce(x);
    const SinCosPair p = sinCosOfReduced(a.r);
    switch (a.quadrant) {
    case 0: return p.cos;
    case 1: return neg(p.sin);
    case 2: return neg(p.cos);
    default: return p.sin;
    }
}

// tan = sin r / cos r, or -cos r / sin r in the odd quadrants.
DoubleDouble tanFast(double x)
{
    const ReducedArgument a = reduce(x);
    const SinCosPair p = sinCosOfReduced(a.r);
    return (a.quadrant & 1) == 0 ? div(p.sin, p.cos) : neg(div(p.cos, p.sin));
}

double sinAccurate(double x)
{
    const ReducedFixed f = reduceFixed(x);
    const accurate::SinCos sc = accurate::sinCos(f.r);
    const Fixed v[4] = {sc.sin, sc.cos, negated(sc.sin), negated(sc.cos)};
    return roundToDouble(v[f.quadrant], 0, accurate::errorUnits).value;
}

double cosAccurate(double x)
{
    const ReducedFixed f = reduceFixed(x);
    const accurate::SinCos sc = accurate::sinCos(f.r);
    const Fixed v[4] = {sc.cos, negated(sc.sin), negated(sc.cos), sc.sin};
    return roundToDouble(v[f.quadrant], 0, accurate::errorUnits).value;
}

double tanAccurate(double x)
{
    const ReducedFixed f = reduceFixed(x);
    const accurate::SinCos sc = accurate::sinCos(f.r);
    ScaledFixed q = (f.quadrant & 1) == 0 ? divide(sc.sin, sc.cos) : divide(sc.cos, sc.sin);
    if (f.quadrant & 1)
        q.value = negated(q.value);
    return roundToDouble(q.value, q.scale, accurate::errorUnits).value;
}

} // namespace detail

// Below 2^-26, sin x and tan x round to x and cos x to 1: the next term,
// below 2^-54.5 of the result, never reaches half an ulp.
double sin(double x)
{
    if (std::fabs(x) < 0x1p-26)
        return x;
    if (!std::isfinite(x))
        return x - x;
    double r;
    if (roundsSurely(detail::sinQuick(x), 0x1p-61, r) || roundsSurely(detail::sinFast(x), 0x1.1p-67, r))
        return r;
    return detail::sinAccurate(x);
}

double cos(double x)
{
    if (std::fabs(x) < 0x1p-27)
        return 1.0;
    if (!std::isfinite(x))
        return x - x;
    double r;
    if (roundsSurely(detail::cosQuick(x), 0x1p-61, r) || roundsSurely(detail::cosFast(x), 0x1.1p-67, r))
        return r;
    return detail::cosAccurate(x);
}

double tan(double x)
{
    if (std::fabs(x) < 0x1p-27)
        return x;
    if (!std::isfinite(x))
        return x - x;
    double r;
    if (roundsSurely(detail::tanFast(x), 0x1.1p-66, r))
        return r;
    return detail::tanAccurate(x);
}

} // namespace elementary
