// log x = e ln2 - log c + log(1 + t), x = 2^e m with m in [0.707, 1.414),
// c near 1/m from a table of 256 bins (exactly 1 beside 1, so that log x is
// accurate relative to itself near x = 1), t = m c - 1 with |t| <= 2^-8.
#include "elementary/logarithm.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "elementary/accurate_path.h"
#include "elementary/elementary.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary {

namespace detail {

namespace {

struct Decomposed {
    int e;
    double m;
    int bin;
};

// x = 2^e m for normal x > 0, m in [0.70703125, 1.4140625): the bits of x
// less those of 0.70703125 carry e in their exponent field, so that no
// branch decides whether the significand is halved.
Decomposed decomposeNormal(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t shifted = bits - 0x3FE6A00000000000;
    const uint64_t e = static_cast<uint64_t>(static_cast<int64_t>(shifted) >> 52);
    return {static_cast<int>(e), std::bit_cast<double>(bits - (e << 52)), static_cast<int>((bits >> 44) & 255)};
}

// The same for every finite x > 0.
Decomposed decompose(double x)
{
    if (x >= 0x1p-1022)
        return decomposeNormal(x);
    Decomposed d = decomposeNormal(x * 0x1p54);
    d.e -= 54;
    return d;
}

// t = m c - 1 exactly: m = mh + ml with mh of 44 bits and ml of 9, so that
// mh c and ml c are exact (c has 9 bits), mh c - 1 is exact (Sterbenz),
// and their sum, a multiple of 2^-61 below 2^-8, is a double.
double reducedArgument(const Decomposed& d, double c)
{
    const double mh = cut(d.m, 9);
    return (mh * c - 1.0) + (d.m - mh) * c;
}

// log(1 + t) - t = t^2 (-1/2 + t/3 - ... - t^6/8) for |t| <= 2^-8, in
// Estrin's order: the pairs side by side, so that the chain is short.
double logOfOnePlusRest(double t)
{
    const double t2 = t * t, t4 = t2 * t2;
    return (t2 * (-0.5 + t * (1.0 / 3)) + t4 * (-0.25 + t * 0.2)) + (t4 * t2) * ((-1.0 / 6 + t * (1.0 / 7)) - t2 * 0.125);
}

// The natural logarithm's parts: e, and log m = -log c + log(1 + t) as hi + lo.
// log(1 + t) = t - t^2/2 + t^3 P(t), P to t^7 (the rest below 2^-83 |t|);
// t^2 is exact; t^3 P is within 2^-51 of itself, so within 2^-68.6 |t|;
// the sums add below 2^-70 of the result.
DoubleDouble logOfSignificand(const Decomposed& d, double eHi, double eLo)
{
    const tables::LogBin& b = tables::logBins[d.bin];
    const double u = reducedArgument(d, b.c);
    const DoubleDouble t2 = twoProduct(u, u);
    const double p = u * t2.hi *
                     (1.0 / 3 - u * (0.25 - u * (0.2 - u * (1.0 / 6 - u * (1.0 / 7 - u * (0.125 - u * (1.0 / 9 - u * 0.1)))))));
    const double h1 = eHi + b.minusLogHi; // exact: both on the grid of 2^-42
    const DoubleDouble h2 = fastTwoSum(h1, u);
    const DoubleDouble h3 = twoSum(h2.hi, -0.5 * t2.hi);
    const double lo = h2.lo + h3.lo + b.minusLogLo + eLo + (p - 0.5 * t2.lo);
    return fastTwoSum(h3.hi, lo);
}

// The quick first try: log(1 + t) = t + t^2 (-1/2 + t/3 - ... - t^6/8) in
// doubles (the rest below 2^-67 |t|), its roundings within 2^-51.4 of t^2/2,
// so within 2^-68.4 absolute, and the sums' within 2^-69 more: hi + lo
// within 2^-60 of log x where e = 0 and the result can be as small as t
// (relative error 2^-52.4 t), and within 2^-65.7 elsewhere, where |log x| >=
// ln2 - ln(1.4140625) > 0.34.
DoubleDouble logQuickOf(const Decomposed& d)
{
    const tables::LogBin& b = tables::logBins[d.bin];
    const double u = reducedArgument(d, b.c);
    const double* c = tables::ln2Pieces;
    const DoubleDouble h = fastTwoSum(d.e * c[0] + b.minusLogHi, u);
    return {h.hi, (h.lo + (b.minusLogLo + d.e * c[1])) + logOfOnePlusRest(u)};
}

// The rounding test's bound for it: the looser one only for e = 0.
double logQuickBoundOf(const Decomposed& d) { return d.e == 0 ? logQuickBound : logQuickFarBound; }

// log10 x = e log10(2) - log10 c + t/ln10 + (log(1 + t) - t)/ln10 with
// t = t1 + t2, t1 of 26 bits, so that t1 times 1/ln10's 27 leading bits is
// exact and so is its sum with the first two, on the grid of 2^-43 (a fast
// two-sum: that grid is coarser than the product's). t2 and the rest of
// 1/ln10 add below 2^-80 |t|, and the last term's rounding (2^-53) keeps
// hi + lo within twice logQuick's bounds.
DoubleDouble log10QuickOf(const Decomposed& d)
{
    const tables::LogBin& b = tables::logBins[d.bin];
    const double u = reducedArgument(d, b.c);
    const double u1 = cut(u, 27);
    const double* c = tables::log10Of2Pieces;
    const double* l = tables::inverseLn10Pieces;
    const DoubleDouble h = fastTwoSum(d.e * c[0] + b.minusLog10Hi, u1 * l[0]);
    const double rest = ((u - u1) * l[0] + u * l[1]) + logOfOnePlusRest(u) * tables::inverseLn10.hi;
    return {h.hi, (h.lo + (b.minusLog10Lo + d.e * c[1])) + rest};
}

// log m for the accurate paths, m from the decomposition.
Fixed logOfFixed(const Decomposed& d)
{
    Fixed eLn2 = multiply(accurate::ln2(), static_cast<uint32_t>(d.e < 0 ? -d.e : d.e));
    if (d.e < 0)
        eLn2 = negated(eLn2);
    return add(accurate::log(fixedFromDouble(d.m)), eLn2);
}

} // namespace

DoubleDouble logQuick(double x) { return logQuickOf(decompose(x)); }
DoubleDouble log10Quick(double x) { return log10QuickOf(decompose(x)); }

DoubleDouble logFast(double x)
{
    const Decomposed d = decompose(x);
    const double* c = tables::ln2Pieces;
    return logOfSignificand(d, d.e * c[0], d.e * c[1]);
}

// log10 x = e log10(2) + log(m) / ln10.
DoubleDouble log10Fast(double x)
{
    const Decomposed d = decompose(x);
    const double* c = tables::log10Of2Pieces;
    const DoubleDouble l = mul(logOfSignificand(d, 0.0, 0.0), tables::inverseLn10);
    const DoubleDouble s = twoSum(d.e * c[0], l.hi);
    return fastTwoSum(s.hi, s.lo + l.lo + d.e * c[1]);
}

double logAccurate(double x)
{
    return roundToDouble(logOfFixed(decompose(x)), 0, accurate::errorUnits).value;
}

double log10Accurate(double x)
{
    return roundToDouble(multiply(logOfFixed(decompose(x)), accurate::inverseLn10()), 0, accurate::errorUnits)
        .value;
}

} // namespace detail

