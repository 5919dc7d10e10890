#include "host/function_table.h"

#include "host/user_entry.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
