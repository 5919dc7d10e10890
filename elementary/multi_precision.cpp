/*
 * Carries out sign-and-magnitude arithmetic on 288-bit fixed-point numbers and turns the results
 * back into doubles. The limb helpers see magnitudes alone; add chooses between them by sign and
 * size, and subtract goes through add. Division of two Fixed values refines a reciprocal with
 * multiply, add and subtract, and returns a separate power of two that roundToDouble accepts as
 * its scale. Carries past the top limb are dropped without notice, so callers must keep results
 * below 2^32 in magnitude.
 */
#include "elementary/multi_precision.h"

#include <bit>
#include <cstring>

#include "elementary/double_double.h"

namespace elementary {

namespace {

constexpr int L = Fixed::limbs;
// 256, which is also the position of the bit that weighs 1: a magnitude in [1, 2) has this as its
// leadingBit.
constexpr int fractionBits = 32 * (L - 1);

// |a| + |b| and |a| - |b| (|a| >= |b|) on the limbs alone.
void addMagnitudes(const uint32_t* a, const uint32_t* b, uint32_t* out)
{
    uint64_t carry = 0;
    for (int k = 0; k < L; ++k) {
        const uint64_t s = static_cast<uint64_t>(a[k]) + b[k] + carry;
        out[k] = static_cast<uint32_t>(s);
        carry = s >> 32;
    }
}

// Needs |a| >= |b|, which callers settle with compareLimbs first; otherwise the last borrow is
// lost and the result wraps modulo 2^288.
void subtractMagnitudes(const uint32_t* a, const uint32_t* b, uint32_t* out)
{
    uint64_t borrow = 0;
    for (int k = 0; k < L; ++k) {
        const uint64_t d = static_cast<uint64_t>(a[k]) - b[k] - borrow;
        out[k] = static_cast<uint32_t>(d);
        // A negative difference wraps in 64 bits and sets all the upper bits, so bit 32 alone
        // tells the borrow.
        borrow = (d >> 32) & 1;
    }
}

int compareLimbs(const uint32_t* a, const uint32_t* b)
{
    for (int k = L - 1; k >= 0; --k)
        if (a[k] != b[k])
            return a[k] < b[k] ? -1 : 1;
    return 0;
}

// The `count` bits (at most 64; none for a count below 1) of the magnitude
// from bit `low` (from 2^-256, low >= 0) up, those beyond the top limb 0.
uint64_t bitsFrom(const Fixed& a, int low, int count)
{
    if (count < 1)
        return 0;
    auto at = [&](int i) -> uint64_t { return i < L ? a.limb[i] : 0; };
    const int q = low / 32, r = low % 32;
    uint64_t v = (at(q) | at(q + 1) << 32) >> r;
    // Two limbs shifted by r leave the top r bits empty, and the third limb fills them. For r = 0
    // nothing is lacking, and a shift by 64 would be undefined.
    if (r != 0)
        v |= at(q + 2) << (64 - r);
    return count < 64 ? v & ((uint64_t{1} << count) - 1) : v;
}

} // namespace

Fixed fixedFromLimbs(const uint32_t* mostSignificantFirst)
{
    Fixed r;
    for (int k = 0; k < L; ++k)
        r.limb[k] = mostSignificantFirst[L - 1 - k];
    return r;
}

Fixed fixedFromDouble(double x)
{
    Fixed r;
    // -0.0 also leaves here, so its sign is not kept.
    if (x == 0.0)
        return r;
    uint64_t bits = std::bit_cast<uint64_t>(x);
    r.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = biased - 1075; // x = m 2^e
    if (biased == 0)
        e = -1074;
    else
        m |= uint64_t{1} << 52;
    // Bit i of m lands at bit i + e + 256 of the limbs; those below 2^-256
    // are cut off.
    int shift = e + fractionBits;
    if (shift < 0) {
        // A shift by 64 or more would be undefined, and by then no bit of m is left anyway.
        m = -shift < 64 ? m >> -shift : 0;
        shift = 0;
    }
    // For x = 1, m is 2^52 and shift is 204: the loop starts in limb 6 at offset 12, limbs 6 and 7
    // come out 0 and limb 8 gets 1. Bits that m << offset pushes out are still in m for the next
    // limb.
    for (int k = shift / 32; k < L && m != 0; ++k) {
        const int offset = k == shift / 32 ? shift % 32 : 0;
        r.limb[k] = static_cast<uint32_t>(m << offset);
        m >>= 32 - offset;
    }
    return r;
}

Fixed fixedFromInteger(int64_t n)
{
    Fixed r;
    r.negative = n < 0;
    r.limb[L - 1] = static_cast<uint32_t>(n < 0 ? -n : n);
    return r;
}

bool isZero(const Fixed& a)
{
    for (uint32_t w : a.limb)
        if (w != 0)
            return false;
    return true;
}

// Flips the sign of a zero too, which roundToDouble would then return as -0.0.
Fixed negated(Fixed a)
{
    a.negative = !a.negative;
    return a;
}

int compareMagnitude(const Fixed& a, const Fixed& b) { return compareLimbs(a.limb, b.limb); }

Fixed add(const Fixed& a, const Fixed& b)
{
    Fixed r;
    if (a.negative == b.negative) {
        addMagnitudes(a.limb, b.limb, r.limb);
        r.negative = a.negative;
    } else if (compareLimbs(a.limb, b.limb) >= 0) {
        subtractMagnitudes(a.limb, b.limb, r.limb);
        r.negative = a.negative;
    } else {
        subtractMagnitudes(b.limb, a.limb, r.limb);
        r.negative = b.negative;
    }
    // Equal magnitudes of opposite sign cancel to a zero that must not keep a's sign.
    if (isZero(r))
        r.negative = false;
    return r;
}

Fixed subtract(const Fixed& a, const Fixed& b) { return add(a, negated(b)); }

Fixed multiply(const Fixed& a, const Fixed& b)
{
    uint32_t full[2 * L] = {};
    for (int i = 0; i < L; ++i) {
        if (a.limb[i] == 0)
            continue;
        uint64_t carry = 0;
        for (int j = 0; j < L; ++j) {
            // Cannot overflow: (2^32 - 1)^2 + 2 (2^32 - 1) is exactly 2^64 - 1.
            const uint64_t t = static_cast<uint64_t>(a.limb[i]) * b.limb[j] + full[i + j] + carry;
            full[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        full[i + L] = static_cast<uint32_t>(carry);
    }
    Fixed r;
    // The full product has 512 fraction bits; skipping the 8 lowest limbs leaves 256. The topmost
    // limb is left out as well, and is 0 while |a b| < 2^32.
    std::memcpy(r.limb, full + (L - 1), sizeof r.limb);
    r.negative = a.negative != b.negative && !isZero(r);
    return r;
}

Fixed multiply(const Fixed& a, uint32_t n)
{
    Fixed r;
    uint64_t carry = 0;
    for (int k = 0; k < L; ++k) {
        const uint64_t t = static_cast<uint64_t>(a.limb[k]) * n + carry;
        r.limb[k] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    r.negative = a.negative && !isZero(r);
    return r;
}

Fixed divide(const Fixed& a, uint32_t n)
{
    Fixed r;
    uint64_t remainder = 0;
    for (int k = L - 1; k >= 0; --k) {
        // Schoolbook division from the top limb down. The remainder stays below n, so t / n fits
        // in 32 bits; n must not be 0.
        const uint64_t t = (remainder << 32) | a.limb[k];
        r.limb[k] = static_cast<uint32_t>(t / n);
        remainder = t % n;
    }
    r.negative = a.negative && !isZero(r);
    return r;
}

Fixed shiftedRight(const Fixed& a, int bits)
{
    Fixed r;
    const int words = bits / 32, rest = bits % 32;
    for (int k = 0; k + words < L; ++k) {
        uint64_t w = a.limb[k + words];
        if (k + words + 1 < L)
            w |= static_cast<uint64_t>(a.limb[k + words + 1]) << 32;
        r.limb[k] = static_cast<uint32_t>(w >> rest);
    }
    r.negative = a.negative && !isZero(r);
    return r;
}

Fixed shiftedLeft(const Fixed& a, int bits)
{
    Fixed r;
    const int words = bits / 32, rest = bits % 32;
    for (int k = L - 1; k - words >= 0; --k) {
        // Each result limb is the upper half of a limb and its lower neighbour, shifted as one
        // 64-bit word. Bits pushed past the top limb vanish.
        uint64_t w = static_cast<uint64_t>(a.limb[k - words]) << 32;
        if (k - words - 1 >= 0)
            w |= a.limb[k - words - 1];
        r.limb[k] = static_cast<uint32_t>((w << rest) >> 32);
    }
    r.negative = a.negative;
    return r;
}

int leadingBit(const Fixed& a)
{
    for (int k = L - 1; k >= 0; --k)
        if (a.limb[k] != 0)
            return 32 * k + 31 - std::countl_zero(a.limb[k]);
    return -1;
}

ScaledFixed divide(const Fixed& a, const Fixed& b)
{
    // Both to [1, 2), then a times Newton's reciprocal of b:
    // r' = r + r (1 - b r) doubles the correct bits from the double's 53.
    const int sa = fractionBits - leadingBit(a), sb = fractionBits - leadingBit(b);
    // For a = 3 the leading bit is 257, so sa = -1 and na = 1.5. A zero operand has no leading bit
    // to normalise by.
    Fixed na = sa >= 0 ? shiftedLeft(a, sa) : shiftedRight(a, -sa);
    Fixed nb = sb >= 0 ? shiftedLeft(b, sb) : shiftedRight(b, -sb);
    const bool negative = a.negative != b.negative;
    na.negative = nb.negative = false;
    const DoubleDouble approximate = toDoubleDouble(nb);
    Fixed r = fixedFromDouble(1.0 / approximate.hi);
    const Fixed one = fixedFromInteger(1);
    // Three rounds take about 53 correct bits to 106, 212 and then the limit of the 256-bit
    // fraction. The correction 1 - b r may have either sign, which add handles.
    for (int k = 0; k < 3; ++k)
        r = add(r, multiply(r, subtract(one, multiply(nb, r))));
    Fixed q = multiply(na, r); // in (1/2, 2)
    int scale = sb - sa;
    // The quotient is below 1 when na < nb. For 1 / 3, nb = 1.5 and scale starts at -1; q =
    // 0.666... becomes 1.333... with scale -2, which is 1/3.
    if (leadingBit(q) < fractionBits) {
        q = shiftedLeft(q, 1);
        scale -= 1;
    }
    q.negative = negative;
    return {q, scale};
}

Rounded roundToDouble(const Fixed& a, int scale, uint32_t error)
{
    const double sign = a.negative ? -1.0 : 1.0;
    const int top = leadingBit(a);
    // With an error allowed, even the sign of the exact value is open, so a zero is decided only
    // when error is 0.
    if (top < 0)
        return {sign * 0.0, error == 0};
    // Bit k of a weighs 2^(k - 256 + scale); a 2^scale is in [2^exponent, 2^(exponent + 1)).
    const int exponent = top - fractionBits + scale;
    if (exponent > 1023)
        return {sign * __builtin_inf(), true};
    // The last kept bit: 53 bits from the top, or the one of 2^-1074.
    int cut = top - 52;
    // Raising the cut to this bit leaves fewer than 53 bits for a subnormal result, so it is
    // rounded once, at its final precision.
    const int subnormalCut = -1074 + fractionBits - scale;
    if (cut < subnormalCut)
        cut = subnormalCut;
    // Ties and near-ties: the bits below `cut` against half a unit of it.
    bool decided = true;
    uint64_t kept = 0;
    bool up = false;
    if (cut <= 0) {
        // a is exact in the result's precision.
        kept = bitsFrom(a, 0, top + 1) << -cut;
        // No bits are cut off here, so no distance to a midpoint is measured; a nonzero error
        // simply counts as undecided.
        decided = error == 0;
    } else {
        kept = bitsFrom(a, cut, top - cut + 1);
        // rest = a mod 2^cut and half = 2^(cut - 1), as limbs (cut <= 289).
        Fixed rest, half;
        for (int k = 0; k < cut / 32 && k < L; ++k)
            rest.limb[k] = a.limb[k];
        if (cut / 32 < L && cut % 32 != 0)
            rest.limb[cut / 32] = a.limb[cut / 32] & ((uint32_t{1} << (cut % 32)) - 1);
        if (cut - 1 < 32 * L)
            half.limb[(cut - 1) / 32] |= uint32_t{1} << ((cut - 1) % 32);
        const int order = cut - 1 < 32 * L ? compareLimbs(rest.limb, half.limb) : -1;
        // 1 + 2^-53 is a tie with kept = 2^52, even, and stays 1. 1 + 3 * 2^-53 is a tie with kept
        // = 2^52 + 1, odd, and goes up to 1 + 2^-51.
        up = order > 0 || (order == 0 && (kept & 1) != 0);
        if (error != 0) {
            // How far a lies from the midpoint where rounding changes direction, in units of
            // 2^-256 like error.
            Fixed distance;
            if (cut - 1 >= 32 * L)
                distance.limb[L - 1] = 1; // far: the half is beyond every bit of a
            else if (order >= 0)
                subtractMagnitudes(rest.limb, half.limb, distance.limb);
            else
                subtractMagnitudes(half.limb, rest.limb, distance.limb);
            bool far = false;
            for (int k = 2; k < L; ++k)
                far = far || distance.limb[k] != 0;
            const uint64_t near = (static_cast<uint64_t>(distance.limb[1]) << 32) | distance.limb[0];
            // A distance equal to error is undecided, since the exact value could then be the
            // midpoint itself.
            decided = far || near > error;
        }
    }
    // The result: (kept + up) 2^(cut - 256 + scale), exact unless it overflows.
    uint64_t m = kept + (up ? 1 : 0);
    int e = cut - fractionBits + scale;
    // Rounding up 53 ones gives 2^53; halving it is exact and moves the factor into e.
    if (m >> 53) {
        m >>= 1;
        e += 1;
    }
    // Catches a value that passed the earlier exponent check and reached 2^1024 by rounding up.
    if (m != 0 && e + 63 - std::countl_zero(m) > 1023)
        return {sign * __builtin_inf(), decided};
    double v = static_cast<double>(static_cast<int64_t>(m));
    // Scale by 2^e in exact steps: m 2^e is representable.
    while (e != 0) {
        // The factor 2^step is built from its exponent field, which must stay within 1 to 2046.
        // For e = -1074 the steps are -1000 and -74.
        const int step = e > 1000 ? 1000 : e < -1000 ? -1000 : e;
        v *= std::bit_cast<double>(static_cast<uint64_t>(1023 + step) << 52);
        e -= step;
    }
    return {sign * v, decided};
}

DoubleDouble toDoubleDouble(const Fixed& a)
{
    const double hi = roundToDouble(a, 0, 0).value;
    // The subtraction cancels the bits hi already holds, so lo rounds just the remainder. It has
    // the opposite sign to a where hi was rounded away from zero.
    const double lo = roundToDouble(subtract(a, fixedFromDouble(hi)), 0, 0).value;
    return {hi, lo};
}

} // namespace elementary
