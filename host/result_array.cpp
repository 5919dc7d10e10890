/*
 * Checks a result's dimensions, then asks the host for its storage; a failure returns false and
 * leaves a note, unless the host refused an empty result.
 */
#include "host/result_array.h"

#include <limits>

#include "host/call_note.h"

bool allocateResult(ComplexArray* result, int64_t rows, int64_t cols, bool imaginary)
{
    // Keeps the casts below exact: 2147483648 rows would not fit int32_t and are refused before
    // the host is asked.
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    const char* const kind = imaginary ? " complex" : " real";
    if (rows < 0 || cols < 0 || rows > limit || cols > limit) {
        explain(InsufficientMemory, "a", kind, " result of ", rows, " x ", cols, " has no size for the host");
        return false;
    }
    if (MathcadArrayAllocate(result, static_cast<int32_t>(rows), static_cast<int32_t>(cols), 1,
                             imaginary ? 1 : 0) != 0)
        return true;
    // An empty result is the host's to explain: it has none.
    if (rows > 0 && cols > 0)
        explain(InsufficientMemory, "the host refused a", kind, " result of ", rows, " x ", cols);
    return false;
}
