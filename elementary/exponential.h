// exp and exp10: the kernel that sinh and cosh share, and the paths that the
// tests reach one by one.
#pragma once

#include <bit>
#include <cstdint>

#include "elementary/double_double.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary::detail {

// v 2^k, 0.99 < v < 2.01.
struct ScaledDoubleDouble {
    DoubleDouble v;
    int k;
};

// 2^(k/256) e^(r1 + r2) as v 2^(k >> 8), for r1 on the grid of 2^-29 with
// |r1| < 2^-9.5 and |r2| < 2^-25.5, with T = 2^(j/256) (j = k mod 256) from
// the table as T.hi + T.lo and r within 2^-62.7 of r1 + r2 (r1 + r2 rounded,
// or the same from a shorter chain of operations):
//   T e^(r1 + r2) = T.hi + T.hi r1 + (T.lo + T.hi r2 + T.lo r + T q),
// q = e^r - 1 - r (r's 2^-62.7 moves q by 2^-72.2). T.hi (23 bits,
// on the grid of 2^-22) times r1 (21 bits) is exact and on the grid of
// 2^-51, and so is its sum with T.hi, below 2^1.01: v.hi is exact. T q =
// T s (1/2 + r/6) + T s^2 (1/24 + r/120 + s/720), s = r^2 (the rest below
// 2^-79), in Estrin's order: within 6.3 2^-53 of itself; with T.lo's 2^-77,
// r2's 2^-78 and the other roundings of lo (below 2^-18.9), v is within
// 2^-69.98 of the exact value, relative (the worst at T = 2^(15/256)).
inline ScaledDoubleDouble expOfReduced(int k, double r, double r1, double r2)
{
    const DoubleDouble& t = tables::exp2Over256[k & 255];
    const double s = r * r, tf = t.hi + t.lo;
    const double ts = tf * s;
    const double tq = ts * (0.5 + r * (1.0 / 6)) + (ts * s) * ((1.0 / 24 + r * (1.0 / 120)) + s * (1.0 / 720));
    return {{t.hi + t.hi * r1, ((t.lo + t.hi * r2) + t.lo * r) + tq}, k >> 8};
}
constexpr double expOfReducedBound = 0x1.1p-70; // 2^-69.91

// x 2^29 rounded to an integer, as a double times 2^-29, for |x| < 2^22.
inline double onGridOf2ToMinus29(double x)
{
    constexpr double rounder = 0x1.8p23;
    return (x + rounder) - rounder;
}

// x = k ln2/256 + r1 + r2 for |x| < 709: k = nearest(x 256/ln2), |k| <
// 2^18, so that k times the first two pieces C1, C2 of ln2/256 (34 bits
// each) is exact; a = x - k C1 is exact (Sterbenz, or k = 0), |a| < 2^-9.52
// + |k C2| < 2^-9.51; r1 is a on the grid of 2^-29 and a - r1 (below 2^-30)
// is exact: below 2^-31 (k = 0) a is x itself, beyond it on the grid of
// ulp(x) >= 2^-83. r2 = a - r1 - k C2 - k C3 (C3 within 2^-136 of the rest
// of ln2/256), below 2^-25.7, is rounded twice: 2^-78 at most. r is a -
// (k C2 + k C3), the latter sum rounded (2^-78.9), within 2^-62.9 of r1 + r2.
struct Reduced {
    int k;
    double r, r1, r2;
};
inline Reduced expReduction(double x)
{
    const double* c = tables::ln2Over256Pieces;
    // k in the low bits of the shifted product, and nearest(x 256/ln2) once shifted back.
    const double shifted = x * 0x1.71547652b82fep+8 + 0x1.8p52;
    const double k = shifted - 0x1.8p52;
    const double a = x - k * c[0], b = k * c[1];
    const double r1 = onGridOf2ToMinus29(a);
    return {static_cast<int>(std::bit_cast<uint64_t>(shifted)), a - (b + k * c[2]), r1, ((a - r1) - b) - k * c[2]};
}

// The quick tries at e^x for |x| < 709 and at 10^x for |x| < 307: v
// within expOfReducedBound of the exact value (10^x: 2^-86 more), and the
// rounding test's bound, well above it (the tests measure 2^-70.5) and the
// test's own rounding of lo +- e (2^-72); it leaves one result in 2^15 to
// the accurate path.
constexpr double expQuickBound = 0x1p-68;
ScaledDoubleDouble expQuick(double x);
ScaledDoubleDouble exp10Quick(double x);
// The accurate paths, for every finite x in those ranges.
double expAccurate(double x);
double exp10Accurate(double x);

} // namespace elementary::detail
