// The long campaign: COUNT arguments of one function drawn as the tests draw
// them (from SEED), each result held against MPFR. Prints the misrounded
// count, how many arguments needed the accurate path, and those among them
// whose results lay closest to a midpoint, for the table of hard cases.
//   elementary_campaign FUNCTION COUNT SEED
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "elementary/arc_tangent.h"
#include "elementary/elementary.h"
#include "elementary/exponential.h"
#include "elementary/hyperbolic.h"
#include "elementary/hypot.h"
#include "elementary/logarithm.h"
#include "elementary/rounding_test.h"
#include "elementary/trigonometric.h"
#include "tests/elementary/mpfr_oracle.h"
#include "tests/elementary/sampling.h"

namespace {

using elementary::roundsSurely;
namespace d = elementary::detail;

// The correctly rounded value in r is dropped: the campaign needs just the yes or no.
bool decides(elementary::DoubleDouble v, double bound)
{
    double r;
    return roundsSurely(v, bound, r);
}

// Whether f(x) is settled without the accurate path: by a special case or
// range of its own, the quick try or the double-double path, as the
// functions themselves decide.
bool expSettled(double x, d::ScaledDoubleDouble (*quick)(double), double lo, double hi)
{
    // Only the pair v is tested, not its scale k: a power of two moves no midpoint while the
    // result is normal, and the callers' ranges keep it so (exp(-707) is about 2^-1020). Outside
    // lo..hi the quick try is not consulted and the argument counts as slow.
    return x > lo && x < hi && decides(quick(x).v, d::expQuickBound);
}
// The comparison is written negated so that NaN, which fails every comparison, counts as settled.
// Between the two ranges, say at x = -720, the argument counts as slow.
bool fastExp(double x) { return !(x > -746.0) || x > 710.0 || expSettled(x, d::expQuick, -707.0, 709.0); }
bool fastExp10(double x)
{
    // For whole x from 0 to 27 the power is an exact integer and may be a tie, as 10^23 is. No
    // error bound above zero can decide a tie, so these must be taken before the quick try.
    return !(x > -324.0) || x > 309.0 || (x >= 0 && x <= 27 && x == std::floor(x)) ||
           expSettled(x, d::exp10Quick, -307.0, 307.0);
}
// True for zeros, negatives, NaN and +infinity; the negation is what catches NaN.
bool special(double x) { return !(x > 0 && x <= 0x1.fffffffffffffp1023); }
// The tests run from loose to tight bound and stop at the first that decides, so logFast is
// evaluated only where logQuick leaves the rounding open.
bool fastLog(double x) { return special(x) || decides(d::logQuick(x), 0x1p-59) || decides(d::logFast(x), 0x1.1p-67); }
bool fastLog10(double x)
{
    return special(x) || decides(d::log10Quick(x), 0x1p-58) || decides(d::log10Fast(x), 0x1.1p-66);
}
bool trigSpecial(double x, double tiny) { return std::fabs(x) < tiny || !std::isfinite(x); }
bool quickTrig(double x, elementary::DoubleDouble (*quick)(double))
{
    double r;
    // The bound here is absolute: a share of |hi| plus a fixed floor. Near a zero of sin or cos hi
    // shrinks and the floor takes over, which a purely relative bound would miss.
    return std::fabs(x) < 0x1p16 &&
           elementary::roundsSurelyWithin(quick(x), d::sinCosQuickBound * std::fabs(quick(x).hi) + d::sinCosQuickAbsolute, r);
}
bool fastSin(double x)
{
    return trigSpecial(x, 0x1p-26) || quickTrig(x, d::sinQuick) || decides(d::sinFast(x), 0x1.1p-67);
}
bool fastCos(double x)
{
    return trigSpecial(x, 0x1p-27) || quickTrig(x, d::cosQuick) || decides(d::cosFast(x), 0x1.1p-67);
}
bool fastTan(double x)
{
    // The quick try is passed over where sin or cos is below 2^-20, that is near the multiples of
    // pi/2, and tanFast decides alone. This includes small x: at 2^-25 the sine is already too
    // small.
    return trigSpecial(x, 0x1p-27) ||
           (std::fabs(x) < 0x1p16 && std::fabs(std::sin(x)) >= 0x1p-20 && std::fabs(std::cos(x)) >= 0x1p-20 &&
            decides(d::tanQuick(x), d::tanQuickBound)) ||
           decides(d::tanFast(x), 0x1.1p-66);
}
bool fastAtan(double x)
{
    // From 2^60 on atan x lies within 2^-60 of pi/2 in magnitude, too little to change how pi/2
    // rounds.
    return trigSpecial(x, 0x1p-27) || std::fabs(x) >= 0x1p60 || decides(d::atanQuick(x), d::atanQuickBound) ||
           decides(d::atanFast(x), 0x1.1p-67);
}
// The negated comparison takes NaN and infinity along with the overflowing arguments; sinh and
// cosh pass the largest double near 710.476. Arguments from 709 up to 711 are not special and get
// no quick try, so they count as slow.
bool hyperbolicSpecial(double x) { return std::fabs(x) < 0x1p-26 || !(std::fabs(x) < 711.0); }
bool hyperbolicSettled(const d::ScaledHyperbolic& s)
{
    double r;
    // The bound is scaled by the magnitude that comes with the result, not by the result itself,
    // because sinh may be much smaller than the terms it is the difference of.
    return elementary::roundsSurelyWithin(s.v, d::hyperbolicQuickBound * s.magnitude, r);
}
bool fastSinh(double x)
{
    const double ax = std::fabs(x);
    return hyperbolicSpecial(x) || (ax >= 0.25 && ax < 709 && hyperbolicSettled(d::sinhQuick(x))) ||
           (ax < 0.25 && decides(d::sinhSmall(x), d::sinhSmallBound));
}
bool fastCosh(double x) { return hyperbolicSpecial(x) || (std::fabs(x) < 709 && hyperbolicSettled(d::coshQuick(x))); }
bool fastAtan2(double y, double x)
{
    const double a = std::fmax(std::fabs(x), std::fabs(y)), b = std::fmin(std::fabs(x), std::fabs(y));
    // NaN has to be ruled out here, since fmax and fmin return the other argument when one is NaN.
    if (x != x || y != y || x == 0 || y == 0 || std::isinf(a))
        return true;
    const bool quick = b >= 0x1p-400 && a <= 0x1p400;
    // For large b the product b * 2^899 overflows to infinity; the comparison then still holds, as
    // a is finite here. Pairs further apart than that ratio count as slow.
    return (quick && decides(d::atan2Quick(y, x), d::atanQuickBound)) ||
           (a < b * 0x1p899 && decides(d::atan2Fast(y, x), 0x1.1p-66));
}
bool fastHypot(double y, double x)
{
    const double a = std::fmax(std::fabs(x), std::fabs(y)), b = std::fmin(std::fabs(x), std::fabs(y));
    // With b < a * 2^-60 the hypotenuse exceeds a by about b^2/(2a), less than a * 2^-121, far
    // below half an ulp.
    if (!(a <= 0x1.fffffffffffffp1023) || b == 0 || b < a * 0x1p-60)
        return true;
    if (b >= 0x1p-450 && a <= 0x1p500 && decides(d::hypotQuick(a, b), d::hypotQuickBound))
        return true;
    const d::ScaledHypot f = d::hypotFast(a, b);
    // The limits on k keep the scaled result off the subnormals and the overflow threshold, where
    // a test on v alone would not settle the final rounding.
    return f.k >= -1021 && f.k <= 1022 && decides(f.v, 0x1p-98);
}

// One row per function of one argument. The predicate fast has to follow the same ranges and
// bounds as ours: if they drift apart, the slow count and the list of hard cases are wrong while
// the misrounded count stays right.
struct Unary {
    const char* name;
    double (*ours)(double);
    oracle::Unary mpfr;
    std::vector<oracle::Piece> (*arguments)();
    bool (*fast)(double);
};
struct Binary {
    const char* name;
    double (*ours)(double, double);
    oracle::Binary mpfr;
    std::vector<oracle::PairPiece> (*arguments)();
    bool (*fast)(double, double);
};

const Unary unary[] = {
    {"exp", elementary::exp, mpfr_exp, sampling::exp, fastExp},
    {"exp10", elementary::exp10, mpfr_exp10, sampling::exp10, fastExp10},
    {"log", elementary::log, mpfr_log, sampling::log, fastLog},
    {"log10", elementary::log10, mpfr_log10, sampling::log10, fastLog10},
    {"sin", elementary::sin, mpfr_sin, sampling::trigonometric, fastSin},
    {"cos", elementary::cos, mpfr_cos, sampling::trigonometric, fastCos},
    {"tan", elementary::tan, mpfr_tan, sampling::trigonometric, fastTan},
    {"atan", elementary::atan, mpfr_atan, sampling::atan, fastAtan},
    {"sinh", elementary::sinh, mpfr_sinh, sampling::hyperbolic, fastSinh},
    {"cosh", elementary::cosh, mpfr_cosh, sampling::hyperbolic, fastCosh},
};
// Both functions take y first, and so do their predicates and the oracle calls in main.
const Binary binary[] = {
    {"atan2", elementary::atan2, mpfr_atan2, sampling::atan2, fastAtan2},
    {"hypot", elementary::hypot, mpfr_hypot, sampling::hypot, fastHypot},
};

// For functions of one argument y is 0 and x holds the argument.
struct Hard {
    double distance, y, x;
};

// Exact results and ties (distance 0) are cases of their own, and results
// below the normal range round on another grid: neither is listed.
void keep(std::vector<Hard>& hardest, Hard h, double result)
{
    // Both conditions are negated so that a NaN distance or result is dropped too; a NaN distance
    // would also break the ordering the sort relies on.
    if (!(h.distance > 0) || !(std::fabs(result) >= 0x1p-1022))
        return;
    hardest.push_back(h);
    // The list stays sorted and at most four long: with distances 1, 2, 3, 5 held, adding 4 sorts
    // it before 5, and 5 is popped.
    std::sort(hardest.begin(), hardest.end(), [](const Hard& a, const Hard& b) { return a.distance < b.distance; });
    if (hardest.size() > 4)
        hardest.pop_back();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: elementary_campaign FUNCTION COUNT SEED\n");
        return 2;
    }
    const std::string name = argv[1];
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    const uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    // Arguments are drawn and checked a million at a time, so memory does not grow with COUNT.
    constexpr std::size_t batch = 1000000;
    std::size_t misrounded = 0, slow = 0;
    std::vector<Hard> hardest;
    for (const Unary& f : unary) {
        if (name != f.name)
            continue;
        for (std::size_t done = 0; done < count; done += batch) {
            // Each batch gets its own seed, so a run can be repeated exactly: SEED 7 gives batch 2
            // the seed 7 * 1000003 + 2 = 7000023. The last batch is cut to what remains, so a
            // COUNT of 2500000 ends with 500000.
            const auto xs = oracle::draw(std::min(batch, count - done), seed * 1000003 + done / batch, f.arguments());
            misrounded += oracle::check(f.ours, f.mpfr, xs).misrounded;
            for (double x : xs)
                if (!f.fast(x)) {
                    ++slow;
                    // The MPFR distance is worked out for the slow arguments alone; one settled
                    // earlier was not close enough to a midpoint to matter.
                    keep(hardest, {oracle::distanceToMidpoint(f.mpfr, x), 0, x}, f.ours(x));
                }
        }
    }
    for (const Binary& f : binary) {
        if (name != f.name)
            continue;
        for (std::size_t done = 0; done < count; done += batch) {
            const auto p = oracle::drawPairs(std::min(batch, count - done), seed * 1000003 + done / batch, f.arguments());
            misrounded += oracle::check(f.ours, f.mpfr, p.ys, p.xs).misrounded;
            for (std::size_t i = 0; i < p.xs.size(); ++i)
                if (!f.fast(p.ys[i], p.xs[i])) {
                    ++slow;
                    keep(hardest, {oracle::distanceToMidpoint(f.mpfr, p.ys[i], p.xs[i]), p.ys[i], p.xs[i]},
                         f.ours(p.ys[i], p.xs[i]));
                }
        }
    }
    std::printf("%s seed %llu: %zu misrounded of %zu, %zu through the accurate path\n", name.c_str(),
                static_cast<unsigned long long>(seed), misrounded, count, slow);
    // Hexadecimal floats print the arguments exactly, so they can go into the table of hard cases
    // without a rounding of their own.
    for (const Hard& h : hardest)
        std::printf("  hard %s %a %a %.3g\n", name.c_str(), h.y, h.x, h.distance);
    // The exit status tells a script whether the run held: 0 for no misrounding, 1 for some, 2 for
    // wrong usage.
    return misrounded == 0 ? 0 : 1;
}
