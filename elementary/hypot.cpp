// hypot x y = sqrt(x^2 + y^2) with x^2 + y^2 carried exactly enough as a
// double-double and the square root corrected by one Newton step; where the
// rounding test cannot decide, the candidate is settled by comparing the
// square of the midpoint beside it with x^2 + y^2 exactly, in fixed point.
#include "elementary/hypot.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "elementary/elementary.h"
#include "elementary/multi_precision.h"
#include "elementary/rounding_test.h"

namespace elementary {

namespace detail {

namespace {

int exponentOf(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    return biased != 0 ? biased - 1023 : -1011 - std::countl_zero(bits);
}

// x 2^e for e that may reach beyond one power of two's range: exact unless
// the result is subnormal, where the last step rounds once.
double scaled(double x, int e)
{
    while (e > 1000) {
        x *= 0x1p1000;
        e -= 1000;
    }
    while (e < -1000) {
        x *= 0x1p-1000;
        e += 1000;
    }
    return x * powerOfTwo(e);
}

// ax >= ay > 0 as a 2^k, b 2^k with a in [1, 2).
struct Pair {
    double a, b;
    int k;
};
Pair scaledPair(double ax, double ay)
{
    const int k = exponentOf(ax);
    if (k > -1000) {
        const double f = k <= 1022 ? powerOfTwo(-k) : 0x1p-1023;
        return {ax * f, ay * f, k};
    }
    return {scaled(ax, -k), scaled(ay, -k), k};
}

// a^2 as hi + lo within 2^-105 of it: a = ah + al with ah its leading 26
// bits (cut, not rounded), so that ah^2 and 2 ah al are exact, and so is
// the sum of ah^2 - hi (Sterbenz) with 2 ah al, below 2^-51 a^2 on the grid
// of ah al; only al^2 (below 2^-52 a^2) rounds.
DoubleDouble square(double a)
{
    const double ah = cut(a, 27), al = a - ah;
    const double p = a * a;
    return {p, ((ah * ah - p) + 2.0 * ah * al) + al * al};
}

} // namespace

// s = a^2 + b^2 to 2^-105 relative; h = sqrt(s.hi) and the Newton step
// h + (s - h^2)/(2h), with h^2 exact: within 2^-100 of sqrt(s).
ScaledHypot hypotFast(double x, double y)
{
    const Pair p = scaledPair(std::fabs(x), std::fabs(y));
    const DoubleDouble a2 = twoProduct(p.a, p.a), b2 = twoProduct(p.b, p.b);
    const DoubleDouble s0 = twoSum(a2.hi, b2.hi);
    const DoubleDouble s = fastTwoSum(s0.hi, s0.lo + (a2.lo + b2.lo));
    const double h = std::sqrt(s.hi);
    const DoubleDouble h2 = twoProduct(h, h);
    const double correction = (((s.hi - h2.hi) - h2.lo) + s.lo) / (2.0 * h);
    return {fastTwoSum(h, correction), p.k};
}

// The same as hypotFast where neither the squares nor their errors leave
// the normal range (x^2 <= 2^1000, y^2's error >= 2^-953): no scaling. s.hi = x^2 +
// y^2 rounded with its error and the squares' in s.lo (within 2^-104 s);
// h^2 lies within two ulps of s.hi, so s.hi - h^2's head is exact.
DoubleDouble hypotQuick(double x, double y)
{
    const DoubleDouble a2 = square(x), b2 = square(y);
    const DoubleDouble s = fastTwoSum(a2.hi, b2.hi);
    const double h = std::sqrt(s.hi);
    const DoubleDouble h2 = square(h);
    return {h, (((s.hi - h2.hi) - h2.lo) + (s.lo + (a2.lo + b2.lo))) / (2.0 * h)};
}

// The candidate is the double nearest the fast result; the exact value lies
// within an ulp of it. It moves to a neighbour when x^2 + y^2 lies beyond the
// square of the midpoint between them, and a tie (equal squares) goes to the
// even one.
double hypotExact(double x, double y)
{
    const Pair p = scaledPair(std::fabs(x), std::fabs(y));
    const ScaledHypot f = hypotFast(x, y);
    const Fixed a = fixedFromDouble(p.a), b = fixedFromDouble(p.b);
    const Fixed s = add(multiply(a, a), multiply(b, b)); // exact: a, b have bits down to 2^-113
    double c = scaled(f.v.hi + f.v.lo, p.k);
    if (std::isinf(c))
        c = 0x1.fffffffffffffp1023;
    // The midpoint between c and its neighbour d on the scale of s; above the
    // largest double it is the overflow threshold, half its ulp (2^970) on.
    const auto midpoint = [&](double d) {
        const Fixed fc = fixedFromDouble(scaled(c, -p.k));
        const Fixed fd = std::isinf(d) ? add(fc, fixedFromDouble(scaled(0x1p971, -p.k)))
                                       : fixedFromDouble(scaled(d, -p.k));
        return shiftedRight(add(fc, fd), 1);
    };
    for (int step = 0; step < 2; ++step) {
        bool moved = false;
        for (double d : {std::nextafter(c, 0.0), std::nextafter(c, __builtin_inf())}) {
            const Fixed m = midpoint(d);
            const int order = compareMagnitude(s, multiply(m, m));
            const bool beyond = d > c ? order > 0 : order < 0;
            // A tie goes to the even one; the overflow threshold itself overflows.
            const bool evenTie = order == 0 && (std::isinf(d) || (std::bit_cast<uint64_t>(c) & 1) != 0);
            if (beyond || evenTie) {
                c = d;
                moved = beyond;
                break;
            }
        }
        if (!moved || std::isinf(c))
            break;
    }
    return c;
}

} // namespace detail

namespace {

[[gnu::noinline]] double hypotRest(double ax, double ay)
{
    if (std::isinf(ax) || std::isinf(ay))
        return __builtin_inf();
    if (ax != ax || ay != ay)
        return ax + ay;
    // Below 2^-60 of ax, ay adds less than 2^-121 ax: the result is ax.
    if (ay == 0 || ay < ax * 0x1p-60)
        return ax;
    const detail::ScaledHypot f = detail::hypotFast(ax, ay);
    double r;
    if (f.k >= -1021 && f.k <= 1022 && roundsSurely(f.v, 0x1p-98, r))
        return r * powerOfTwo(f.k);
    return detail::hypotExact(ax, ay);
}

} // namespace

[[gnu::flatten]] double hypot(double x, double y)
{
    const double u = std::fabs(x), v = std::fabs(y);
    const double ax = u > v ? u : v, ay = u > v ? v : u;
    if (ax <= 0x1p500 && ay >= 0x1p-450) {
        double r;
        if (roundsSurely(detail::hypotQuick(ax, ay), detail::hypotQuickBound, r))
            return r;
    }
    return hypotRest(ax, ay);
}

} // namespace elementary
