// exp x = 2^(k/128) e^r with x = k ln2/128 + r, |r| <= ln2/256: the table
// holds 2^(j/128), j = k mod 128, and e^r - 1 is a short Taylor polynomial.
// exp10 x = exp(x ln10) with the reduction made on x itself:
// x = k log10(2)/128 + r', r = r' ln10.
#include "elementary/exponential.h"

#include <cmath>
#include <cstdint>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary {

namespace detail {

namespace {

// From r = r.hi + r.lo (|r| < 0.00271) and k: 2^(k/128) e^r as v 2^(k >> 7).
// e^r - 1 = r + q, q = r^2/2 + ... + r^6/720 (the rest below 2^-71.8), each
// rounding of q within 2^-53 of it (|q| < 2^-18): q is good to 2^-69; with
// T = 2^(j/128) to 2^-106 and the sums below, v is good to 2^-67.
ScaledDoubleDouble expKernel(DoubleDouble r, int k)
{
    const double x = r.hi;
    const double q = x * x * (0.5 + x * (1.0 / 6 + x * (1.0 / 24 + x * (1.0 / 120 + x * (1.0 / 720))))) + x * r.lo;
    const DoubleDouble& t = tables::exp2Over128[k & 127];
    const DoubleDouble p = twoProduct(t.hi, x);
    const DoubleDouble s = fastTwoSum(t.hi, p.hi);
    const double lo = s.lo + (p.lo + (t.lo + (t.hi * (r.lo + q) + t.lo * x)));
    return {fastTwoSum(s.hi, lo), static_cast<int>(k >> 7)};
}

// The quick first try (exp10's reduction adds 2^-60.5 more): e^r - 1 = r + r^2 (1/2 + ... + r^4/720) in doubles
// (the rest below 2^-72), within 2^-60.5 of itself times |r|;
// v = T + T (e^r - 1), its product rounded once: within 2^-59.5 in all.
ScaledDoubleDouble expQuickKernel(double r, int k)
{
    const double q = r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720)))));
    const DoubleDouble& t = tables::exp2Over128[k & 127];
    const DoubleDouble s = fastTwoSum(t.hi, t.hi * q);
    return {{s.hi, s.lo + (t.lo + t.lo * q)}, static_cast<int>(k >> 7)};
}

} // namespace

ScaledDoubleDouble expQuick(double x)
{
    const double* c = tables::ln2Over128Pieces;
    const double k = nearestInteger(x * 0x1.71547652b82fep+7);
    return expQuickKernel((x - k * c[0]) - k * (c[1] + c[2]), static_cast<int>(k));
}

ScaledDoubleDouble exp10Quick(double x)
{
    const double* c = tables::log10Of2Over128Pieces;
    const double k = nearestInteger(x * 0x1.a934f0979a371p+8);
    const double a = x - k * c[0];
    const double b = k * c[1];
    // (a - b) ln10 with a - b carried as a pair: the product rounded once.
    const double r = (a - b) * tables::ln10.hi + ((a - b) * tables::ln10.lo - k * c[2] * tables::ln10.hi);
    return expQuickKernel(r, static_cast<int>(k));
}

// k = nearest(x 128/ln2), |k| < 2^17; x - k C1 is exact (Sterbenz), k C1
// and k C2 are exact, and k C3 adds below 2^-120.
ScaledDoubleDouble expFast(double x)
{
    const double* c = tables::ln2Over128Pieces;
    const double k = nearestInteger(x * 0x1.71547652b82fep+7);
    const DoubleDouble a = twoSum(x - k * c[0], -(k * c[1]));
    return expKernel({a.hi, a.lo - k * c[2]}, static_cast<int>(k));
}

ScaledDoubleDouble exp10Fast(double x)
{
    const double* c = tables::log10Of2Over128Pieces;
    const double k = nearestInteger(x * 0x1.a934f0979a371p+8);
    const DoubleDouble a = twoSum(x - k * c[0], -(k * c[1]));
    const DoubleDouble r = mul(DoubleDouble{a.hi, a.lo - k * c[2]}, tables::ln10);
    return expKernel(r, static_cast<int>(k));
}

namespace {

// e^y for a fixed-point y: y = k ln2 + r, |r| <= 0.35.
double expOfFixed(const Fixed& y, double approximate)
{
    const double k = nearestInteger(approximate * 0x1.71547652b82fep+0);
    Fixed kLn2 = multiply(accurate::ln2(), static_cast<uint32_t>(std::fabs(k)));
    if (k < 0)
        kLn2 = negated(kLn2);
    const Fixed e = accurate::exp(subtract(y, kLn2));
    return roundToDouble(e, static_cast<int>(k), accurate::errorUnits).value;
}

} // namespace

double expAccurate(double x) { return expOfFixed(fixedFromDouble(x), x); }

double exp10Accurate(double x)
{
    return expOfFixed(multiply(fixedFromDouble(x), accurate::ln10()), x * 0x1.26bb1bbb55516p+1);
}

} // namespace detail

namespace {

// Results from 2^-1021 to 2^1023 come from the fast path; the rest, near
// the limits, from the accurate one.
double finish(double x, detail::ScaledDoubleDouble (*quick)(double), double quickBound,
              detail::ScaledDoubleDouble (*fast)(double), double (*accurate)(double))
{
    double r;
    const detail::ScaledDoubleDouble q = quick(x);
    if (q.k >= -1021 && q.k <= 1022) {
        if (roundsSurely(q.v, quickBound, r))
            return r * powerOfTwo(q.k);
        const detail::ScaledDoubleDouble s = fast(x);
        if (roundsSurely(s.v, 0x1.1p-67, r))
            return r * powerOfTwo(s.k);
    }
    return accurate(x);
}

} // namespace

double exp(double x)
{
    if (!(x > -746.0)) // -inf, NaN, certain underflow
        return x != x ? x + x : 0.0;
    if (x > 710.0)
        return x * 0x1p1023; // inf, and inf stays inf
    return finish(x, detail::expQuick, 0x1p-59, detail::expFast, detail::expAccurate);
}

double exp10(double x)
{
    if (!(x > -324.0))
        return x != x ? x + x : 0.0;
    if (x > 309.0)
        return x * 0x1p1023;
    // 10^n for n = 0..27 from the exact 5^n: 10^23 is a tie.
    if (x >= 0 && x <= 27 && x == std::floor(x)) {
        uint64_t five = 1;
        for (int n = 0; n < static_cast<int>(x); ++n)
            five *= 5;
        const double rounded = static_cast<double>(static_cast<uint32_t>(five >> 32)) * 0x1p32 +
                               static_cast<double>(static_cast<uint32_t>(five));
        return rounded * powerOfTwo(static_cast<int>(x));
    }
    return finish(x, detail::exp10Quick, 0x1p-58, detail::exp10Fast, detail::exp10Accurate);
}

} // namespace elementary
