#include "spectral/auto_spectra.h"

#include <algorithm>
#include <span>

#include "host/argument_conversion.h"
#include "host/result_array.h"
#include "host/working_memory.h"
#include "spectral/segment_walk.h"
#include "spectral/window.h"

namespace {

enum class Scaling { Power, Density };

// sum[k] = sum over segments i of |Y_i[k]|^2, then divided by the normaliser.
uint32_t averagedSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexScalar* d,
                          const ComplexScalar* n, const ComplexScalar* w, Scaling scaling, double rate)
{
    SegmentPlan plan;
    if (const ErrorCode code = checkSpectralArguments(x, nullptr, d, n, plan); code != Success)
        return code;
    const int32_t points = plan.points;
    auto segment = takeWorkingArray<double>(points);
    if (!segment)
        return InsufficientMemory;
    auto zeroImag = takeWorkingArray<double>(points);
    if (!zeroImag)
        return InsufficientMemory;
    auto yRe = takeWorkingArray<double>(points);
    if (!yRe)
        return InsufficientMemory;
    auto yIm = takeWorkingArray<double>(points);
    if (!yIm)
        return InsufficientMemory;
    auto windowValues = takeWorkingArray<double>(points);
    if (!windowValues)
        return InsufficientMemory;
    if (!allocateResult(result, points, 1))
        return InsufficientMemory;
    const std::span<double> sum = realColumn(*result, 0);
    std::fill(sum.begin(), sum.end(), 0.0);
    const std::span<double> window(windowValues.get(), static_cast<std::size_t>(points));
    if (fillWindow(truncateToInt32(w->real), window) != Success)
        return NoSuchWindow;

    double normaliser = 0.0;
    if (scaling == Scaling::Power) {
        // Power spectrum: N = 0.5 d S1^2 with S1 = sum of w[j], so that
        // result[k] = 2 sum_i |Y_i[k]|^2 / (d S1^2).
        double s1 = 0.0;
        for (double v : window)
            s1 += v;
        normaliser = 0.5 * plan.segments * (s1 * s1);
    } else {
        // Density: N = 0.5 d S2 / (1 / r) with S2 = sum of w[j]^2, so that
        // result[k] = 2 sum_i |Y_i[k]|^2 / (d r S2).
        double s2 = 0.0;
        for (double v : window)
            s2 += v * v;
        normaliser = 0.5 * plan.segments * s2 / (1.0 / rate);
    }

    const double* column = x->realColumns[0];
    for (int32_t i = 0; i < plan.segments; ++i) {
        const int64_t start = segmentStart(i, x->rows, points, plan.segments);
        if (!transformSegment(column, start, window, segment.get(), zeroImag.get(), yRe.get(), yIm.get()))
            return InsufficientMemory;
        for (int32_t k = 0; k < points; ++k)
            sum[k] += yRe[k] * yRe[k] + yIm[k] * yIm[k];
    }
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
