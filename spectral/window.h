// Data windows, periodic with period n, for weighting spectral segments.
#pragma once

#include <cstdint>
#include <span>

#include "host/error_code.h"
#include "host/host_interface.h"

enum WindowKind : int32_t {
    Box = 0,
    Hanning = 1,
    Hamming = 2,
    Triangle = 3,
    Blackman = 4,
    BlackmanHarris = 5,
    Flattop = 6,
};

// The kinds are 0 to windowKinds() - 1, each a row of window.cpp; WindowKind
// names them for the code and the tests.
int32_t windowKinds();

// Writes w[0] .. w[size - 1] of the window of the given kind; NoSuchWindow,
// with the buffer untouched, for a kind that is none.
ErrorCode fillWindow(int32_t kind, std::span<double> window);

// Window(w, n): the n-point window of kind w as an n x 1 real result.
uint32_t Window(ComplexArray* result, const ComplexScalar* w, const ComplexScalar* n);
