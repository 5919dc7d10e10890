// Constants and tables of the elementary functions, generated with exact
// integer arithmetic by make_tables.py (beside this file).
#pragma once

#include <cstdint>

#include "elementary/double_double.h"

// Hidden: the functions reach them directly, not through a table of
// addresses.
#pragma GCC visibility push(hidden)
namespace elementary::tables {

// Multi-precision constants: an integer limb, then 256 bits of fraction
// (truncated).
extern const uint32_t piOver2Limbs[9], piLimbs[9], ln2Limbs[9], ln10Limbs[9], inverseLn10Limbs[9];
// The bits of 2/pi after the binary point, 32 a limb (1536 bits).
extern const uint32_t twoOverPiLimbs[48];

// pi/2 as three pieces of 33 bits and the rest: k times each of the first
// three is exact for |k| < 2^20.
extern const double piOver2Pieces[4];
// pi/256 in 30 bits, the rest on the grid of 2^-60 (24 bits), and the rest
// rounded: k times either of the first two is exact for |k| < 2^23.
extern const double piOver256Pieces[3];
extern const DoubleDouble twoOverPi, piOver2, pi, ln2, ln10, inverseLn10, log10Of2;
// ln2/256 and log10(2)/256 in two pieces of 34 bits and the rest (exact
// products for |k| < 2^19); ln2 and log10(2) in 42 bits and the rest; ln10
// in 26 bits and the rest.
extern const double ln2Over256Pieces[3], log10Of2Over256Pieces[3], ln2Pieces[2], log10Of2Pieces[2], ln10Pieces[2];

// 2^(j/256), j = 0..255: hi on the grid of 2^-22 (23 bits), lo the double
// nearest the rest (|lo| <= 2^-23, within 2^-77).
extern const DoubleDouble exp2Over256[256];

// 1/ln10 in 27 bits and the rest.
extern const double inverseLn10Pieces[2];

// The logarithm's bins, by the top 8 bits of the significand: c near the
// reciprocal of the bin's significands (9 significant bits, 1 beside 1),
// -log(c) on the grid of 2^-42 and the rest, -log10(c) on that of 2^-43
// and the rest.
struct LogBin {
    double c;
    double minusLogHi, minusLogLo;
    double minusLog10Hi, minusLog10Lo;
};
extern const LogBin logBins[256];

// sin and cos of j/256, j = 0..203.
struct SinCos {
    DoubleDouble sin, cos;
};
extern const SinCos sinCosOf256ths[204];

// sin(i pi/256), i = 0..128: hi on the grid of 2^-22, lo the double nearest
// the rest (|lo| <= 2^-23, within 2^-77). cos(i pi/256) is entry 128 - i.
extern const DoubleDouble sinOfPiOver256ths[129];

// atan(j/256), j = 0..256.
extern const DoubleDouble atanOf256ths[257];

} // namespace elementary::tables
#pragma GCC visibility pop
