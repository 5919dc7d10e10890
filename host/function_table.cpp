#include "host/function_table.h"

#include "host/user_entry.h"
#include "spectral/auto_spectra.h"
#include "spectral/two_channel_spectra.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
    functionRow<&PowerSpectrum, Array, Scalar, Scalar, Scalar>(
        "PowerSpectrum", "X,d,n,w",
        "returns windowed Power Spectrum of X; \r\n"
        "   d is the number of subdivisions of the data; \r\n"
        "   n is the number of points per subdivision;\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming 3 = triangle \r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&PSD, Array, Scalar, Scalar, Scalar, Scalar>(
        "PSD", "X,r,d,n,w",
        "returns windowed Power Spectral Density of X; \r\n"
        "   r is the sample rate; \r\n"
        "   d is the number of subdivisions of the data; \r\n"
        "   n is the number of points per subdivision;\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle \r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&Coherence, Array, Array, Scalar, Scalar, Scalar>(
        "Coherence", "X,Z,d,n,w",
        "returns windowed Coherenceence of X and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&TransferFunction, Array, Array, Scalar, Scalar, Scalar>(
        "TransferFunction", "X,Z,d,n,w",
        "returns windowed transfer function of X (input) and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&CrossSpectrum, Array, Array, Scalar, Scalar, Scalar>(
        "CrossSpectrum", "X,Z,d,n,w",
        "returns windowed cross spectrum of X and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&Overlap, Scalar, Scalar, Scalar>(
        "Overlap", "nt,d,n",
        "returns the Overlap where:\r\n"
        "   nt is the total record length,\r\n"
        "   d is the number of divisions, \r\n"
        "   n is the number of points per division"),
};

} // namespace

std::span<const FunctionInfo> functionTable() { return table; }
