// The arithmetic of the accurate paths: signed fixed-point numbers of one
// 32-bit integer limb and 256 bits of fraction, on 32-bit limbs with 64-bit
// products, so that every platform computes the same bits. Each operation
// truncates toward zero below 2^-256.
#pragma once

#include <cstdint>

#include "elementary/double_double.h"

namespace elementary {

struct Fixed {
    static constexpr int limbs = 9;
    // Little-endian: limb[0] holds 2^-256 .. 2^-225, limb[8] the integer part.
    uint32_t limb[limbs] = {};
    bool negative = false;
};

// A Fixed from limbs written most significant first (the integer limb first).
Fixed fixedFromLimbs(const uint32_t* mostSignificantFirst);
// A double of magnitude below 2^32, its bits below 2^-256 cut off.
Fixed fixedFromDouble(double x);
Fixed fixedFromInteger(int64_t n); // |n| < 2^32

bool isZero(const Fixed& a);
Fixed negated(Fixed a);
Fixed add(const Fixed& a, const Fixed& b);
Fixed subtract(const Fixed& a, const Fixed& b);
Fixed multiply(const Fixed& a, const Fixed& b); // |a b| < 2^32
Fixed multiply(const Fixed& a, uint32_t n);     // |a n| < 2^32
Fixed divide(const Fixed& a, uint32_t n);
Fixed shiftedRight(const Fixed& a, int bits); // a / 2^bits, bits >= 0
Fixed shiftedLeft(const Fixed& a, int bits);  // a 2^bits, bits >= 0, no overflow
// Position of the leading bit of the magnitude (0 for 2^-256, 256 for 1), -1 for zero.
int leadingBit(const Fixed& a);
// |a| against |b|: -1, 0 or 1.
int compareMagnitude(const Fixed& a, const Fixed& b);

// a / b as q 2^scale, q with its leading bit at 2^0 (b != 0, a != 0);
// relative error below 2^-250.
struct ScaledFixed {
    Fixed value;
    int scale;
};
ScaledFixed divide(const Fixed& a, const Fixed& b);

// The double nearest to a 2^scale in round to nearest, ties to even, with
// subnormal results, overflow to infinity and underflow to zero as IEEE
// 754 has them. The exact value is within `error` units of 2^-256 (times
// 2^scale) of a; `decided` tells whether every value in that interval
// rounds the same (else the result is that of a itself).
struct Rounded {
    double value;
    bool decided;
};
Rounded roundToDouble(const Fixed& a, int scale, uint32_t error);

// a as hi + lo, to about 2^-105 relative (for the fast paths).
DoubleDouble toDoubleDouble(const Fixed& a);

} // namespace elementary
