// Exact sums and products of doubles (Knuth's two-sum, Dekker's splitting
// product) and the unevaluated sums hi + lo built from them. Only IEEE
// additions and multiplications in round to nearest: no fused
// multiply-add, so every platform gives the same bits.
#pragma once

#include <bit>
#include <cstdint>

namespace elementary {

struct DoubleDouble {
    double hi, lo;
};

// v with the last n bits of its significand cleared: its leading 53 - n
// bits, cut rather than rounded, and v less it exact.
inline double cut(double v, int n)
{
    return std::bit_cast<double>(std::bit_cast<uint64_t>(v) & ~((uint64_t{1} << n) - 1));
}

// s + e = a + b exactly.
inline DoubleDouble twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// s + e = a + b exactly, for |a| >= |b| (or a == 0).
inline DoubleDouble fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo with hi of 26 significant bits, lo of 26 and a sign (|a| < 2^995).
inline DoubleDouble split(double a)
{
    const double c = 134217729.0 * a; // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// p + e = a * b exactly (no overflow or underflow on the way).
inline DoubleDouble twoProduct(double a, double b)
{
    const double p = a * b;
    const DoubleDouble as = split(a), bs = split(b);
    const double e = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

// The double-double a times a double b, relative error below 2^-104.
inline DoubleDouble mul(DoubleDouble a, double b)
{
    const DoubleDouble p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

// a times b, relative error below 2^-102.
inline DoubleDouble mul(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a + b, relative error below 2^-102 unless they nearly cancel.
inline DoubleDouble add(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = twoSum(a.hi, b.hi);
    return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

// a / b, relative error below 2^-100.
inline DoubleDouble div(DoubleDouble a, DoubleDouble b)
{
    const double q = a.hi / b.hi;
    // a - q b, exactly in its leading part.
    const DoubleDouble p = twoProduct(q, b.hi);
    const double r = ((a.hi - p.hi) - p.lo + a.lo - q * b.lo) / b.hi;
    return fastTwoSum(q, r);
}

} // namespace elementary
