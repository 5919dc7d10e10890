// The transform compiled for SSE2 (the flags are this file's own, in
// spectral/CMakeLists.txt): single transforms, and batches of
// transforms in its vector lanes.
#include "spectral/fft_batch_passes.h"
#include "spectral/fft_dispatch.h"
#include "spectral/fft_lanes.h"
#include "spectral/fft_passes.h"

#ifndef __SSE2__
#error "compile this file for SSE2"
#endif

namespace {

void transform(const FftPlan& plan, const FftScratch& scratch, const double* xRe, const double* xIm, double* yRe,
               double* yIm)
{
    runPasses(plan, scratch, ComplexInput{xRe, xIm}, yRe, yIm);
}

void realTransform(const FftPlan& plan, const FftScratch& scratch, const double* x, const double* window, double* yRe,
                   double* yIm)
{
    runPasses(plan, scratch, WindowedInput{x, window}, yRe, yIm);
}

void batch(const FftPlan& plan, const FftScratch& scratch, const double* const* segments, const double* window,
           double* in, double* yRe, double* yIm)
{
    realBatch<WideLanes>(plan, scratch, segments, window, in, yRe, yIm);
}

void powers(const double* yRe, const double* yIm, std::ptrdiff_t n, int count, double* sum)
{
    addPowers<WideLanes>(yRe, yIm, n, count, sum);
}

void cross(const double* xRe, const double* xIm, const double* zRe, const double* zIm, std::ptrdiff_t n, int count,
           double* crossRe, double* crossIm, double* powerX, double* powerZ)
{
    addCross<WideLanes>(xRe, xIm, zRe, zIm, n, count, crossRe, crossIm, powerX, powerZ);
}

} // namespace

extern const FftKernels fftKernelsSse2 = {FftPath::Sse2, WideLanes::count, transform, realTransform,
                                          batch,         powers,           cross};
