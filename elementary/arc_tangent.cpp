// atan q for 0 <= q <= 1 as atan c + atan u, c = j/256 the nearest, from a
// table, and u = (q - c)/(1 + q c), |u| <= 2^-9, by its Taylor series;
// beyond 1 through atan q = pi/2 - atan(1/q), and atan2 from the quotient of
// the smaller magnitude by the larger and the quadrant.
#include "elementary/arc_tangent.h"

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

constexpr double piOver4 = 0x1.921fb54442d18p-1;      // the double nearest pi/4
constexpr double threePiOver4 = 0x1.2d97c7f3321d2p+1; // and 3 pi/4

DoubleDouble neg(DoubleDouble a) { return {-a.hi, -a.lo}; }

// q - c is exact (Sterbenz, or j = 0) and 1 + q c is carried to 2^-106;
// atan u - u to u^11 (the rest below 2^-117) is within 2^-52 of itself,
// so within 2^-71.6 of the result.
DoubleDouble atanOfUnit(DoubleDouble q)
{
    const int j = static_cast<int>(q.hi * 256.0 + 0.5);
    const double c = j * 0x1p-8;
    const DoubleDouble numerator = twoSum(q.hi - c, q.lo);
    const DoubleDouble p = twoProduct(q.hi, c);
    const DoubleDouble one = fastTwoSum(1.0, p.hi);
    const DoubleDouble denominator = fastTwoSum(one.hi, one.lo + (p.lo + q.lo * c));
    const DoubleDouble u = div(numerator, denominator);
    const double u2 = u.hi * u.hi;
    const double rest = u.hi * u2 * (-1.0 / 3 + u2 * (0.2 - u2 * (1.0 / 7 - u2 * (1.0 / 9 - u2 * (1.0 / 11)))));
    const DoubleDouble& a = tables::atanOf256ths[j];
    const DoubleDouble s = fastTwoSum(a.hi, u.hi);
    return fastTwoSum(s.hi, ((rest + u.lo) + a.lo) + s.lo);
}

// The quick try's kernel: B + sigma atan(small/big) for 0 < small <= big,
// qh their quotient rounded (or exact), B = 0 or B >= pi/2. With c = j/256
// for j = nearest(256 qh (1 - 2^-30)), so that |q - c| <= 2^-9 (1 + 2^-20)
// and q > c/2 where j > 0,
//   u = (small - c big)/(big + c small),
// both sides as double-double: b1 and s1 are big and small cut to 44 bits,
// so that c b1 and c s1 are exact (c has 9 bits), small - c b1 is exact
// (Sterbenz) and big + c s1 a fast two-sum; c b2 and c s2 add 2^-97 big at
// most. u = uh + ul by one reciprocal: uh is num.hi/den.hi cut to 26 bits
// and den.hi = den1 + den2 with den1 of 27, so that uh den1 is exact and
// so is num.hi less it (Sterbenz); the remainder, below 2^-25 num, times
// the reciprocal gives ul within 2^-77 u. |u| < 2^-8.99. The series, atan
// u - u to u^7 (the rest below 2^-84 and u^8/9 of u), takes num.hi/den.hi
// by the reciprocal, within 2^-52 of u (2^-70 u in the series), so that it
// need not wait for the correction. With the sums, below 2^-28:
// atan(small/big) within 2^-69 of itself where j > 0 (it is at least 2^-9)
// and 2^-69 of u where j = 0; B adds its 2^-107. atan's calls have big = 1
// (x <= 1) or small = 1, which spare the cuts' rests.
DoubleDouble atanQuickKernel(double small, double big, double qh, DoubleDouble b, double sigma, bool bigIsOne = false,
                             bool smallIsOne = false)
{
    // qh 256 a hair smaller, rounded to an integer by the shift, j in its low bits.
    constexpr double shift = 0x1.8p52;
    const double shifted = qh * (256.0 - 0x1p-22) + shift;
    const int j = static_cast<int>(std::bit_cast<uint64_t>(shifted));
    const double c = (shifted - shift) * 0x1p-8;
    const double b1 = cut(big, 9), s1 = cut(small, 9);
    const DoubleDouble num = bigIsOne ? DoubleDouble{small - c, 0.0} : twoSum(small - c * b1, -(c * (big - b1)));
    const DoubleDouble d = fastTwoSum(big, c * s1);
    const double den = d.hi, denLo = smallIsOne ? d.lo : d.lo + c * (small - s1);
    const double inverse = 1.0 / den;
    const double u = num.hi * inverse;
    const double uh = cut(u, 27), den1 = cut(den, 26), den2 = den - den1;
    const double ul = (((num.hi - uh * den1) - uh * den2) + (num.lo - uh * denLo)) * inverse;
    const double u2 = u * u;
    const double rest = (u * u2) * (-1.0 / 3 + u2 * (0.2 - u2 * (1.0 / 7)));
    const DoubleDouble& a = tables::atanOf256ths[j];
    const DoubleDouble t = fastTwoSum(a.hi, uh);
    const DoubleDouble h = fastTwoSum(b.hi, sigma * t.hi);
    return {h.hi, h.lo + (b.lo + sigma * (t.lo + ((a.lo + ul) + rest)))};
}

