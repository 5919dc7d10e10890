// sin, cos and tan of x = (4n + quadrant) pi/2 + r: sin and cos of r from a
// table of sin and cos of a = j/256 and short polynomials in t = r - a,
// |t| <= 2^-9:
//   sin(a + t) = S + C t + S (cos t - 1) + C (sin t - t)
//   cos(a + t) = C - S t + C (cos t - 1) - S (sin t - t)
#include "elementary/trigonometric.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"
#include "elementary/trig_reduction.h"

namespace elementary {

namespace detail {

namespace {

struct Reduced256 {
    int k;
    double t, tLo;
};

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

// x = k pi/256 + t + tLo for |x| < 2^16: k = nearest(x 256/pi), |k| <
// 2^23, so that k times P1 (30 bits) and P2 (24 bits, on the grid of 2^-60)
// is exact. x - k P1 - k P2 is exact too: both products lie on the grid of
// 2^-60 and so does x from 2^-8 on (below, k = 0), and the difference is
// below 2^-7. Its sum with -k P3 (below 2^-38.65) is a fast two-sum where
// |t| >= 2^-37.6, and its rounding (2^-91.9) and P3's (2^-91.7 times k) leave t +
// tLo within 2^-90.7 of x - k pi/256 there, 2^-89.4 below.
Reduced256 reduce256(double x)
{
    const double* c = tables::piOver256Pieces;
    const double shifted = x * 0x1.45f306dc9c883p+6 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double a = (x - k * c[0]) - k * c[1];
    const double b = k * c[2];
    const double t = a - b;
    return {static_cast<int>(std::bit_cast<uint64_t>(shifted)), t, (a - t) - b};
}

// sin(k pi/256 + t + tLo), |t| <= 2^-7.35, |tLo| <= 2^-61. sin has period
// 512 steps and changes sign over 256; beyond 128 steps, sin(n pi/256 + t)
// = sin((256 - n) pi/256 - t): so i = 0..128 and t' = +-t, and
//   sin(i pi/256 + t') = A cos t' + B sin t',  A = sin(i pi/256), B = cos(i pi/256),
//   = A.hi + B.hi t1 + (A.lo + B.hi t2 + B.lo t' + B (sin t' - t') + A (cos t' - 1)),
// t1 = t' on the grid of 2^-30 (23 bits), t2 = t' - t1 + tLo: A.hi and B.hi
// (23 bits, on the grid of 2^-22) make B.hi t1 exact and so its sum with
// A.hi (below 1.007, on the grid of 2^-52). Where A = 0, t1 = t' (the sum
// is B.hi t' = t' itself, and t's own digits stay in hi). cos t' - 1 to t^6
// less t' tLo, sin t' - t' to t^7 (the rest below 2^-74 and 2^-84).
DoubleDouble sinOfReduced(int k, double t, double tLo)
{
    const int n = k & 255;
    const bool reflected = n > 128;
    const int i = reflected ? 256 - n : n;
    const double flip = reflected ? -1.0 : 1.0;
    t *= flip;
    tLo *= flip;
    const DoubleDouble& a = tables::sinOfPiOver256ths[i];
    const DoubleDouble& b = tables::sinOfPiOver256ths[128 - i];
    const double rounder = i == 0 ? 0.0 : 0x1.8p22; // t + rounder rounds t to the grid of 2^-30
    const double t1 = (t + rounder) - rounder;
    const double t2 = (t - t1) + tLo;
    const double u = t * t, u2 = u * u, tu = t * u;
    const double cosMinusOne = (u * -0.5 + u2 * (1.0 / 24 - u * (1.0 / 720))) - t * tLo;
    const double sinMinusT = tu * (-1.0 / 6 + u * (1.0 / 120)) - (tu * u2) * (1.0 / 5040);
    const double lo = (((a.lo + b.hi * t2) + b.lo * t) + (b.hi + b.lo) * sinMinusT) + (a.hi + a.lo) * cosMinusOne;
    const double sign = (k & 256) != 0 ? -1.0 : 1.0;
    return {sign * (a.hi + b.hi * t1), sign * lo};
}

} // namespace

DoubleDouble sinQuick(double x)
{
    const Reduced256 a = reduce256(x);
    return sinOfReduced(a.k, a.t, a.tLo);
}

// cos x = sin(x + pi/2): 128 steps more.
DoubleDouble cosQuick(double x)
{
    const Reduced256 a = reduce256(x);
    return sinOfReduced(a.k + 128, a.t, a.tLo);
}

namespace {

// s/c for s and c as hi + lo, normalised, by one reciprocal: qh is s.hi/c.hi
// cut to 26 bits and c.hi = c1 + c2 with c1 of 27, so that qh c1 is exact
// and so is s.hi less it (Sterbenz); the remainder, below 2^-25 s, times
// the reciprocal gives ql within 2^-76 of s/c, with c.lo's and s.lo's
// terms.
DoubleDouble quotient(DoubleDouble s, DoubleDouble c)
{
    const double inverse = 1.0 / c.hi;
    const double qh = cut(s.hi * inverse, 27), c1 = cut(c.hi, 26);
    return {qh, (((s.hi - qh * c1) - qh * (c.hi - c1)) + (s.lo - qh * c.lo)) * inverse};
}

} // namespace

// tan x = sin x / cos x from one reduction, both normalised before the
// quotient.
DoubleDouble tanQuick(double x)
{
    const Reduced256 a = reduce256(x);
    const DoubleDouble s = sinOfReduced(a.k, a.t, a.tLo), c = sinOfReduced(a.k + 128, a.t, a.tLo);
    return quotient(fastTwoSum(s.hi, s.lo), fastTwoSum(c.hi, c.lo));
}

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

namespace {

// What the quick tries leave, out of their way.
[[gnu::noinline]] double sinRest(double x)
{
    if (std::fabs(x) < 0x1p-26)
        return x;
    if (!std::isfinite(x))
        return x - x;
    double r;
    if (roundsSurely(detail::sinFast(x), 0x1.1p-67, r))
        return r;
    return detail::sinAccurate(x);
}

[[gnu::noinline]] double cosRest(double x)
{
    if (std::fabs(x) < 0x1p-27)
        return 1.0;
    if (!std::isfinite(x))
        return x - x;
    double r;
    if (roundsSurely(detail::cosFast(x), 0x1.1p-67, r))
        return r;
    return detail::cosAccurate(x);
}

// The rounding test for the quick tries: their bound relative to the
// result, and the reduction's absolute, which decides only near the zeros.
bool roundsQuickly(DoubleDouble v, double& r)
{
    return roundsSurelyWithin(v, detail::sinCosQuickBound * std::fabs(v.hi) + detail::sinCosQuickAbsolute, r);
}

} // namespace

// Below 2^-26, sin x and tan x round to x and cos x to 1: the next term,
// below 2^-54.5 of the result, never reaches half an ulp.
[[gnu::flatten]] double sin(double x)
{
    double r;
    if (std::fabs(x) >= 0x1p-26 && std::fabs(x) < 0x1p16 && roundsQuickly(detail::sinQuick(x), r))
        return r;
    return sinRest(x);
}

[[gnu::flatten]] double cos(double x)
{
    double r;
    if (std::fabs(x) < 0x1p16 && roundsQuickly(detail::cosQuick(x), r))
        return r;
    return cosRest(x);
}

namespace {

[[gnu::noinline]] double tanRest(double x)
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

} // namespace

// The quick try where sin x and cos x are both at least 2^-20, so that
// their absolute errors add at most 2^-69 of each, relative.
[[gnu::flatten]] double tan(double x)
{
    const double ax = std::fabs(x);
    if (ax >= 0x1p-27 && ax < 0x1p16) {
        const detail::Reduced256 a = detail::reduce256(x);
        const DoubleDouble s = detail::sinOfReduced(a.k, a.t, a.tLo), c = detail::sinOfReduced(a.k + 128, a.t, a.tLo);
        double r;
        if (std::fabs(s.hi) >= 0x1p-20 && std::fabs(c.hi) >= 0x1p-20 &&
            roundsSurely(detail::quotient(fastTwoSum(s.hi, s.lo), fastTwoSum(c.hi, c.lo)), detail::tanQuickBound, r))
            return r;
    }
    return tanRest(x);
}

} // namespace elementary
