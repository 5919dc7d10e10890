/*
 * Builds the weighted mixtures from which test arguments are drawn. Each function returns a list
 * of pieces, a weight with a lambda that makes one argument or one (y, x) pair from the generator
 * it is handed; oracle::draw and drawPairs do the choosing. Broad pieces cover the domain, while
 * narrow ones crowd the places where rounding or range handling is hardest. The lambdas capture
 * nothing, so all randomness comes from the caller's seed.
 */
#include "tests/elementary/sampling.h"

#include <cmath>
#include <cstdint>

namespace sampling {

using oracle::Arguments;

std::vector<oracle::Piece> exp()
{
    // The weights add up to 11, so the whole finite range gets 3 draws in 11. The narrow intervals
    // straddle the thresholds: ln(2^1024) is about 709.78, results turn subnormal below about
    // -708.40 and round to 0 below about -745.13.
    return {
        {2, [](Arguments& a) { return a.magnitude(-1074, 10); }},          // every scale, beyond both limits
        {3, [](Arguments& a) { return a.uniform(-745.2, 709.8); }},        // the whole finite range
        {2, [](Arguments& a) { return a.uniform(-50, 50); }},              // where the library works
        {1, [](Arguments& a) { return a.magnitude(-70, -20); }},           // near 0
        {1, [](Arguments& a) { return a.uniform(709.7, 709.8); }},         // overflow
        {1, [](Arguments& a) { return a.uniform(-745.2, -744.0); }},       // underflow to 0
        {1, [](Arguments& a) { return a.uniform(-708.5, -708.3); }},       // into the subnormals
    };
}

std::vector<oracle::Piece> exp10()
{
    // The same plan in powers of ten: overflow at about 308.25, subnormal results below about
    // -307.65, and 0 below about -323.61. Integers matter because 10^n is exactly a double for n
    // from 0 to 22.
    return {
        {2, [](Arguments& a) { return a.magnitude(-1074, 9); }},
        {3, [](Arguments& a) { return a.uniform(-323.7, 308.3); }},
        {2, [](Arguments& a) { return a.uniform(-20, 20); }},
        {1, [](Arguments& a) { return a.near(std::floor(a.uniform(-330, 310)), 2); }}, // at and beside integers
        {1, [](Arguments& a) { return a.magnitude(-70, -20); }},
        {1, [](Arguments& a) { return a.uniform(308.2, 308.3); }},
        {1, [](Arguments& a) { return a.uniform(-323.7, -323.0); }},
        {1, [](Arguments& a) { return a.uniform(-307.7, -307.6); }},
    };
}

namespace {

// Folds negative draws onto the logarithm's domain; a zero stays zero.
double positive(double x) { return std::fabs(x); }

std::vector<oracle::Piece> logarithms(bool decimal)
{
    // The addends of the fourth piece have either sign, so arguments fall on both sides of 1, and
    // the tiniest round away to leave exactly 1.
    std::vector<oracle::Piece> pieces = {
        {3, [](Arguments& a) { return positive(a.anyFinite()); }},              // every double, subnormals too
        {1, [](Arguments& a) { return positive(a.magnitude(-1074, -1022)); }},
        {2, [](Arguments& a) { return a.uniform(0.5, 2.0); }},
        {2, [](Arguments& a) { return 1.0 + a.magnitude(-60, -5); }},          // near the zero at 1
        {2, [](Arguments& a) { return a.uniform(0, 1e6); }},
    };
    // The floor gives exponents from -20 to 22, and 10^22 is the largest power of ten that a
    // double holds exactly. Moving up to 2 ulps away tests results that lie very close to an
    // integer.
    if (decimal)
        pieces.push_back({1, [](Arguments& a) { return a.near(std::pow(10.0, std::floor(a.uniform(-20, 23))), 2); }});
    return pieces;
}

} // namespace

std::vector<oracle::Piece> log() { return logarithms(false); }
std::vector<oracle::Piece> log10() { return logarithms(true); }

std::vector<oracle::Piece> trigonometric()
{
    // Near a multiple of pi/2 the reduced argument is tiny and most leading bits cancel, so those
    // draws test the precision of the reduction, with multipliers of up to 62 bits.
    return {
        {2, [](Arguments& a) { return a.uniform(-10, 10); }},
        {2, [](Arguments& a) { return a.uniform(-3.2, 3.2); }},
        {2, [](Arguments& a) { return a.magnitude(-30, 1023); }},             // huge arguments
        {1, [](Arguments& a) { return a.magnitude(18, 22); }},                // either side of Cody-Waite's limit
        {2, [](Arguments& a) { return a.nearMultipleOfHalfPi(62); }},         // near the zeros and poles
        {1, [](Arguments& a) { return a.magnitude(-1074, -20); }},            // near 0
        {1, [](Arguments& a) { return a.anyFinite(); }},
    };
}

std::vector<oracle::Piece> atan()
{
    // From 2^55 on, atan(x) differs from pi/2 by about 1/|x|, at most 2^-55, which is less than
    // half an ulp of the result, 2^-53.
    return {
        {2, [](Arguments& a) { return a.uniform(-10, 10); }},
        {2, [](Arguments& a) { return a.magnitude(-30, 1023); }},
        {1, [](Arguments& a) { return a.uniform(0.9, 1.1); }},
        {1, [](Arguments& a) { return a.magnitude(-1074, -20); }},
        {1, [](Arguments& a) { return a.magnitude(55, 65); }},
        {1, [](Arguments& a) { return a.anyFinite(); }},
    };
}

std::vector<oracle::Piece> hyperbolic()
{
    // The overflow piece spans two limits: e^x alone overflows above about 709.78, but sinh and
    // cosh, close to e^x / 2, stay finite up to about 710.48.
    return {
        {2, [](Arguments& a) { return a.uniform(-10, 10); }},
        {2, [](Arguments& a) { return a.magnitude(-40, 10); }},
        {1, [](Arguments& a) { return a.uniform(-0.3, 0.3); }},              // the series' range and beyond
        {1, [](Arguments& a) { return (a.coin() ? 1 : -1) * a.uniform(708.9, 710.5); }}, // overflow
        {1, [](Arguments& a) { return a.magnitude(-1074, -20); }},
        {1, [](Arguments& a) { return a.anyFinite(); }},
    };
}

std::vector<oracle::PairPiece> atan2()
{
    // Pairs are in the order (y, x), as atan2 takes them.
    return {
        {2, [](Arguments& a) { return std::pair{a.anyFinite(), a.anyFinite()}; }},
        {2, [](Arguments& a) { return std::pair{a.uniform(-10, 10), a.uniform(-10, 10)}; }},
        {1, [](Arguments& a) { const double x = a.magnitude(-1074, 1023); return std::pair{a.near(x, 4), x}; }}, // |y| near |x|
        {1, [](Arguments& a) {                                                    // far apart, either way
             const double x = a.magnitude(-1000, 1000);
             // The ratio y/x goes down to about 2^-1099, so y may become subnormal or zero; the
             // swap below makes x the small one half of the time.
             const double y = x * std::ldexp(1.0 + a.uniform(0, 1), -static_cast<int>(a.bits() % 1100));
             return a.coin() ? std::pair{y, x} : std::pair{x, y}; }},
        {1, [](Arguments& a) { return std::pair{a.magnitude(-1074, -1000), a.magnitude(-1074, -1000)}; }},
        {1, [](Arguments& a) { return std::pair{a.magnitude(-60, -20), -a.uniform(0.5, 2)}; }}, // near the cut at pi
    };
}

namespace {

// x = a^2 - b^2, y = 2ab, sqrt(x^2 + y^2) = a^2 + b^2: an odd a^2 + b^2
// of 54 bits is a tie; scaled by a power of two.
std::pair<double, double> pythagoreanTie(Arguments& a)
{
    for (;;) {
        // p has exactly 27 bits and q lies in 1 to 2^26.
        const uint64_t p = (a.bits() >> 37) | (uint64_t{1} << 26), q = (a.bits() >> 38) + 1;
        // Opposite parity makes p^2 + q^2 odd, and q < p keeps x positive.
        if (q >= p || ((p ^ q) & 1) == 0)
            continue;
        const uint64_t m = p * p + q * q;
        // An odd m in [2^53, 2^54) lies midway between two doubles, which are 2 apart there. p =
        // 2^26 + 1 and q = 2^26 give m = 2^53 + 2^27 + 1. The last condition makes p^2 - q^2 exact
        // as a double; 2pq is exact already, since pq < 2^53.
        if (m < (uint64_t{1} << 53) || m >= (uint64_t{1} << 54) || p * p - q * q >= (uint64_t{1} << 53))
            continue;
        // Scales from -1070 to 959 keep both legs exact and the hypotenuse normal and finite, so
        // the tie survives the scaling.
        const int scale = static_cast<int>(a.bits() % 2030) - 1070;
        const double x = std::ldexp(static_cast<double>(p * p - q * q), scale);
        const double y = std::ldexp(static_cast<double>(2 * p * q), scale);
        return a.coin() ? std::pair{x, y} : std::pair{y, x};
    }
}

} // namespace

std::vector<oracle::PairPiece> hypot()
{
    // In the third piece the second leg is 2^-64 to 2 times the first, from no effect on the
    // result to a dominant one.
    return {
        {2, [](Arguments& a) { return std::pair{a.anyFinite(), a.anyFinite()}; }},
        {2, [](Arguments& a) { return std::pair{a.uniform(-10, 10), a.uniform(-10, 10)}; }},
        {1, [](Arguments& a) { const double x = a.magnitude(-1074, 1023); return std::pair{x, x * a.magnitude(-64, 0)}; }},
        {1, [](Arguments& a) { return std::pair{a.magnitude(1015, 1023), a.magnitude(1015, 1023)}; }}, // overflow
        {1, [](Arguments& a) { return std::pair{a.magnitude(-1074, -1015), a.magnitude(-1074, -1015)}; }}, // subnormal
        {1, pythagoreanTie},
    };
}

} // namespace sampling
