/*
 * Computes reference results with MPFR and compares double functions with them. An argument is
 * loaded exactly into a 53-bit number, the MPFR function rounds its result once, and
 * finishRounding turns that into the double, subnormals included; error and midpoint measurements
 * use a 300-bit result instead. Arguments wraps one seeded generator, from which draw both picks a
 * piece of the mixture and lets that piece make its value, so changing a piece also changes the
 * arguments drawn after it. The check functions tie these together by comparing bits and
 * collecting a Report.
 */
#include "tests/elementary/mpfr_oracle.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace oracle {

namespace {

// The double format in MPFR's terms: 53 bits, exponents of IEEE 754.
struct DoubleRange {
    // MPFR significands lie in [1/2, 1), so the smallest subnormal 2^-1074 is 1/2 * 2^-1073 and
    // has exponent -1073, while the largest double, just under 2^1024, has exponent 1024.
    DoubleRange()
    {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
    }
};
// Exists only for its constructor's effect on MPFR's exponent range, which mpfr_subnormalize
// reads.
const DoubleRange doubleRange;

// Owns one mpfr_t from init to clear. Copying is deleted because two owners would clear the same
// limbs.
struct Number {
    explicit Number(mpfr_prec_t bits) { mpfr_init2(v, bits); }
    ~Number() { mpfr_clear(v); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_t v;
};

double finishRounding(Number& r, int ternary)
{
    // The ternary value tells on which side of r the exact result lies. Without it a subnormal
    // would be rounded twice: a result first rounded onto a midpoint of the coarser subnormal grid
    // would look like a tie.
    ternary = mpfr_subnormalize(r.v, ternary, MPFR_RNDN);
    return mpfr_get_d(r.v, MPFR_RNDN);
}

// Relative error of (hi + lo) 2^k against exact, which must not be zero because it is the divisor.
double errorOf(Number& exact, elementary::DoubleDouble v, int k)
{
    Number a(300), b(300);
    mpfr_set_d(a.v, v.hi, MPFR_RNDN);
    mpfr_set_d(b.v, v.lo, MPFR_RNDN);
    mpfr_add(a.v, a.v, b.v, MPFR_RNDN);
    mpfr_mul_2si(a.v, a.v, k, MPFR_RNDN);
    mpfr_sub(a.v, a.v, exact.v, MPFR_RNDN);
    mpfr_div(a.v, a.v, exact.v, MPFR_RNDN);
    return std::fabs(mpfr_get_d(a.v, MPFR_RNDN));
}

// In ulps of the double nearest to it, the distance of v to the nearest midpoint.
double midpointDistance(Number& exact)
{
    // Zero, infinities and NaN count as lying on a double, as far from a midpoint as possible.
    if (!mpfr_number_p(exact.v) || mpfr_zero_p(exact.v))
        return 0.5;
    const double d = mpfr_get_d(exact.v, MPFR_RNDN);
    if (std::isinf(d))
        return 0.5;
    const double up = std::nextafter(d, INFINITY), down = std::nextafter(d, -INFINITY);
    // The spacing is taken on the side where the exact value lies, since it halves below a power
    // of two. For 1 - 2^-55, d is 1 and the ulp 2^-53, so off is 0.25 and the distance 0.25.
    const double ulp = mpfr_cmp_d(exact.v, d) >= 0 ? up - d : d - down;
    Number diff(300);
    mpfr_sub_d(diff.v, exact.v, d, MPFR_RNDN);
    const double off = std::fabs(mpfr_get_d(diff.v, MPFR_RNDN)) / ulp; // in [0, 0.5]
    return 0.5 - off;
}

} // namespace

// The oracle's numbers are made once a thread: the campaign calls it 10^9 times.
double rounded(Unary f, double x)
{
    thread_local Number a(53), r(53);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    return finishRounding(r, f(r.v, a.v, MPFR_RNDN));
}

double rounded(Binary f, double y, double x)
{
    thread_local Number a(53), b(53), r(53);
    mpfr_set_d(a.v, y, MPFR_RNDN);
    mpfr_set_d(b.v, x, MPFR_RNDN);
    return finishRounding(r, f(r.v, a.v, b.v, MPFR_RNDN));
}

double relativeError(Unary f, double x, elementary::DoubleDouble v, int k)
{
    Number a(53), exact(300);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    f(exact.v, a.v, MPFR_RNDN);
    return errorOf(exact, v, k);
}

double relativeError(Binary f, double y, double x, elementary::DoubleDouble v, int k)
{
    Number a(53), b(53), exact(300);
    mpfr_set_d(a.v, y, MPFR_RNDN);
    mpfr_set_d(b.v, x, MPFR_RNDN);
    f(exact.v, a.v, b.v, MPFR_RNDN);
    return errorOf(exact, v, k);
}

double distanceToMidpoint(Unary f, double x)
{
    Number a(53), exact(300);
    mpfr_set_d(a.v, x, MPFR_RNDN);
    f(exact.v, a.v, MPFR_RNDN);
    return midpointDistance(exact);
}

double distanceToMidpoint(Binary f, double y, double x)
{
    Number a(53), b(53), exact(300);
    mpfr_set_d(a.v, y, MPFR_RNDN);
    mpfr_set_d(b.v, x, MPFR_RNDN);
    f(exact.v, a.v, b.v, MPFR_RNDN);
    return midpointDistance(exact);
}

bool sameDouble(double a, double b)
{
    // Comparing bits makes 0.0 and -0.0 differ, so a wrong sign of zero counts as misrounded.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

std::size_t randomCount()
{
#if defined(__SANITIZE_ADDRESS__)
    return 100000;
#else
    return 1000000;
#endif
}

double Arguments::anyFinite()
{
    for (;;) {
        // Only an all-ones exponent is rejected, 1 pattern in 2048, so the loop seldom repeats.
        const double x = std::bit_cast<double>(rng_());
        if (std::isfinite(x))
            return x;
    }
}

double Arguments::magnitude(int lowestExponent, int highestExponent)
{
    // Both ends are included, and highestExponent must not be below lowestExponent, or the modulus
    // is zero or wraps.
    const int e = lowestExponent + static_cast<int>(rng_() % static_cast<uint64_t>(highestExponent - lowestExponent + 1));
    const double significand = 1.0 + static_cast<double>(rng_() >> 12) * 0x1p-52;
    // The 52 random bits put the significand in [1, 2) exactly; ldexp then rounds only when the
    // result is subnormal.
    const double x = std::ldexp(significand, e);
    return coin() ? -x : x;
}

double Arguments::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

double Arguments::near(double x, int ulps)
{
    const int steps = static_cast<int>(rng_() % static_cast<uint64_t>(ulps + 1));
    const double toward = coin() ? INFINITY : -INFINITY;
    for (int k = 0; k < steps; ++k)
        x = std::nextafter(x, toward);
    return x;
}

double Arguments::nearMultipleOf(double step, double limit)
{
    // k is a whole number from 0 up to limit / step, so step must be positive.
    const double k = std::floor(uniform(0, limit / step));
    return near((coin() ? 1 : -1) * k * step, 4);
}

double Arguments::nearMultipleOfHalfPi(int bits)
{
    // k pi/2 from MPFR, k < 2^bits with its own random length.
    const int length = 1 + static_cast<int>(rng_() % static_cast<uint64_t>(bits));
    // Keeps length random bits and forces the top one: length 3 gives k from 4 to 7. Drawing the
    // length first makes small multiples as frequent as huge ones; bits may be at most 64.
    const uint64_t k = (rng_() >> (64 - length)) | (uint64_t{1} << (length - 1));
    Number p(1200);
    mpfr_const_pi(p.v, MPFR_RNDN);
    // k pi/2 is built as (k >> 1) pi, plus pi/2 when k is odd: k = 5 gives 2 pi + pi/2.
    mpfr_mul_ui(p.v, p.v, static_cast<unsigned long>(k >> 1), MPFR_RNDN);
    if (k & 1) {
        Number half(1200);
        mpfr_const_pi(half.v, MPFR_RNDN);
        mpfr_div_2ui(half.v, half.v, 1, MPFR_RNDN);
        mpfr_add(p.v, p.v, half.v, MPFR_RNDN);
    }
    const double x = near(mpfr_get_d(p.v, MPFR_RNDN), 3);
    return coin() ? -x : x;
}

std::vector<double> draw(std::size_t count, uint64_t seed, const std::vector<Piece>& pieces)
{
    Arguments a(seed);
    double total = 0;
    for (const Piece& p : pieces)
        total += p.weight;
    std::vector<double> xs;
    xs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        double pick = a.uniform(0, total);
        std::size_t k = 0;
        // Walks the weights: with 3, 1, 2 a pick of 3.5 leaves 0.5 after the first and selects the
        // second. The bound on k keeps rounding in the subtractions from running past the last
        // piece; pieces must not be empty.
        while (k + 1 < pieces.size() && pick >= pieces[k].weight) {
            pick -= pieces[k].weight;
            ++k;
        }
        xs.push_back(pieces[k].draw(a));
    }
    return xs;
}

Pairs drawPairs(std::size_t count, uint64_t seed, const std::vector<PairPiece>& pieces)
{
    // Each pair piece becomes a single piece that returns y and appends x to p.xs on the side. As
    // draw calls one piece per element, in order, ys[i] and xs[i] stay a pair.
    std::vector<Piece> columns;
    Pairs p;
    p.ys.reserve(count);
    p.xs.reserve(count);
    for (const PairPiece& piece : pieces)
        columns.push_back({piece.weight, [&piece, &p](Arguments& a) {
                               const auto [y, x] = piece.draw(a);
                               p.xs.push_back(x);
                               return y;
                           }});
    p.ys = draw(count, seed, columns);
    return p;
}

namespace {

void note(Report& r, const char* text)
{
    // Every misrounding is counted, but only the first eight are kept as text.
    if (++r.misrounded <= 8)
        r.examples += text;
}

} // namespace

Report check(double (*ours)(double), Unary f, const std::vector<double>& xs)
{
    Report r;
    for (double x : xs) {
        const double got = ours(x), want = rounded(f, x);
        if (!sameDouble(got, want)) {
            char text[160];
            std::snprintf(text, sizeof text, "  f(%a) = %a, correctly rounded %a\n", x, got, want);
            note(r, text);
        }
    }
    return r;
}

Report check(double (*ours)(double, double), Binary f, const std::vector<double>& ys, const std::vector<double>& xs)
{
    Report r;
    // The length comes from xs, so ys must hold at least as many elements.
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double got = ours(ys[i], xs[i]), want = rounded(f, ys[i], xs[i]);
        if (!sameDouble(got, want)) {
            char text[200];
            std::snprintf(text, sizeof text, "  f(%a, %a) = %a, correctly rounded %a\n", ys[i], xs[i], got, want);
            note(r, text);
        }
    }
    return r;
}

} // namespace oracle
