// Segment-averaged spectra of one real signal, and the overlap of the
// segments for given lengths.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// PowerSpectrum(X, d, n, w): n' x 1 real, one value per transform bin.
uint32_t PowerSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexScalar* d, const ComplexScalar* n,
                       const ComplexScalar* w);
// PSD(X, r, d, n, w): the same walk scaled as a density for sample rate r.
uint32_t PSD(ComplexArray* result, const ComplexArray* x, const ComplexScalar* r, const ComplexScalar* d,
             const ComplexScalar* n, const ComplexScalar* w);
// Overlap(nt, d, n): 1 - step / n for the segment spacing step of a record
// of nt rows; never fails.
uint32_t Overlap(ComplexScalar* result, const ComplexScalar* nt, const ComplexScalar* d, const ComplexScalar* n);
