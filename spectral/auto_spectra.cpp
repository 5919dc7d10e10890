#include "spectral/auto_spectra.h"

#include <algorithm>
#include <span>

#include "host/argument_conversion.h"
#include "host/result_array.h"
#include "spectral/segment_walk.h"
#include "spectral/spectrum_workspace.h"

namespace {

// result[k] = sum over segments i of |Y_i[k]|^2, divided by the normaliser
// of the scaling.
uint32_t averagedSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexScalar* d,
                          const ComplexScalar* n, const ComplexScalar* w, Scaling scaling, double rate)
{
    SegmentPlan plan;
    if (const ErrorCode code = checkSpectralArguments(x, nullptr, d, n, plan); code != Success)
        return code;
    const int32_t points = plan.points;
    const int32_t kind = truncateToInt32(w->real);

    SpectrumWorkspace work;
    if (const ErrorCode code = work.take(points, {}); code != Success)
        return code;
    // The window's kind is tested only once the storage and the result are
    // taken (SpectralChecks.ErrorCodesInTheirOrder).
    if (const ErrorCode code = takeResultAndWindow(result, points, false, kind, work); code != Success)
        return code;

    const std::span<const double> window = work.windowValues(points);
    const std::span<double> sum = realColumn(*result, 0);
    const double* column = x->realColumns[0];
    const int32_t lanes = work.fft.lanes;
    const double* yRe = work.xRe.get();
    const double* yIm = work.xIm.get();
    for (int32_t i = 0; i < plan.segments; i += lanes) {
        const int32_t count = std::min(lanes, plan.segments - i);
        transformSegments(work.fft, column, x->rows, plan, i, count, window, work.segment.get(), work.xRe.get(),
                          work.xIm.get());
        // Each bin takes its segments in their order.
        if (lanes == 1) {
            for (int32_t k = 0; k < points; ++k)
                sum[k] += yRe[k] * yRe[k] + yIm[k] * yIm[k];
            continue;
        }
        work.fft.kernels->addPowers(yRe, yIm, points, count, sum.data());
    }
    const double normaliser = segmentNormaliser(window, plan.segments, scaling, rate);
    for (double& v : sum)
        v /= normaliser;
    return Success;
}

} // namespace

uint32_t PowerSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexScalar* d, const ComplexScalar* n,
                       const ComplexScalar* w)
{
    return averagedSpectrum(result, x, d, n, w, Scaling::Power, 0.0);
}

uint32_t PSD(ComplexArray* result, const ComplexArray* x, const ComplexScalar* r, const ComplexScalar* d,
             const ComplexScalar* n, const ComplexScalar* w)
{
    return averagedSpectrum(result, x, d, n, w, Scaling::Density, r->real);
}

// overlap = 1 - ((nt - n) / n) / (d - 1): the segment starts advance by
// (nt - n) / (d - 1) rows. One segment overlaps nothing; a negative (or
// undefined) overlap is 0, and there is no upper clamp.
uint32_t Overlap(ComplexScalar* result, const ComplexScalar* nt, const ComplexScalar* d, const ComplexScalar* n)
{
    double overlap = 0.0;
    if (truncateToInt32(d->real) != 1) {
        overlap = 1.0 - ((nt->real - n->real) / n->real) / (d->real - 1.0);
        if (!(overlap >= 0.0))
            overlap = 0.0;
    }
    result->real = overlap;
    return Success;
}
