#include "host/function_table.h"

#include "filter/butterworth.h"
#include "host/user_entry.h"
#include "resample/resample.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
    functionRow<&Butterworth, Array, Scalar, Scalar, Scalar>(
        "Butterworth", "X,N,F,A",
        "Passes X through a Butterworthorth filter or order N; \r\n   F is the cutoff frequency divided by the "
        "sample rate; \r\n   A = 1 is lowpass  = 2 is highpass"),
    functionRow<&Resample, Array, Scalar, Scalar, Scalar>(
        "Resample", "Y,X0,dX,dXB",
        "Resamples Y(X) from dX, delta X, to dXB, delta XB:\r\n\tX0 is the starting value for X"),
};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
