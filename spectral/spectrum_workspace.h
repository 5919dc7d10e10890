// The storage of a segment-averaged spectrum: its working arrays, n' values
// each for every segment a batch transforms side by side, the transform's
// plan and arrays, and the host's result, with the window filled in.
#pragma once

#include <cstdint>
#include <span>

#include "host/error_code.h"
#include "host/host_interface.h"
#include "host/working_memory.h"
#include "spectral/mixed_radix_fft.h"

struct SpectrumWorkspace {
    WorkingArray<double> segment;          // segments times the window, lanes of them
    WorkingArray<double> zeroImag;         // the zero imaginary input, which the transforms now read as 0
                                           // of their own; kept, so that a call takes what it always took
    WorkingArray<double> xRe, xIm;         // the transforms of X's segments, lanes of them
    WorkingArray<double> zRe, zIm;         // the transforms of Z's segments, lanes of them
    WorkingArray<double> window;           // w[0] .. w[n' - 1]
    WorkingArray<double> crossRe, crossIm; // sum X conj(Z), where the result cannot hold it
    WorkingArray<double> powerX, powerZ;   // sum |X|^2 and sum |Z|^2
    FftWork fft;                           // the plan of n' and the transform's ten arrays

    // The arrays beyond those of one signal that an estimator needs.
    struct Parts {
        bool secondSignal = false; // zRe, zIm
        bool crossApart = false;   // crossRe, crossIm
        bool powerX = false;
        bool powerZ = false;
    };

    // Takes the arrays in the order of the members, those not needed left
    // out, then the transform's; InsufficientMemory when one cannot be had.
    ErrorCode take(int32_t points, Parts parts);

    std::span<double> windowValues(int32_t points) const { return {window.get(), static_cast<std::size_t>(points)}; }
};

// What every estimator does once its arrays are held: asks the host for the
// n' x 1 result (with an imaginary part when asked; InsufficientMemory if
// refused), sets it to zero and fills the window of the given kind
// (NoSuchWindow for a kind outside 0 .. 6).
ErrorCode takeResultAndWindow(ComplexArray* result, int32_t points, bool imaginary, int32_t kind,
                              SpectrumWorkspace& work);
