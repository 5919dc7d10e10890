// The generated tables against MPFR: each double-double within 2^-104 of
// its value (the ones on a grid, of their stated accuracy), the pieces of
// the reductions as narrow as their exact products need, and the log bins'
// c within 2^-8 of every significand's reciprocal.
#include "elementary/tables.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/elementary/mpfr_oracle.h"

namespace {

using elementary::DoubleDouble;

// |hi + lo - v| / |v| for v from MPFR.
double errorAgainst(DoubleDouble d, const mpfr_t v)
{
    mpfr_t e;
    mpfr_init2(e, 400);
    mpfr_set_d(e, d.hi, MPFR_RNDN);
    mpfr_add_d(e, e, d.lo, MPFR_RNDN);
    mpfr_sub(e, e, v, MPFR_RNDN);
    // For v = 0 the division is skipped and the absolute error is returned.
    if (!mpfr_zero_p(v))
        mpfr_div(e, e, v, MPFR_RNDN);
    const double r = std::fabs(mpfr_get_d(e, MPFR_RNDN));
    mpfr_clear(e);
    return r;
}

int significantBits(double x)
{
    // Restores the implicit leading bit, then counts from it down to the last set bit: 1.5 has 51
    // trailing zeros and gives 2. Valid for normal x, as a subnormal has no implicit bit.
    const uint64_t m = (std::bit_cast<uint64_t>(x) & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    return 53 - std::countr_zero(m);
}

// Whether x is a multiple of 2^-bits.
bool onGrid(double x, int bits) { return std::ldexp(x, bits) == std::floor(std::ldexp(x, bits)); }

TEST(ElementaryTables, AgreeWithMpfr)
{
    namespace t = elementary::tables;
    mpfr_t v, w;
    mpfr_inits2(400, v, w, static_cast<mpfr_ptr>(nullptr));
    for (int j = 0; j < 256; ++j) {
        mpfr_set_si(v, j, MPFR_RNDN);
        mpfr_div_2ui(v, v, 8, MPFR_RNDN);
        mpfr_ui_pow(v, 2, v, MPFR_RNDN);
        // The bound is looser than 2^-104 because hi is cut to a grid of 2^-22. That leaves lo up
        // to 2^-23, and rounding lo to 53 bits can cost 2^-77.
        EXPECT_LT(errorAgainst(t::exp2Over256[j], v), 0x1p-77) << j;
        EXPECT_TRUE(onGrid(t::exp2Over256[j].hi, 22)) << j;
        EXPECT_LE(std::fabs(t::exp2Over256[j].lo), 0x1p-23) << j;
    }
    // The last entry, 203/256 or about 0.793, lies just beyond pi/4.
    for (int j = 0; j < 204; ++j) {
        mpfr_set_si(v, j, MPFR_RNDN);
        mpfr_div_2ui(v, v, 8, MPFR_RNDN);
        mpfr_sin(w, v, MPFR_RNDN);
        // sin(0) is zero and has no relative error, so only the cosine is checked at j = 0. The
        // arctangents below start at 1 for the same reason.
        if (j > 0) {
            EXPECT_LT(errorAgainst(t::sinCosOf256ths[j].sin, w), 0x1p-104) << j;
        }
        mpfr_cos(w, v, MPFR_RNDN);
        EXPECT_LT(errorAgainst(t::sinCosOf256ths[j].cos, w), 0x1p-104) << j;
    }
    for (int j = 1; j <= 256; ++j) {
        mpfr_set_si(v, j, MPFR_RNDN);
        mpfr_div_2ui(v, v, 8, MPFR_RNDN);
        mpfr_atan(w, v, MPFR_RNDN);
        EXPECT_LT(errorAgainst(t::atanOf256ths[j], w), 0x1p-104) << j;
    }
    for (int i = 0; i < 256; ++i) {
        const t::LogBin& b = t::logBins[i];
        // A c of 9 bits times a 53-bit significand needs at most 62 bits.
        EXPECT_LE(significantBits(b.c), 9) << i;
        mpfr_set_d(v, b.c, MPFR_RNDN);
        mpfr_log(v, v, MPFR_RNDN);
        mpfr_neg(v, v, MPFR_RNDN);
        // For c = 1 the logarithm is zero, and a relative error would have no meaning.
        if (b.c != 1.0) {
            EXPECT_LT(errorAgainst({b.minusLogHi, b.minusLogLo}, v), 0x1p-90) << i;
            mpfr_set_ui(w, 10, MPFR_RNDN);
            mpfr_log(w, w, MPFR_RNDN);
            mpfr_div(v, v, w, MPFR_RNDN);
            EXPECT_LT(errorAgainst({b.minusLog10Hi, b.minusLog10Lo}, v), 0x1p-88) << i;
        }
        // On a grid of 2^-42, sums below 2^11 in magnitude fit a double's 53 bits and are
        // therefore exact.
        EXPECT_TRUE(onGrid(b.minusLogHi, 42) && onGrid(b.minusLog10Hi, 43)) << i;
        // The bin's significands: m1 in [1 + i/256, 1 + (i+1)/256), halved from bin 106 on.
        for (double m1 : {1 + i / 256.0, std::nextafter(1 + (i + 1) / 256.0, 0.0)}) {
            // m * c - 1 is linear in m, so testing the first and last double of a bin covers
            // everything between. Halving from bin 106, where m1 = 1.4140625, puts all
            // significands in [0.70703125, 1.4140625).
            const double m = i >= 106 ? m1 / 2 : m1;
            EXPECT_LT(std::fabs(m * b.c - 1), 0x1p-8) << i;
        }
    }
    mpfr_const_pi(v, MPFR_RNDN);
    EXPECT_LT(errorAgainst(t::pi, v), 0x1p-104);
    mpfr_div_2ui(w, v, 1, MPFR_RNDN);
    EXPECT_LT(errorAgainst(t::piOver2, w), 0x1p-104);
    // A 33-bit piece times a whole number of up to 20 bits is exact in 53 bits. The fourth piece
    // is not restricted, as nothing is left to subtract after it.
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(significantBits(t::piOver2Pieces[k]), 33);
    // Takes the pieces off one by one, so w ends as the part of pi/2 that all four together miss.
    mpfr_sub_d(w, w, t::piOver2Pieces[0], MPFR_RNDN);
    mpfr_sub_d(w, w, t::piOver2Pieces[1], MPFR_RNDN);
    mpfr_sub_d(w, w, t::piOver2Pieces[2], MPFR_RNDN);
    mpfr_sub_d(w, w, t::piOver2Pieces[3], MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(w, MPFR_RNDN)), 0x1p-155);
    mpfr_const_log2(v, MPFR_RNDN);
    EXPECT_LT(errorAgainst(t::ln2, v), 0x1p-104);
    // 42 bits leave room for an exact product with an 11-bit exponent.
    EXPECT_LE(significantBits(t::ln2Pieces[0]), 42);
    // Only the first two of the three pieces must be narrow; 34 bits allow exact products with
    // factors of up to 19 bits.
    for (const double* pieces : {t::ln2Over256Pieces, t::log10Of2Over256Pieces})
        for (int k = 0; k < 2; ++k)
            EXPECT_LE(significantBits(pieces[k]), 34);
    // A 26-bit head times a 27-bit factor fits 53 bits exactly. The narrow heads are also why the
    // two sums below get looser bounds than a full double-double.
    EXPECT_LE(significantBits(t::ln10Pieces[0]), 26);
    EXPECT_LE(significantBits(t::inverseLn10Pieces[0]), 27);
    mpfr_set_ui(w, 10, MPFR_RNDN);
    mpfr_log(w, w, MPFR_RNDN);
    EXPECT_LT(errorAgainst(t::ln10, w), 0x1p-104);
    EXPECT_LT(errorAgainst({t::ln10Pieces[0], t::ln10Pieces[1]}, w), 0x1p-78);
    mpfr_ui_div(w, 1, w, MPFR_RNDN);
    EXPECT_LT(errorAgainst({t::inverseLn10Pieces[0], t::inverseLn10Pieces[1]}, w), 0x1p-80);
    // Inverts back to ln 10, so that v, still holding ln 2, becomes log10(2). The loop below
    // relies on v keeping that value.
    mpfr_ui_div(w, 1, w, MPFR_RNDN);
    mpfr_div(v, v, w, MPFR_RNDN);
    EXPECT_LT(errorAgainst(t::log10Of2, v), 0x1p-104);
    // The pieces of ln2/256 and log10(2)/256 add up to within 2^-130 of them.
    mpfr_const_log2(w, MPFR_RNDN);
    for (const double* pieces : {t::ln2Over256Pieces, t::log10Of2Over256Pieces}) {
        // On the first pass w is ln 2, on the second log10(2), copied from v at the end of the
        // first.
        mpfr_div_2ui(w, w, 8, MPFR_RNDN);
        for (int k = 0; k < 3; ++k)
            mpfr_sub_d(w, w, pieces[k], MPFR_RNDN);
        EXPECT_LT(std::fabs(mpfr_get_d(w, MPFR_RNDN)), 0x1p-130);
        mpfr_set(w, v, MPFR_RNDN); // log10(2) for the second
    }
    // 2/pi's bits: the first limbs against MPFR's.
    mpfr_const_pi(v, MPFR_RNDN);
    mpfr_ui_div(v, 2, v, MPFR_RNDN);
    for (int k = 0; k < 8; ++k) {
        // Each step moves the next 32 bits of 2/pi above the binary point, compares them as an
        // integer and subtracts them, most significant limb first. Eight limbs use 256 of the 400
        // bits, so rounding in v does not reach them.
        mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
        mpfr_floor(w, v);
        EXPECT_EQ(mpfr_get_ui(w, MPFR_RNDN), t::twoOverPiLimbs[k]) << k;
        mpfr_sub(v, v, w, MPFR_RNDN);
    }
    mpfr_clears(v, w, static_cast<mpfr_ptr>(nullptr));
}

} // namespace
