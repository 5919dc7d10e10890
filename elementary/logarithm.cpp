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

// x = 2^e m for finite x > 0.
Decomposed decompose(double x)
{
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    e += static_cast<int>(bits >> 52) - 1023;
    const int bin = static_cast<int>((bits >> 44) & 255);
    double m = std::bit_cast<double>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1023} << 52));
    if (bin >= 106) {
        m *= 0.5;
        e += 1;
    }
    return {e, m, bin};
}

// t = m c - 1 exactly: m = mh + ml with mh of 44 bits and ml of 9, so that
// mh c and ml c are exact (c has 9 bits), mh c - 1 is exact (Sterbenz),
// and their sum, a multiple of 2^-61 below 2^-8, is a double.
double reducedArgument(const Decomposed& d, double c)
{
    const double mh = std::bit_cast<double>(std::bit_cast<uint64_t>(d.m) & ~((uint64_t{1} << 9) - 1));
    return (mh * c - 1.0) + (d.m - mh) * c;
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
// doubles (the rest below 2^-67 |t|), its roundings within 2^-51.4 of t^2/2:
// hi + lo within 2^-60 of log x.
DoubleDouble logQuick(const Decomposed& d, double eHi, double eLo)
{
    const tables::LogBin& b = tables::logBins[d.bin];
    const double u = reducedArgument(d, b.c);
    const double q = u * u * (-0.5 + u * (1.0 / 3 - u * (0.25 - u * (0.2 - u * (1.0 / 6 - u * (1.0 / 7 - u * 0.125))))));
    const DoubleDouble h = fastTwoSum(eHi + b.minusLogHi, u);
    return {h.hi, h.lo + (b.minusLogLo + eLo + q)};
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

DoubleDouble logQuick(double x)
{
    const Decomposed d = decompose(x);
    const double* c = tables::ln2Pieces;
    return logQuick(d, d.e * c[0], d.e * c[1]);
}

DoubleDouble log10Quick(double x)
{
    const Decomposed d = decompose(x);
    const double* c = tables::log10Of2Pieces;
    const DoubleDouble n = logQuick(d, 0.0, 0.0);
    // times 1/ln10 with the product's error kept, then e log10(2).
    const DoubleDouble l = mul(n, tables::inverseLn10);
    const DoubleDouble s = fastTwoSum(d.e * c[0], l.hi);
    return {s.hi, s.lo + l.lo + d.e * c[1]};
}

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

} // namespace

double log(double x)
{
    double r;
    if (special(x, r))
        return r;
    if (roundsSurely(detail::logQuick(x), 0x1p-59, r) || roundsSurely(detail::logFast(x), 0x1.1p-67, r))
        return r;
    return detail::logAccurate(x);
}

double log10(double x)
{
    double r;
    if (special(x, r))
        return r;
    if (roundsSurely(detail::log10Quick(x), 0x1p-58, r) || roundsSurely(detail::log10Fast(x), 0x1.1p-66, r))
        return r;
    return detail::log10Accurate(x);
}

} // namespace elementary
