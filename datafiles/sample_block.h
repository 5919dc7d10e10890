// Runs of elements stored row by row, as files hold them, to and from the
// column tables of worksheet matrices: element k of the matrix is row
// k / cols, column k % cols. A run holds elements first .. first + count - 1
// and may begin and end anywhere inside a row. One and two columns (a signal,
// a stereo pair) get loops of their own so that the compiler sees a fixed
// stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "datafiles/sample_type.h"

namespace sampleblock {

// Calls column(c, row, offset, rows) for each column c the run touches: its
// first element in the run is at offset (that is row `row` of the matrix),
// the others follow cols apart, rows of them in all. The j-th column
// touched is (first + j) % cols, at offset j; a run shorter than a row
// touches only count columns.
template <class Column>
void forEachColumn(int64_t first, std::size_t count, std::size_t cols, Column column)
{
    const auto lead = static_cast<std::size_t>(first % static_cast<int64_t>(cols));
    const std::size_t touched = count < cols ? count : cols;
    for (std::size_t j = 0; j < touched; ++j) {
        const std::size_t c = lead + j < cols ? lead + j : lead + j - cols;
        const auto row = static_cast<std::size_t>((first + static_cast<int64_t>(j)) / static_cast<int64_t>(cols));
        column(c, row, j, (count - j + cols - 1) / cols);
    }
}

template <SampleType Type, int32_t FixedCols>
void decode(const unsigned char* block, int64_t first, int64_t count, int32_t runtimeCols, double* const* real,
            double* const* imag)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    forEachColumn(first, static_cast<std::size_t>(count), cols,
                  [&](std::size_t c, std::size_t row, std::size_t offset, std::size_t rows) {
                      double* re = real[c] + row;
                      const unsigned char* p = block + offset * width;
                      if constexpr (isComplexSampleType(Type)) {
                          double* im = imag[c] + row;
                          for (std::size_t r = 0; r < rows; ++r) {
                              re[r] = decodeValueAs<Type>(p + r * cols * width);
                              im[r] = decodeValueAs<Type>(p + r * cols * width + half);
                          }
                      } else {
                          for (std::size_t r = 0; r < rows; ++r)
                              re[r] = decodeValueAs<Type>(p + r * cols * width);
                      }
                  });
}

template <SampleType Type, int32_t FixedCols>
void encode(const double* const* real, const double* const* imag, int64_t first, int64_t count,
            int32_t runtimeCols, unsigned char* block)
{
    constexpr std::size_t width = sampleWidth(Type);
    constexpr std::size_t half = valueWidth(Type);
    const std::size_t cols = FixedCols > 0 ? FixedCols : static_cast<std::size_t>(runtimeCols);
    forEachColumn(first, static_cast<std::size_t>(count), cols,
                  [&](std::size_t c, std::size_t row, std::size_t offset, std::size_t rows) {
                      const double* re = real[c] + row;
                      unsigned char* p = block + offset * width;
                      if constexpr (isComplexSampleType(Type)) {
                          // Without imaginary parts, 0 is stored for them.
                          const double* im = imag != nullptr ? imag[c] + row : nullptr;
                          for (std::size_t r = 0; r < rows; ++r) {
                              encodeValueAs<Type>(re[r], p + r * cols * width);
                              encodeValueAs<Type>(im != nullptr ? im[r] : 0.0, p + r * cols * width + half);
                          }
                      } else {
                          for (std::size_t r = 0; r < rows; ++r)
                              encodeValueAs<Type>(re[r], p + r * cols * width);
                      }
                  });
}

// Calls f(std::integral_constant<int32_t, N>()) with N = cols for one and
// two columns, else 0: the column count the loops are compiled for.
template <class F>
void withFixedColumns(int32_t cols, F&& f)
{
    using std::integral_constant;
    if (cols == 1)
        f(integral_constant<int32_t, 1>());
    else if (cols == 2)
        f(integral_constant<int32_t, 2>());
    else
        f(integral_constant<int32_t, 0>());
}

} // namespace sampleblock

// Elements first .. first + count - 1 of a matrix of cols columns, held in
// the block, into its columns (imag only for the complex types).
template <SampleType Type>
void decodeSampleBlock(const unsigned char* block, int64_t first, int64_t count, int32_t cols, double* const* real,
                       double* const* imag)
{
    sampleblock::withFixedColumns(cols, [&](auto fixed) {
        sampleblock::decode<Type, decltype(fixed)::value>(block, first, count, cols, real, imag);
    });
}

// The same elements from the columns into the block; imag may be null.
template <SampleType Type>
void encodeSampleBlock(const double* const* real, const double* const* imag, int64_t first, int64_t count,
                       int32_t cols, unsigned char* block)
{
    sampleblock::withFixedColumns(cols, [&](auto fixed) {
        sampleblock::encode<Type, decltype(fixed)::value>(real, imag, first, count, cols, block);
    });
}
