#include "elementary/trig_reduction.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "elementary/accurate_path.h"
#include "elementary/rounding_test.h"
#include "elementary/tables.h"

namespace elementary {

// x = m 2^e with m < 2^53. Bits of 2/pi that give m 2^e b 2^-i a multiple of
// 4 (e - i >= 2) are dropped; twelve limbs from there leave more than 350
// bits of fraction, the rest of 2/pi adding less than 2^-298.
ReducedFixed reducePayneHanek(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        m |= uint64_t{1} << 52;
        e = biased - 1075;
    }
    constexpr int windowLimbs = 12;
    const int firstBit = e - 1 > 1 ? e - 1 : 1;          // 2/pi's bits from index 1
    const int firstLimb = (firstBit - 1) / 32;
    // The product of m and the window: P 2^-(32 (firstLimb + windowLimbs) - e).
    uint32_t product[windowLimbs + 2] = {};
    const uint32_t mParts[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
    for (int i = 0; i < 2; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < windowLimbs; ++j) {
            // Window limb j from the least significant.
            const uint32_t w = tables::twoOverPiLimbs[firstLimb + windowLimbs - 1 - j];
            const uint64_t t = static_cast<uint64_t>(mParts[i]) * w + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        product[i + windowLimbs] += static_cast<uint32_t>(carry);
    }
    // fractionBits: bits of P below the binary point.
    const int fractionBits = 32 * (firstLimb + windowLimbs) - e;
    auto bitOf = [&](int k) {
        return k >= 0 && k < 32 * (windowLimbs + 2) && ((product[k / 32] >> (k % 32)) & 1) != 0;
    };
    int quadrant = (bitOf(fractionBits) ? 1 : 0) + (bitOf(fractionBits + 1) ? 2 : 0);
    // The 256 bits of fraction below the binary point, from bit s on, a limb
    // at a time (s is at least 95; past the product's top, for small x, the
    // bits are 0).
    auto limbOf = [&](int i) -> uint64_t { return i < windowLimbs + 2 ? product[i] : 0; };
    Fixed f;
    const int s = fractionBits - 256, q = s / 32, shift = s % 32;
    for (int k = 0; k < 8; ++k)
        f.limb[k] = static_cast<uint32_t>((limbOf(q + k) | limbOf(q + k + 1) << 32) >> shift);
    // To [-1/2, 1/2): a fraction from 1/2 on belongs to the next quadrant.
    if (f.limb[7] >> 31) {
        f = subtract(f, fixedFromInteger(1));
        quadrant = (quadrant + 1) & 3;
    }
    Fixed r = multiply(f, accurate::piOver2());
    if (negative) {
        r = negated(r);
        quadrant = (4 - quadrant) & 3;
    }
    if (isZero(r))
        r.negative = false;
    return {quadrant, r};
}

ReducedArgument reduceLarge(double x)
{
    const ReducedFixed f = reducePayneHanek(x);
    return {f.quadrant, toDoubleDouble(f.r)};
}

} // namespace elementary
