// The working arrays of the transform as the passes see them: plain
// pointers into the storage a call takes once (spectral/mixed_radix_fft.h).
#pragma once

#include <cstddef>
#include <cstdint>

// Values the twiddle arrays hold at least: the per-offset table of the
// largest factor, or the twiddles of a run of offsets of one pass, or every
// twiddle of a transform short enough to be run in batches.
inline constexpr int64_t fftTwiddleCapacity = 8192 + 64;

// Where point j of a batch starts, in points of one value a lane: one point
// of padding after every 64, so that rows of points a power of two apart do
// not fall into the same cache sets.
inline std::ptrdiff_t fftBatchPoint(std::ptrdiff_t j) { return j + j / 64; }
// The points an array of a batch of length n holds, padding included.
inline std::ptrdiff_t fftBatchPoints(std::ptrdiff_t n) { return fftBatchPoint(n) + 1; }

struct FftScratch {
    double* twiddleRe; // twiddles of the pass at hand, or of every pass of a batched length
    double* twiddleIm;
    double* trigRe; // the root table of a generic radix
    double* trigIm;
    double* zRe; // the points of one group, F values a lane
    double* zIm;
    double* vRe; // the generic butterfly's pair sums and differences, (F + 1) / 2 a lane
    double* vIm;
    double* wRe;
    double* wIm;
};
