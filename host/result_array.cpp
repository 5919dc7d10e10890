/*
 * Checks 64-bit row and column counts before narrowing them for the host, so 2147483648 rows are
 * refused instead of turning negative.
 */
#include "host/result_array.h"

#include <limits>

bool allocateResult(ComplexArray* result, int64_t rows, int64_t cols, bool imaginary)
{
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    if (rows < 0 || cols < 0 || rows > limit || cols > limit)
        return false;
    return MathcadArrayAllocate(result, static_cast<int32_t>(rows), static_cast<int32_t>(cols), 1,
                                imaginary ? 1 : 0) != 0;
}
