// Blocks of elements stored row by row, as files hold them, to and from the
// column tables of worksheet matrices: element r * cols + c is row r,
// column c. One and two columns (a signal, a stereo pair) get loops of their
// own so that the compiler sees a fixed stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafiles/sample_type.h"

namespace sampleblock {

template <SampleType Type, int32_t FixedCols>
void decode(const unsigned char* block, int32_t rows, int32_t runtimeCols, double* const* real,
            double* const* imag)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    for (std::size_t c = 0; c < cols; ++c) {
        double* re = real[c];
        const unsigned char* p = block + c * width;
        if constexpr (isComplexSampleType(Type)) {
            double* im = imag[c];
            for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
                re[r] = decodeValueAs<Type>(p + r * cols * width);
                im[r] = decodeValueAs<Type>(p + r * cols * width + half);
            }
        } else {
            for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
                re[r] = decodeValueAs<Type>(p + r * cols * width);
        }
    }
}

template <SampleType Type, int32_t FixedCols>
void encode(const double* const* real, const double* const* imag, int32_t rows, int32_t runtimeCols,
            unsigned char* block)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    for (std::size_t c = 0; c < cols; ++c) {
        const double* re = real[c];
        unsigned char* p = block + c * width;
        if constexpr (isComplexSampleType(Type)) {
            // Without imaginary parts, 0 is stored for them.
            const double* im = imag != nullptr ? imag[c] : nullptr;
            for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
                encodeValueAs<Type>(re[r], p + r * cols * width);
                encodeValueAs<Type>(im != nullptr ? im[r] : 0.0, p + r * cols * width + half);
            }
        } else {
            for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
                encodeValueAs<Type>(re[r], p + r * cols * width);
        }
    }
}

} // namespace sampleblock

// rows x cols elements of the block into the columns (imag only for the
// complex types).
template <SampleType Type>
void decodeSampleBlock(const unsigned char* block, int32_t rows, int32_t cols, double* const* real,
                       double* const* imag)
{
    if (cols == 1)
        sampleblock::decode<Type, 1>(block, rows, cols, real, imag);
    else if (cols == 2)
        sampleblock::decode<Type, 2>(block, rows, cols, real, imag);
    else
        sampleblock::decode<Type, 0>(block, rows, cols, real, imag);
}

// The columns into rows x cols elements of the block; imag may be null.
template <SampleType Type>
void encodeSampleBlock(const double* const* real, const double* const* imag, int32_t rows, int32_t cols,
                       unsigned char* block)
{
    if (cols == 1)
        sampleblock::encode<Type, 1>(real, imag, rows, cols, block);
    else if (cols == 2)
        sampleblock::encode<Type, 2>(real, imag, rows, cols, block);
    else
        sampleblock::encode<Type, 0>(real, imag, rows, cols, block);
}
