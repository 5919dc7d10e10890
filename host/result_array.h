// Result matrices come from the host through MathcadArrayAllocate only; the
// storage is the host's and is never freed here.
#pragma once

#include <cstdint>
#include <span>

#include "host/host_interface.h"

// A rows x cols result with a real part and, when asked, an imaginary part.
// False when the host refuses or a count does not fit its 32-bit fields;
// the call's note then says which result it was.
bool allocateResult(ComplexArray* result, int64_t rows, int64_t cols, bool imaginary = false);

// Column c of an array's real or imaginary part, rows values.
inline std::span<double> realColumn(const ComplexArray& array, int32_t c)
{
    return {array.realColumns[c], static_cast<std::size_t>(array.rows)};
}
inline std::span<double> imagColumn(const ComplexArray& array, int32_t c)
{
    return {array.imagColumns[c], static_cast<std::size_t>(array.rows)};
}
