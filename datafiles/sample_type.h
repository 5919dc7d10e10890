// Element types of raw binary sample files: little-endian, two's complement
// integers, IEEE 754 floats. Integers wrap when written; they are never
// clipped.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "datafiles/little_endian.h"

enum SampleType : int32_t {
    Char = 0,      // signed 8-bit
    Int16 = 1,     // signed 16-bit
    Int32 = 2,     // signed 32-bit
    Float32 = 3,   // single precision
    Float64 = 4,   // double precision, copied bit for bit
    Complex32 = 5, // two singles: real, imaginary
    Complex64 = 6, // two doubles: real, imaginary
    Uint16 = 7,    // unsigned 16-bit
    Uint32 = 8,    // unsigned 32-bit
    Uchar = 9,     // unsigned 8-bit
};

// The types by their codes, as the help texts name them.
inline constexpr const char* sampleTypeNames[] = {"char",      "int16",     "int32",  "float32", "float64",
                                                  "complex32", "complex64", "uint16", "uint32",  "uchar"};
inline constexpr int32_t sampleTypeCount = static_cast<int32_t>(std::size(sampleTypeNames));
static_assert(sampleTypeCount == Uchar + 1, "a name for every type");

constexpr bool isSampleType(int32_t code) { return code >= 0 && code < sampleTypeCount; }

constexpr bool isComplexSampleType(SampleType type) { return type == Complex32 || type == Complex64; }

// Bytes of one stored value: half an element for the complex types.
constexpr int32_t valueWidth(SampleType type)
{
    switch (type) {
    case Char:
    case Uchar: return 1;
    case Int16:
    case Uint16: return 2;
    case Int32:
    case Uint32:
    case Float32:
    case Complex32: return 4;
    case Float64:
    case Complex64: return 8;
    }
    return 0;
}

// Bytes of one element: both values of a complex type.
constexpr int32_t sampleWidth(SampleType type)
{
    return isComplexSampleType(type) ? 2 * valueWidth(type) : valueWidth(type);
}

// The integer a worksheet value stores: the value truncated toward zero,
// or 0 when that has no 64-bit signed form (magnitude 2^63 or more, an
// infinity, NaN). Its low bits are what an integer sample holds.
inline int64_t wrappingInteger(double x)
{
    // 2^63 is exact as a double; NaN fails the comparison too.
    constexpr double limit = 9223372036854775808.0;
    if (!(std::fabs(x) < limit))
        return 0;
    return static_cast<int64_t>(x);
}

// Nearest single-precision value, ties to even, infinities beyond the range.
inline float nearestFloat(double x)
{
    // Halfway between the largest single and 2^128: from there on, rounding
    // gives an infinity (the tie goes to the even neighbour, 2^128).
    constexpr double overflow = 0x1.ffffffp127;
    if (x >= overflow)
        return HUGE_VALF;
    if (x <= -overflow)
        return -HUGE_VALF;
    return static_cast<float>(x);
}

// One stored value of a real type, or one half of a complex element, from
// its bytes: valueWidth(type) bytes at p.
template <SampleType Type>
double decodeValueAs(const unsigned char* p)
{
    if constexpr (Type == Char)
        return static_cast<int8_t>(p[0]);
    else if constexpr (Type == Uchar)
        return p[0];
    else if constexpr (Type == Int16)
        return static_cast<int16_t>(loadLittle16(p));
    else if constexpr (Type == Uint16)
        return loadLittle16(p);
    else if constexpr (Type == Int32)
        return static_cast<int32_t>(loadLittle32(p));
    else if constexpr (Type == Uint32)
        return loadLittle32(p);
    else if constexpr (Type == Float32 || Type == Complex32)
        return std::bit_cast<float>(loadLittle32(p));
    else
        return std::bit_cast<double>(loadLittle64(p));
}

// Stores x as one value of the type: valueWidth(type) bytes at p.
template <SampleType Type>
void encodeValueAs(double x, unsigned char* p)
{
    if constexpr (Type == Char || Type == Uchar)
        p[0] = static_cast<unsigned char>(wrappingInteger(x));
    else if constexpr (Type == Int16 || Type == Uint16)
        storeLittle16(p, static_cast<uint16_t>(wrappingInteger(x)));
    else if constexpr (Type == Int32 || Type == Uint32)
        storeLittle32(p, static_cast<uint32_t>(wrappingInteger(x)));
    else if constexpr (Type == Float32 || Type == Complex32)
        storeLittle32(p, std::bit_cast<uint32_t>(nearestFloat(x)));
    else
        storeLittle64(p, std::bit_cast<uint64_t>(x));
}

// Calls f(std::integral_constant<SampleType, T>()) for the type T that code
// names, so that loops over elements are compiled once per type.
template <class F>
void dispatchSampleType(SampleType type, F&& f)
{
    using std::integral_constant;
    switch (type) {
    case Char: f(integral_constant<SampleType, Char>()); return;
    case Int16: f(integral_constant<SampleType, Int16>()); return;
    case Int32: f(integral_constant<SampleType, Int32>()); return;
    case Float32: f(integral_constant<SampleType, Float32>()); return;
    case Float64: f(integral_constant<SampleType, Float64>()); return;
    case Complex32: f(integral_constant<SampleType, Complex32>()); return;
    case Complex64: f(integral_constant<SampleType, Complex64>()); return;
    case Uint16: f(integral_constant<SampleType, Uint16>()); return;
    case Uint32: f(integral_constant<SampleType, Uint32>()); return;
    case Uchar: f(integral_constant<SampleType, Uchar>()); return;
    }
}