// Exponent of a finite nonzero double: |x| in [2^e, 2^(e+1)).
int exponentOf(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x) & ~(uint64_t{1} << 63);
    const int biased = static_cast<int>(bits >> 52);
    if (biased != 0)
        return biased - 1023;
    return -1011 - std::countl_zero(bits); // subnormal
}

// |big| >= |small| > 0 brought to big in [1, 2) by one power of two; the
// exponent difference at most 900 keeps small normal.
struct Scaled {
    double big, small;
};
Scaled scaledPair(double big, double small)
{
    if (big < 0x1p-900) {
        big *= 0x1p600;
        small *= 0x1p600;
    }
    const int e = exponentOf(big);
    const double f = e <= 1022 ? powerOfTwo(-e) : 0x1p-1023;
    return {big * f, small * f};
}

// theta from the first octant to the quadrant of (x, y).
Fixed placed(Fixed theta, bool swapped, bool xNegative)
{
    if (swapped)
        theta = subtract(accurate::piOver2(), theta);
    if (xNegative)
        theta = subtract(accurate::pi(), theta);
    return theta;
}

} // namespace

DoubleDouble atanFast(double x)
{
    const double ax = std::fabs(x);
    DoubleDouble v = ax <= 1.0 ? atanOfUnit({ax, 0.0})
                               : add(tables::piOver2, neg(atanOfUnit(div({1.0, 0.0}, {ax, 0.0}))));
    return x < 0 ? neg(v) : v;
}

DoubleDouble atan2Fast(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool swapped = ay > ax;
    const Scaled s = swapped ? scaledPair(ay, ax) : scaledPair(ax, ay);
    DoubleDouble v = atanOfUnit(div({s.small, 0.0}, {s.big, 0.0}));
    if (swapped)
        v = add(tables::piOver2, neg(v));
    if (x < 0)
        v = add(tables::pi, neg(v));
    return y < 0 ? neg(v) : v;
}

DoubleDouble atanQuick(double x)
{
    const double ax = std::fabs(x);
    const DoubleDouble v = ax <= 1.0 ? atanQuickKernel(ax, 1.0, ax, {0.0, 0.0}, 1.0, true, false)
                                     : atanQuickKernel(1.0, ax, 1.0 / ax, tables::piOver2, -1.0, false, true);
    return x < 0 ? neg(v) : v;
}

// The first octant's angle carried to the quadrant: pi/2 - theta where y is
// the larger, pi - that where x < 0.
DoubleDouble atan2Quick(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool swapped = ay > ax, xNegative = x < 0;
    const double big = swapped ? ay : ax, small = swapped ? ax : ay;
    const DoubleDouble b = swapped ? tables::piOver2 : xNegative ? tables::pi : DoubleDouble{0.0, 0.0};
    const double sigma = swapped == xNegative ? 1.0 : -1.0;
    const DoubleDouble v = atanQuickKernel(small, big, small / big, b, sigma);
    return y < 0 ? neg(v) : v;
}