namespace {

// NaN, infinities, zeros and negative numbers as C has them; 0 when none applies.
bool special(double x, double& result)
{
    if (x > 0 && x <= 0x1.fffffffffffffp1023)
        return false;
    if (x == 0)
        result = -__builtin_inf();
    else if (x > 0 || x != x)
        result = x + x;
    else
        result = __builtin_nan("");
    return true;
}

// What the quick try leaves to the slower paths, out of its way.
[[gnu::noinline]] double logRest(double x)
{
    double r;
    if (special(x, r))
        return r;
    if (roundsSurely(detail::logQuick(x), detail::logQuickBoundOf(detail::decompose(x)), r) ||
        roundsSurely(detail::logFast(x), 0x1.1p-67, r))
        return r;
    return detail::logAccurate(x);
}

[[gnu::noinline]] double log10Rest(double x)
{
    double r;
    if (special(x, r))
        return r;
    if (roundsSurely(detail::log10Quick(x), 2 * detail::logQuickBoundOf(detail::decompose(x)), r) ||
        roundsSurely(detail::log10Fast(x), 0x1.1p-66, r))
        return r;
    return detail::log10Accurate(x);
}

// Whether x is a positive normal number, from its bits in one comparison.
bool positiveNormal(double x)
{
    return std::bit_cast<uint64_t>(x) - 0x0010000000000000 < 0x7FE0000000000000;
}

} // namespace

// The quick try first for the normal numbers.
[[gnu::flatten]] double log(double x)
{
    if (positiveNormal(x)) {
        const detail::Decomposed d = detail::decomposeNormal(x);
        double r;
        const DoubleDouble v = detail::logQuickOf(d);
        const double e = d.e == 0 ? detail::logQuickBound * std::fabs(v.hi) : detail::logQuickFarAbsolute;
        if (roundsSurelyWithin(v, e, r))
            return r;
    }
    return logRest(x);
}

[[gnu::flatten]] double log10(double x)
{
    if (positiveNormal(x)) {
        const detail::Decomposed d = detail::decomposeNormal(x);
        double r;
        if (roundsSurely(detail::log10QuickOf(d), 2 * detail::logQuickBoundOf(d), r))
            return r;
    }
    return log10Rest(x);
}

} // namespace elementary
