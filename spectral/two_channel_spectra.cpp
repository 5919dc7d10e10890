#include "spectral/two_channel_spectra.h"

#include <algorithm>
#include <span>

#include "host/argument_conversion.h"
#include "host/result_array.h"
#include "host/working_memory.h"
#include "spectral/segment_walk.h"
#include "spectral/window.h"

namespace {

enum class Estimate { Cross, Transfer, Coherence };

// With Xk = a + ib and Zk = c + ie of every segment, accumulates
//   cross  = sum Xk conj(Zk) = sum (ac + be) + i sum (bc - ae)
//   powerX = sum (a^2 + b^2),  powerZ = sum (c^2 + e^2)
// and finishes per bin as the estimate asks.
uint32_t twoChannelSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexArray* z,
                            const ComplexScalar* d, const ComplexScalar* n, const ComplexScalar* w,
                            Estimate estimate)
{
    SegmentPlan plan;
    if (const ErrorCode code = checkSpectralArguments(x, z, d, n, plan); code != Success)
        return code;
    const int32_t points = plan.points;
    const bool needPowerX = estimate != Estimate::Cross;
    const bool needPowerZ = estimate == Estimate::Coherence;
    // Cross and transfer estimates sum the cross term straight into their
    // complex result; coherence has a real result and sums it apart.
    const bool crossApart = estimate == Estimate::Coherence;

    auto segment = takeWorkingArray<double>(points);
    if (!segment)
        return InsufficientMemory;
    auto zeroImag = takeWorkingArray<double>(points);
    if (!zeroImag)
        return InsufficientMemory;
    auto xRe = takeWorkingArray<double>(points);
    if (!xRe)
        return InsufficientMemory;
    auto xIm = takeWorkingArray<double>(points);
    if (!xIm)
        return InsufficientMemory;
    auto zRe = takeWorkingArray<double>(points);
    if (!zRe)
        return InsufficientMemory;
    auto zIm = takeWorkingArray<double>(points);
    if (!zIm)
        return InsufficientMemory;
    auto windowValues = takeWorkingArray<double>(points);
    if (!windowValues)
        return InsufficientMemory;
    WorkingArray<double> crossReApart, crossImApart, powerX, powerZ;
    if (crossApart) {
        if (!(crossReApart = takeWorkingArray<double>(points)))
            return InsufficientMemory;
        if (!(crossImApart = takeWorkingArray<double>(points)))
            return InsufficientMemory;
    }
    if (needPowerX && !(powerX = takeWorkingArray<double>(points)))
        return InsufficientMemory;
    if (needPowerZ && !(powerZ = takeWorkingArray<double>(points)))
        return InsufficientMemory;
    if (!allocateResult(result, points, 1, estimate != Estimate::Coherence))
        return InsufficientMemory;

    // Working storage comes zero-filled; the result is the host's.
    const std::span<double> out = realColumn(*result, 0);
    std::fill(out.begin(), out.end(), 0.0);
    double* crossRe = crossApart ? crossReApart.get() : out.data();
    double* crossIm = crossImApart.get();
    if (!crossApart) {
        const std::span<double> outIm = imagColumn(*result, 0);
        std::fill(outIm.begin(), outIm.end(), 0.0);
        crossIm = outIm.data();
    }
    const std::span<double> window(windowValues.get(), static_cast<std::size_t>(points));
    if (fillWindow(truncateToInt32(w->real), window) != Success)
        return NoSuchWindow;

    const double* xColumn = x->realColumns[0];
    const double* zColumn = z->realColumns[0];
    for (int32_t i = 0; i < plan.segments; ++i) {
        const int64_t start = segmentStart(i, x->rows, points, plan.segments);
        if (!transformSegment(xColumn, start, window, segment.get(), zeroImag.get(), xRe.get(), xIm.get()) ||
            !transformSegment(zColumn, start, window, segment.get(), zeroImag.get(), zRe.get(), zIm.get()))
            return InsufficientMemory;
        for (int32_t k = 0; k < points; ++k) {
            const double a = xRe[k], b = xIm[k], c = zRe[k], e = zIm[k];
            crossRe[k] += a * c + b * e;
            crossIm[k] += b * c - a * e;
            if (needPowerX)
                powerX[k] += a * a + b * b;
            if (needPowerZ)
                powerZ[k] += c * c + e * e;
        }
    }

    switch (estimate) {
    case Estimate::Cross: {
        // The power-spectrum normaliser N = 0.5 d S1^2, S1 = sum of w[j]:
        // result[k] = 2 sum_i X conj(Z) / (d S1^2).
        double s1 = 0.0;
        for (double v : window)
            s1 += v;
        const double normaliser = 0.5 * plan.segments * (s1 * s1);
        for (int32_t k = 0; k < points; ++k) {
            crossRe[k] /= normaliser;
            crossIm[k] /= normaliser;
        }
        break;
    }
    case Estimate::Transfer:
        // H[k] = sum X conj(Z) / sum |X|^2; the window's scale cancels.
        for (int32_t k = 0; k < points; ++k) {
            crossRe[k] /= powerX[k];
            crossIm[k] /= powerX[k];
        }
        break;
    case Estimate::Coherence:
        // C[k] = |sum X conj(Z)|^2 / (sum |X|^2 sum |Z|^2), in 0 .. 1.
        for (int32_t k = 0; k < points; ++k)
            out[k] = (crossRe[k] * crossRe[k] + crossIm[k] * crossIm[k]) / (powerX[k] * powerZ[k]);
        break;
    }
    return Success;
}

} // namespace

uint32_t CrossSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                       const ComplexScalar* n, const ComplexScalar* w)
{
    return twoChannelSpectrum(result, x, z, d, n, w, Estimate::Cross);
}

uint32_t TransferFunction(ComplexArray* result, const ComplexArray* x, const ComplexArray* z,
                          const ComplexScalar* d, const ComplexScalar* n, const ComplexScalar* w)
{
    return twoChannelSpectrum(result, x, z, d, n, w, Estimate::Transfer);
}

uint32_t Coherence(ComplexArray* result, const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                   const ComplexScalar* n, const ComplexScalar* w)
{
    return twoChannelSpectrum(result, x, z, d, n, w, Estimate::Coherence);
}
