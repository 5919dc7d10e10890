// exp x = 2^(k/256) e^r with x = k ln2/256 + r, |r| <= ln2/512: the table
// holds 2^(j/256), j = k mod 256, and e^r - 1 is a short Taylor polynomial
// (expOfReduced). exp10 x = exp(x ln10) with the reduction made on x
// itself: x = k log10(2)/256 + r', r = r' ln10.
#include "elementary/exponential.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary {

namespace detail {

ScaledDoubleDouble expQuick(double x)
{
    const Reduced a = expReduction(x);
    return expOfReduced(a.k, a.r, a.r1, a.r2);
}

// x = k log10(2)/256 + r' + r'Lo as for exp, with log10(2)/256's pieces
// (the second on the grid of 2^-74, below 2^-25.1 times k for |x| < 307):
// r' = a - k C2 rounded once, |r'Lo| <= 2^-64 + |k C3| < 2^-59. Then r'
// ln10 with r' = p1 + p2, p1 its leading 26 bits, and ln10 = L1 + L2, L1 of
// 26 bits: p1 L1 and p2 L1 are exact, r' L2 (below 2^-35.7) adds 2^-89, and
// r'Lo ln10 2^-110: 2^-86 with the reduction. r1 is p1 L1 on the grid,
// r2 the rest (p1 L1 - r1 is exact).
ScaledDoubleDouble exp10Quick(double x)
{
    const double* c = tables::log10Of2Over256Pieces;
    const double* l = tables::ln10Pieces;
    const double shifted = x * 0x1.a934f0979a371p+9 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double a = x - k * c[0], b = k * c[1];
    const double r = a - b;
    const double rLo = ((a - r) - b) - k * c[2];
    const double p1 = cut(r, 27);
    const double p = p1 * l[0], pLo = ((r - p1) * l[0] + r * l[1]) + rLo * tables::ln10.hi;
    const double r1 = onGridOf2ToMinus29(p);
    return expOfReduced(static_cast<int>(std::bit_cast<uint64_t>(shifted)), p + pLo, r1, (p - r1) + pLo);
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

// What the quick try leaves, out of its way: the limits, NaN, the
// infinities, then the accurate path.
[[gnu::noinline]] double expRest(double x)
{
    if (!(x > -746.0)) // -inf, NaN, certain underflow
        return x != x ? x + x : 0.0;
    if (x > 710.0)
        return x * 0x1p1023; // inf, and inf stays inf
    return detail::expAccurate(x);
}

[[gnu::noinline]] double exp10Rest(double x)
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
    return detail::exp10Accurate(x);
}

} // namespace

// The quick try first wherever its result is normal: 2^-1021 <= 2^k <= 2^1022.
[[gnu::flatten]] double exp(double x)
{
    if (x > -707.0 && x < 709.0) {
        const detail::ScaledDoubleDouble q = detail::expQuick(x);
        double r;
        if (roundsSurelyWithin(q.v, detail::expQuickBound * q.v.hi, r)) // hi > 0
            return r * powerOfTwo(q.k);
    }
    return expRest(x);
}

[[gnu::flatten]] double exp10(double x)
{
    if (x > -307.0 && x < 307.0) {
        const detail::ScaledDoubleDouble q = detail::exp10Quick(x);
        double r;
        if (roundsSurelyWithin(q.v, detail::expQuickBound * q.v.hi, r))
            return r * powerOfTwo(q.k);
    }
    return exp10Rest(x);
}

} // namespace elementary
