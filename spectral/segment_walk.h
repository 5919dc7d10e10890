// The walk shared by the segment-averaged spectra: d segments of n points,
// the first at row 0, the last ending at the signal's last row, the others
// spread evenly and rounded down; each weighted by the window and
// transformed. Also the argument checks all of them run first, and the
// scale of their averages.
#pragma once

#include <cstdint>
#include <span>

#include "host/error_code.h"
#include "host/host_interface.h"
#include "spectral/mixed_radix_fft.h"

// First row of segment i of segments, each of points rows, in a signal of
// rows rows: floor((rows - points) i / (segments - 1)), 0 for i = 0. The
// product is formed in 64 bits.
int64_t segmentStart(int32_t i, int32_t rows, int32_t points, int32_t segments);

// The converted counts of a spectral call.
struct SegmentPlan {
    int32_t segments = 0; // d'
    int32_t points = 0;   // n'
};

// Segments first .. first + count - 1 of a signal of rows rows, each
// Y_i = DFT(column[start_i + j] window[j]), j = 0 .. n' - 1, with a zero
// imaginary part: a batch of count <= fft.lanes segments side by side, bin k
// of segment first + l at y[fftBatchPoint(k) fft.lanes + l] (at y[k] for a
// segment alone). y holds fftBatchPoints(n') fft.lanes values (n' alone),
// segment as many for a batch, which puts its points in place there; a
// segment alone is windowed as the transform reads it.
// Where bin k of lane l of a batch of lanes is.
inline int64_t batchBin(int32_t k, int32_t lanes, int32_t l) { return lanes == 1 ? k : fftBatchPoint(k) * lanes + l; }

void transformSegments(const FftWork& fft, const double* column, int32_t rows, const SegmentPlan& plan, int32_t first,
                       int32_t count, std::span<const double> window, double* segment, double* yRe, double* yIm);

// The checks that precede any storage, in their order: X real (else
// ArgumentMustBeReal), 1 <= n' <= rows of X and X has a column (else
// WrongArraySize). Z, when given, must have a column and at least as many
// rows as X (else WrongArraySize); its imaginary part is never read.
ErrorCode checkSpectralArguments(const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                                 const ComplexScalar* n, SegmentPlan& plan);

// How the sums of squared magnitudes over the segments are scaled.
enum class Scaling {
    Power,   // N = 0.5 d' S1^2 with S1 = sum of w[j]: 2 sum_i |Y_i[k]|^2 / (d' S1^2)
    Density, // N = 0.5 d' S2 / (1 / r) with S2 = sum of w[j]^2: 2 sum_i |Y_i[k]|^2 / (d' r S2)
};

// The normaliser N that divides every bin's sum over the segments; rate r
// only for the density. A normaliser of 0 or NaN makes every bin NaN or
// infinite: the call's note then says why (host/call_note.h).
double segmentNormaliser(std::span<const double> window, int32_t segments, Scaling scaling, double rate = 0.0);
