/*
 * Checks the library's fixed-point numbers against MPFR: rounding to double, the decision whether
 * an error interval permits rounding, and products and quotients. Random Fixed values are
 * converted exactly by toMpfr, the same operation is done on both sides, and the results are
 * compared bit for bit or within an error bound.
 */
#include "elementary/multi_precision.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "tests/elementary/mpfr_oracle.h"

namespace {

using elementary::Fixed;

// A Fixed as an MPFR number (exact: 289 bits).
void toMpfr(mpfr_t out, const Fixed& a)
{
    mpfr_set_ui(out, 0, MPFR_RNDN);
    // Horner's scheme from the top limb down; the final division by 2^256 makes limb 8 the integer
    // part. The caller's out needs enough precision to keep every step exact.
    for (int k = Fixed::limbs - 1; k >= 0; --k) {
        mpfr_mul_2ui(out, out, 32, MPFR_RNDN);
        mpfr_add_ui(out, out, a.limb[k], MPFR_RNDN);
    }
    mpfr_div_2ui(out, out, 256, MPFR_RNDN);
    if (a.negative)
        mpfr_neg(out, out, MPFR_RNDN);
}

Fixed randomFixed(oracle::Arguments& a, int topLimb)
{
    Fixed f;
    for (int k = 0; k <= topLimb; ++k)
        f.limb[k] = static_cast<uint32_t>(a.bits());
    // Two bits of integer part keep the magnitude below 4.
    f.limb[8] &= 3;
    f.negative = a.coin();
    return f;
}

// Round to nearest even, subnormals and overflow included, for values and
// scales across the whole range of doubles; exact ties decided by the
// last kept bit, and an interval that holds a tie left undecided.
TEST(MultiPrecision, RoundsToTheNearestDoubleAtEveryScale)
{
    oracle::Arguments a(71);
    mpfr_t m;
    mpfr_init2(m, 400);
    for (int i = 0; i < 200000; ++i) {
        Fixed f = randomFixed(a, static_cast<int>(a.bits() % 9));
        if (i % 4 == 0) { // a tie: one bit set just below a 53-bit cut
            const int top = elementary::leadingBit(f);
            // Bits top to top - 52 are the 53 kept ones. With top = 255, bits 0 to 201 are cleared
            // and bit 202 is set, exactly half a unit of the last kept bit.
            if (top > 60)
                for (int k = 0; k < top - 53; ++k)
                    f.limb[k / 32] &= ~(uint32_t{1} << (k % 32));
            if (top > 60)
                f.limb[(top - 53) / 32] |= uint32_t{1} << ((top - 53) % 32);
        }
        // From -1150 to 1149, past both the underflow and the overflow limit of double.
        const int scale = static_cast<int>(a.bits() % 2300) - 1150;
        const elementary::Rounded r = elementary::roundToDouble(f, scale, 0);
        toMpfr(m, f);
        mpfr_mul_2si(m, m, scale, MPFR_RNDN);
        mpfr_t d;
        mpfr_init2(d, 53);
        const int t = mpfr_set(d, m, MPFR_RNDN);
        // Depends on the exponent range set in mpfr_oracle.cpp; with MPFR's wide default range a
        // subnormal would keep all 53 bits. The ternary t prevents a double rounding.
        mpfr_subnormalize(d, t, MPFR_RNDN);
        const double want = mpfr_get_d(d, MPFR_RNDN);
        mpfr_clear(d);
        ASSERT_TRUE(oracle::sameDouble(r.value, want)) << i << ": " << r.value << " against " << want;
    }
    mpfr_clear(m);
}

TEST(MultiPrecision, UndecidedWhenTheErrorReachesAMidpoint)
{
    // 1 + 2^-53 is the midpoint between 1 and its successor.
    const Fixed tie = elementary::add(elementary::fixedFromInteger(1), elementary::fixedFromDouble(0x1p-53));
    EXPECT_FALSE(elementary::roundToDouble(tie, 0, 1).decided);
    // 2^-250 is 64 units of the last fixed-point bit, 2^-256. An error of 128 units reaches back
    // to the tie, one of 32 does not, and the value then rounds up.
    const Fixed off = elementary::add(tie, elementary::fixedFromDouble(0x1p-250));
    EXPECT_FALSE(elementary::roundToDouble(off, 0, 1u << 7).decided);
    EXPECT_TRUE(elementary::roundToDouble(off, 0, 1u << 5).decided);
    EXPECT_EQ(elementary::roundToDouble(off, 0, 1u << 5).value, 0x1.0000000000001p0);
    EXPECT_EQ(elementary::roundToDouble(tie, 0, 0).value, 1.0);
}

TEST(MultiPrecision, ProductsAndQuotientsAgreeWithMpfr)
{
    oracle::Arguments a(72);
    mpfr_t x, y, z, w;
    // With 600 bits the product of two Fixed values is exact, so the difference below is the
    // library's error alone.
    mpfr_inits2(600, x, y, z, w, static_cast<mpfr_ptr>(nullptr));
    for (int i = 0; i < 20000; ++i) {
        Fixed p = randomFixed(a, 8), q = randomFixed(a, 8);
        p.limb[8] &= 1;
        // Puts the divisor in [1, 3), so it cannot be zero.
        q.limb[8] = 1 + (q.limb[8] & 1);
        toMpfr(x, p);
        toMpfr(y, q);
        mpfr_mul(z, x, y, MPFR_RNDN);
        toMpfr(w, elementary::multiply(p, q));
        mpfr_sub(w, w, z, MPFR_RNDN);
        // An absolute bound of four units of 2^-256, whereas the quotient below is held to a
        // relative one.
        EXPECT_LE(std::fabs(mpfr_get_d(w, MPFR_RNDN)), 0x1p-254);
        mpfr_div(z, x, y, MPFR_RNDN);
        const elementary::ScaledFixed d = elementary::divide(p, q);
        toMpfr(w, d.value);
        mpfr_mul_2si(w, w, d.scale, MPFR_RNDN);
        mpfr_sub(w, w, z, MPFR_RNDN);
        mpfr_div(w, w, z, MPFR_RNDN);
        EXPECT_LE(std::fabs(mpfr_get_d(w, MPFR_RNDN)), 0x1p-250);
    }
    mpfr_clears(x, y, z, w, static_cast<mpfr_ptr>(nullptr));
}

} // namespace
