#include "host/function_table.h"

#include "datafiles/decimate.h"
#include "host/user_entry.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
    functionRow<&Decimate, FileName, Scalar, Scalar>(
        "Decimate", "fn,D,C",
        "Decimates file fn in int16 format;\r\n   D is points skipped per sample;  C is the number of channels;\r\n   "
        "fn is \"filename\"; \r\n   the output file is a *dec.bin file; \r\n   the return value is the number of "
        "points per channel in the Decimated file."),
};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
