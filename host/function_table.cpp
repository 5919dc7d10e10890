#include "host/function_table.h"

#include "filter/make_filter.h"
#include "host/user_entry.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
    functionRow<&MakeFilter, Array, Scalar, Scalar, Scalar, Scalar, Scalar, Scalar>(
        "MakeFilter", "X,ft,p,pt,N,f1,f2",
        "Passes X through a filter of order N;\r\n   ft:  1 = Bessel  2 = Butterworth  3 = Chebyshev  4 = "
        "Resonator;\r\n   fp: for Bessel and Butterworth filters, ignored but must be present;\r\n       for "
        "Chebyshev filter, specifies passband ripple in db (must be less than 0.);\r\n       for Resonator filter, "
        "specifies Q-factor;\r\n   pt:  1 = low pass  2 = high pass  3 = band pass  4 = band stop;\r\n   f1 and "
        "f2 are cutoff frequencies divided by the sample rate"),
};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
