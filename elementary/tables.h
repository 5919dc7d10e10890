// Constants and tables of the elementary functions, generated with exact
// integer arithmetic by make_tables.py (beside this file).
#pragma once

#include <cstdint>

#include "elementary/double_double.h"

namespace elementary::tables {

// Multi-precision constants: an integer limb, then 256 bits of fraction
// (truncated).
extern const uint32_t piOver2Limbs[9], piLimbs[9], ln2Limbs[9], ln10Limbs[9], inverseLn10Limbs[9];
// The bits of 2/pi after the binary point, 32 a limb (1536 bits).
extern const uint32_t twoOverPiLimbs[48];

// pi/2 as three pieces of 33 bits and the rest: k times each of the first
// three is exact for |k| < 2^20.
extern const double piOver2Pieces[4];
extern const DoubleDouble twoOverPi, piOver2, pi, ln2, ln10, inverseLn10, log10Of2;
// ln2/128 and log10(2)/128 in two pieces of 35 bits and the rest (exact
// products for |k| < 2^18); ln2 and log10(2) in 42 bits and the rest.
extern const double ln2Over128Pieces[3], log10Of2Over128Pieces[3], ln2Pieces[2], log10Of2Pieces[2];

// 2^(j/128), j = 0..127.
extern const DoubleDouble exp2Over128[128];

// The logarithm's bins, by the top 8 bits of the significand: c near the
// reciprocal of the bin's significands (20 significant bits, 1 beside 1),
// and -log(c).
struct LogBin {
    double c;
    double minusLogHi, minusLogLo;
};
extern const LogBin logBins[256];

// sin and cos of j/256, j = 0..203.
struct SinCos {
    DoubleDouble sin, cos;
};
extern const SinCos sinCosOf256ths[204];

// atan(j/256), j = 0..256.
extern const DoubleDouble atanOf256ths[257];

} // namespace elementary::tables
