// Runs of elements stored row by row, as files hold them, to and from the
// column tables of worksheet matrices: element k of the matrix is row
// k / cols, column k % cols. A run holds elements first .. first + count - 1
// and may begin and end anywhere inside a row. One and two columns (a signal,
// a stereo pair) get loops of their own so that the compiler sees a fixed
// stride.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafiles/sample_type.h"

namespace sampleblock {

// Where column c first appears in a run: its offset in the run and its row.
struct ColumnStart {
    std::size_t offset;
    std::size_t row;
};

inline ColumnStart columnStart(int64_t first, int64_t cols, int64_t c)
{
    const int64_t offset = (c - first % cols + cols) % cols;
    return {static_cast<std::size_t>(offset), static_cast<std::size_t>((first + offset) / cols)};
}

template <SampleType Type, int32_t FixedCols>
void decode(const unsigned char* block, int64_t first, int64_t count, int32_t runtimeCols, double* const* real,
            double* const* imag)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t c = 0; c < cols; ++c) {
        const ColumnStart s = columnStart(first, static_cast<int64_t>(cols), static_cast<int64_t>(c));
        if (s.offset >= n)
            continue;
        const std::size_t rows = (n - s.offset + cols - 1) / cols;
        double* re = real[c] + s.row;
        const unsigned char* p = block + s.offset * width;
        if constexpr (isComplexSampleType(Type)) {
            double* im = imag[c] + s.row;
            for (std::size_t r = 0; r < rows; ++r) {
                re[r] = decodeValueAs<Type>(p + r * cols * width);
                im[r] = decodeValueAs<Type>(p + r * cols * width + half);
            }
        } else {
            for (std::size_t r = 0; r < rows; ++r)
                re[r] = decodeValueAs<Type>(p + r * cols * width);
        }
    }
}

template <SampleType Type, int32_t FixedCols>
void encode(const double* const* real, const double* const* imag, int64_t first, int64_t count,
            int32_t runtimeCols, unsigned char* block)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t c = 0; c < cols; ++c) {
        const ColumnStart s = columnStart(first, static_cast<int64_t>(cols), static_cast<int64_t>(c));
        if (s.offset >= n)
            continue;
        const std::size_t rows = (n - s.offset + cols - 1) / cols;
        const double* re = real[c] + s.row;
        unsigned char* p = block + s.offset * width;
        if constexpr (isComplexSampleType(Type)) {
            // Without imaginary parts, 0 is stored for them.
            const double* im = imag != nullptr ? imag[c] + s.row : nullptr;
            for (std::size_t r = 0; r < rows; ++r) {
                encodeValueAs<Type>(re[r], p + r * cols * width);
                encodeValueAs<Type>(im != nullptr ? im[r] : 0.0, p + r * cols * width + half);
            }
        } else {
            for (std::size_t r = 0; r < rows; ++r)
                encodeValueAs<Type>(re[r], p + r * cols * width);
        }
    }
}

} // namespace sampleblock

// Elements first .. first + count - 1 of a matrix of cols columns, held in
// the block, into its columns (imag only for the complex types).
template <SampleType Type>
void decodeSampleBlock(const unsigned char* block, int64_t first, int64_t count, int32_t cols, double* const* real,
                       double* const* imag)
{
    if (cols == 1)
        sampleblock::decode<Type, 1>(block, first, count, cols, real, imag);
    else if (cols == 2)
        sampleblock::decode<Type, 2>(block, first, count, cols, real, imag);
    else
        sampleblock::decode<Type, 0>(block, first, count, cols, real, imag);
}

// The same elements from the columns into the block; imag may be null.
template <SampleType Type>
void encodeSampleBlock(const double* const* real, const double* const* imag, int64_t first, int64_t count,
                       int32_t cols, unsigned char* block)
{
    if (cols == 1)
        sampleblock::encode<Type, 1>(real, imag, first, count, cols, block);
    else if (cols == 2)
        sampleblock::encode<Type, 2>(real, imag, first, count, cols, block);
    else
        sampleblock::encode<Type, 0>(real, imag, first, count, cols, block);
}
