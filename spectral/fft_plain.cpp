// The transform as plain code, one value at a time (compiled without
// vectorisation, spectral/CMakeLists.txt): the form every processor runs and
// the one the wide forms are compared with.
#include "spectral/fft_dispatch.h"
#include "spectral/fft_passes.h"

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

} // namespace

extern const FftKernels fftKernelsScalar = {FftPath::Scalar, 1, transform, realTransform, nullptr, nullptr, nullptr};