// atan2 in fixed point. With the exponents within 64 of each other the
// quotient's series (accurate::atan) keeps 190 bits of it; further apart,
// atan q = q - q^3/3 with q < 2^-64 from the quotient's own significand.
double atan2Accurate(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const bool swapped = ay > ax, xNegative = x < 0;
    const double big = swapped ? ay : ax, small = swapped ? ax : ay;
    const double sign = y < 0 ? -1.0 : 1.0;
    const int gap = exponentOf(big) - exponentOf(small);
    if (gap <= 64) {
        const Scaled s = scaledPair(big, small);
        const double theta0 = atanOfUnit(div({s.small, 0.0}, {s.big, 0.0})).hi;
        const Fixed theta = accurate::atan(fixedFromDouble(s.small), fixedFromDouble(s.big), theta0);
        return sign * roundToDouble(placed(theta, swapped, xNegative), 0, accurate::errorUnits).value;
    }
    // q = Q 2^e with Q in [1, 2).
    const int eb = exponentOf(big), es = exponentOf(small);
    const auto significand = [](double v, int e) {
        return fixedFromDouble(e >= -1022 ? v * (e <= 1022 ? powerOfTwo(-e) : 0x1p-1023) : v * 0x1p600 * powerOfTwo(-e - 600));
    };
    const ScaledFixed q = divide(significand(small, es), significand(big, eb));
    const int e = q.scale + es - eb;
    if (!swapped && !xNegative) {
        // The result is q itself, less q^3/3: on q's own scale.
        Fixed v = q.value;
        if (2 * e > -280)
            v = subtract(v, shiftedRight(divide(multiply(q.value, multiply(q.value, q.value)), 3), -2 * e));
        Rounded r = roundToDouble(v, e, accurate::errorUnits);
        if (!r.decided) {
            // Only an exact quotient at a tie comes this close; atan q lies
            // just below it.
            const uint32_t units[Fixed::limbs] = {0, 0, 0, 0, 0, 0, 0, 0, 1u << 20};
            r = roundToDouble(subtract(v, fixedFromLimbs(units)), e, 0);
        }
        return sign * r.value;
    }
    const Fixed qf = -e < 280 ? shiftedRight(q.value, -e) : Fixed{};
    const Fixed theta = subtract(qf, divide(multiply(qf, multiply(qf, qf)), 3));
    return sign * roundToDouble(placed(theta, swapped, xNegative), 0, accurate::errorUnits).value;
}

} // namespace detail

namespace {

[[gnu::noinline]] double atanRest(double x)
{
    const double ax = std::fabs(x);
    if (ax < 0x1p-27)
        return x; // atan x rounds to x: x^3/3 is below 2^-55.5 x
    if (x != x)
        return x + x;
    if (ax >= 0x1p60)
        return x > 0 ? tables::piOver2.hi : -tables::piOver2.hi;
    double r;
    if (roundsSurely(detail::atanFast(x), 0x1.1p-67, r))
        return r;
    return detail::atan2Accurate(x, 1.0);
}

[[gnu::noinline]] double atan2Rest(double y, double x)
{
    if (x != x || y != y)
        return x + y;
    const double sign = std::signbit(y) ? -1.0 : 1.0;
    if (y == 0)
        return std::signbit(x) ? sign * tables::pi.hi : y;
    if (x == 0)
        return sign * tables::piOver2.hi;
    if (std::isinf(x)) {
        if (std::isinf(y))
            return sign * (x > 0 ? detail::piOver4 : detail::threePiOver4);
        return x > 0 ? sign * 0.0 : sign * tables::pi.hi;
    }
    if (std::isinf(y))
        return sign * tables::piOver2.hi;
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
    double r;
    if (big < small * 0x1p899 && roundsSurely(detail::atan2Fast(y, x), 0x1.1p-66, r))
        return r;
    return detail::atan2Accurate(y, x);
}

bool inQuickRange(double a) { return a >= 0x1p-400 && a <= 0x1p400; }

} // namespace

[[gnu::flatten]] double atan(double x)
{
    const double ax = std::fabs(x);
    double r;
    if (ax >= 0x1p-27 && ax < 0x1p60 && roundsSurely(detail::atanQuick(x), detail::atanQuickBound, r))
        return r;
    return atanRest(x);
}

[[gnu::flatten]] double atan2(double y, double x)
{
    double r;
    if (inQuickRange(std::fabs(x)) && inQuickRange(std::fabs(y)) &&
        roundsSurely(detail::atan2Quick(y, x), detail::atanQuickBound, r))
        return r;
    return atan2Rest(y, x);
}

} // namespace elementary
