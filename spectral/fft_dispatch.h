// Which compiled form of the transform runs: the plain one, or one of the
// wide files, each compiled for an instruction set of its own. The choice is
// made once, from what the processor reports, in fft_dispatch.cpp; every form
// gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectral/fft_plan.h"
#include "spectral/fft_scratch.h"

enum class FftPath { Scalar, Sse2, Avx2, Avx512 };

// The most lanes of any form.
inline constexpr int32_t fftMostLanes = 8;

// The entry points of one compiled form.
struct FftKernels {
    FftPath path;
    int32_t lanes; // transforms a batch runs side by side; 1 where there are no batches
    // One transform, x to y (n values each, distinct arrays).
    void (*transform)(const FftPlan& plan, const FftScratch& scratch, const double* xRe, const double* xIm, double* yRe,
                      double* yIm);
    // One transform of a real segment times the window, x[j] window[j].
    void (*realTransform)(const FftPlan& plan, const FftScratch& scratch, const double* x, const double* window,
                          double* yRe, double* yIm);
    // lanes real segments side by side, each times the window, into in,
    // then to y; point j of lane l at [fftBatchPoint(j) lanes + l].
    // Null where there are no batches.
    void (*realBatch)(const FftPlan& plan, const FftScratch& scratch, const double* const* segments,
                      const double* window, double* in, double* yRe, double* yIm);
    // A batch's bins added to sums, each bin taking the first count
    // segments in their order: sum += |Y|^2; cross += X conj(Z), powerX +=
    // |X|^2 and powerZ += |Z|^2 (each where not null). Null where there are
    // no batches.
    void (*addPowers)(const double* yRe, const double* yIm, std::ptrdiff_t n, int count, double* sum);
    void (*addCross)(const double* xRe, const double* xIm, const double* zRe, const double* zIm, std::ptrdiff_t n,
                     int count, double* crossRe, double* crossIm, double* powerX, double* powerZ);
};

// The form in use: the widest the processor has, unless a test forced one.
const FftKernels& fftKernels();
// Whether this build has the form and the processor can run it.
bool fftPathAvailable(FftPath path);
// Makes the form the one in use; false (and no change) where it is not
// available.
bool forceFftPath(FftPath path);
// Back to the widest available form.
void unforceFftPath();

// The forms as the wide files define them.
extern const FftKernels fftKernelsScalar;
extern const FftKernels fftKernelsSse2;
extern const FftKernels fftKernelsAvx2;
extern const FftKernels fftKernelsAvx512;
