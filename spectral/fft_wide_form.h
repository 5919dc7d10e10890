// The kernels of one wide form of the transform: single transforms, and
// batches of transforms in the vector lanes. Each fft_wide_*.cpp includes
// this once, compiled with its own instruction set, and so gets a copy of
// its own for that set's WideLanes.
#pragma once

#include "spectral/fft_batch_passes.h"
#include "spectral/fft_dispatch.h"
#include "spectral/fft_lanes.h"
#include "spectral/fft_passes.h"

// Internal to the file that includes it, like the lanes it is built on.
namespace {

void wideTransform(const FftPlan& plan, const FftScratch& scratch, const double* xRe, const double* xIm, double* yRe,
                   double* yIm)
{
    runPasses(plan, scratch, ComplexInput{xRe, xIm}, yRe, yIm);
}

void wideRealTransform(const FftPlan& plan, const FftScratch& scratch, const double* x, const double* window,
                       double* yRe, double* yIm)
{
    runPasses(plan, scratch, WindowedInput{x, window}, yRe, yIm);
}

void wideBatch(const FftPlan& plan, const FftScratch& scratch, const double* const* segments, const double* window,
               double* in, double* yRe, double* yIm)
{
    realBatch<WideLanes>(plan, scratch, segments, window, in, yRe, yIm);
}

void widePowers(const double* yRe, const double* yIm, std::ptrdiff_t n, int count, double* sum)
{
    addPowers<WideLanes>(yRe, yIm, n, count, sum);
}

void wideCross(const double* xRe, const double* xIm, const double* zRe, const double* zIm, std::ptrdiff_t n,
               int count, double* crossRe, double* crossIm, double* powerX, double* powerZ)
{
    addCross<WideLanes>(xRe, xIm, zRe, zIm, n, count, crossRe, crossIm, powerX, powerZ);
}

constexpr FftKernels wideKernels(FftPath path)
{
    return {path, WideLanes::count, wideTransform, wideRealTransform, wideBatch, widePowers, wideCross};
}

} // namespace
