// Forward, unscaled complex DFT of any length n >= 1, out of place:
//   Y[k] = sum over j of x[j] e^(-2 pi i j k / n),  k = 0 .. n - 1.
// The length is factored into radices 10, 8, 5, 4, 3 and 2, with every other
// prime handled by a generic odd-radix butterfly (spectral/fft_plan.h). A
// call that runs many transforms of one length plans it and takes the
// working arrays once, in an FftWork, and runs every transform on it.
#pragma once

#include <cstdint>

#include "host/error_code.h"
#include "host/working_memory.h"
#include "spectral/fft_dispatch.h"
#include "spectral/fft_plan.h"
#include "spectral/fft_scratch.h"

// Lengths up to this are transformed in batches where the processor has
// vector lanes: one transform alone does not fill them.
inline constexpr int32_t fftLongestBatched = 4096;

// The plan of one length, the form of the transform that runs it, and the
// ten working arrays: twiddleRe, twiddleIm (fftTwiddleCapacity values, or F
// if more: the twiddles of a run of offsets, or every twiddle of a batched
// length), trigRe, trigIm (F values), zRe, zIm (F values a lane) and vRe,
// vIm, wRe, wIm ((F + 1) / 2 values a lane), F the largest factor.
struct FftWork {
    FftPlan plan;
    const FftKernels* kernels = nullptr;
    int32_t lanes = 1; // segments a batch transforms side by side; 1: one at a time
    WorkingArray<double> twiddleRe, twiddleIm, trigRe, trigIm, zRe, zIm, vRe, vIm, wRe, wIm;

    FftScratch scratch() const;
};

// The segments the form in use transforms side by side at length n: its
// lanes up to fftLongestBatched, else 1.
int32_t fftBatchLanes(int32_t n);

// Plans length n (>= 1) for the form in use and takes the ten arrays in
// their order; with batches allowed, the lanes are fftBatchLanes(n).
// InsufficientMemory when an array is refused, named on stderr
// ("\nUnable to allocate twiddleRe array\n"; trigIm has no message of its
// own), or when n is outside the domain.
ErrorCode takeFftWork(FftWork& work, int32_t n, bool batches);

// y = DFT(x) with work's length, for a work of one lane (a batched one keeps
// its twiddles where this would work); the four arrays are distinct, x is
// left unchanged.
void runFft(const FftWork& work, const double* xRe, const double* xIm, double* yRe, double* yIm);

// The same for the real segment x[j] window[j], j = 0 .. n - 1, with a zero
// imaginary part: the bits of the product formed beforehand and transformed
// with a zero imaginary input.
void runRealFft(const FftWork& work, const double* x, const double* window, double* yRe, double* yIm);

// work.lanes segments side by side (work.lanes > 1), the transforms of
// x_l[j] = segments[l][j] window[j] with a zero imaginary part, put in place
// in `in` first: bin k of segment l at y[fftBatchPoint(k) lanes + l]; in,
// yRe and yIm hold fftBatchPoints(n) lanes values each. Each segment's bins
// have the bits runFft gives it alone.
void runRealFftBatch(const FftWork& work, const double* const* segments, const double* window, double* in, double* yRe,
                     double* yIm);

// One transform on its own: plans, takes the arrays, runs and releases them.
// False, with y undefined, when the working storage cannot be had or n is
// outside the domain.
bool mixedRadixFft(const double* xRe, const double* xIm, double* yRe, double* yIm, int32_t n);
