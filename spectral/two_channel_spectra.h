// Segment-averaged estimates between two real signals X and Z sampled
// together, over the segments and window of the auto-spectra.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// CrossSpectrum(X, Z, d, n, w): n' x 1 complex, sum X conj(Z) scaled like
// PowerSpectrum.
uint32_t CrossSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                       const ComplexScalar* n, const ComplexScalar* w);
// TransferFunction(X, Z, d, n, w): n' x 1 complex, sum X conj(Z) / sum |X|^2,
// X taken as the input.
uint32_t TransferFunction(ComplexArray* result, const ComplexArray* x, const ComplexArray* z,
                          const ComplexScalar* d, const ComplexScalar* n, const ComplexScalar* w);
// Coherence(X, Z, d, n, w): n' x 1 real, the magnitude-squared coherence.
uint32_t Coherence(ComplexArray* result, const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                   const ComplexScalar* n, const ComplexScalar* w);
