#include "spectral/two_channel_spectra.h"

#include <algorithm>
#include <span>

#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/result_array.h"
#include "spectral/segment_walk.h"
#include "spectral/spectrum_workspace.h"

namespace {

enum class Estimate { Cross, Transfer, Coherence };

// Where an estimate sums, with Xk = a + ib and Zk = c + ie of every segment,
//   cross  = sum Xk conj(Zk) = sum (ac + be) + i sum (bc - ae)
//   powerX = sum (a^2 + b^2),  powerZ = sum (c^2 + e^2);
// powerX and powerZ are null where the estimate does not need them.
struct Sums {
    double* crossRe;
    double* crossIm;
    double* powerX;
    double* powerZ;
};

// The working arrays, the result (complex but for coherence) at zero and the
// window. Cross and transfer estimates sum the cross term straight into
// their complex result; coherence has a real result and sums it apart.
ErrorCode takeStorage(ComplexArray* result, int32_t points, int32_t kind, Estimate estimate,
                      SpectrumWorkspace& work, Sums& sums)
{
    const bool complexResult = estimate != Estimate::Coherence;
    const SpectrumWorkspace::Parts parts{.secondSignal = true,
                                         .crossApart = !complexResult,
                                         .powerX = estimate != Estimate::Cross,
                                         .powerZ = estimate == Estimate::Coherence};
    if (const ErrorCode code = work.take(points, parts); code != Success)
        return code;
    // The window's kind is tested only once the storage and the result are
    // taken (SpectralChecks.ErrorCodesInTheirOrder).
    if (const ErrorCode code = takeResultAndWindow(result, points, complexResult, kind, work); code != Success)
        return code;
    sums.crossRe = complexResult ? realColumn(*result, 0).data() : work.crossRe.get();
    sums.crossIm = complexResult ? imagColumn(*result, 0).data() : work.crossIm.get();
    sums.powerX = work.powerX.get();
    sums.powerZ = work.powerZ.get();
    return Success;
}

// Adds every segment's terms of X and Z to the sums, each bin taking its
// segments in their order.
void accumulate(const SegmentPlan& plan, const ComplexArray* x, const ComplexArray* z, SpectrumWorkspace& work,
                const Sums& sums)
{
    const int32_t points = plan.points;
    const int32_t lanes = work.fft.lanes;
    const std::span<const double> window = work.windowValues(points);
    const double* xColumn = x->realColumns[0];
    const double* zColumn = z->realColumns[0];
    double* const xRe = work.xRe.get();
    double* const xIm = work.xIm.get();
    double* const zRe = work.zRe.get();
    double* const zIm = work.zIm.get();
    for (int32_t i = 0; i < plan.segments; i += lanes) {
        const int32_t count = std::min(lanes, plan.segments - i);
        transformSegments(work.fft, xColumn, x->rows, plan, i, count, window, work.segment.get(), xRe, xIm);
        transformSegments(work.fft, zColumn, x->rows, plan, i, count, window, work.segment.get(), zRe, zIm);
        if (lanes > 1) {
            work.fft.kernels->addCross(xRe, xIm, zRe, zIm, points, count, sums.crossRe, sums.crossIm, sums.powerX,
                                       sums.powerZ);
            continue;
        }
        for (int32_t k = 0; k < points; ++k) {
            const double a = xRe[k], b = xIm[k], c = zRe[k], e = zIm[k];
            sums.crossRe[k] += a * c + b * e;
            sums.crossIm[k] += b * c - a * e;
            if (sums.powerX != nullptr)
                sums.powerX[k] += a * a + b * b;
            if (sums.powerZ != nullptr)
                sums.powerZ[k] += c * c + e * e;
        }
    }
}

// The ratios of the transfer function and the coherence are 0/0 in a bin
// where a signal has no power, and in every bin without segments.
void hintAtPowerless(const SegmentPlan& plan, const Sums& sums)
{
    if (plan.segments <= 0) {
        hintAtNonFiniteValues("d = ", plan.segments, " segments");
        return;
    }
    const auto powerless = [&](const double* power) {
        return power != nullptr && std::find(power, power + plan.points, 0.0) != power + plan.points;
    };
    if (powerless(sums.powerX) || powerless(sums.powerZ))
        hintAtNonFiniteValues(sums.powerZ != nullptr ? "X or Z" : "X", " has no power in those bins");
}

// Each bin of the result from the sums.
void finish(Estimate estimate, const SegmentPlan& plan, std::span<const double> window, const Sums& sums,
            std::span<double> out)
{
    const int32_t points = plan.points;
    switch (estimate) {
    case Estimate::Cross: {
        // Scaled like the power spectrum: 2 sum_i X conj(Z) / (d S1^2).
        const double normaliser = segmentNormaliser(window, plan.segments, Scaling::Power);
        for (int32_t k = 0; k < points; ++k) {
            sums.crossRe[k] /= normaliser;
            sums.crossIm[k] /= normaliser;
        }
        break;
    }
    case Estimate::Transfer:
        // H[k] = sum X conj(Z) / sum |X|^2; the window's scale cancels.
        for (int32_t k = 0; k < points; ++k) {
            sums.crossRe[k] /= sums.powerX[k];
            sums.crossIm[k] /= sums.powerX[k];
        }
        hintAtPowerless(plan, sums);
        break;
    case Estimate::Coherence:
        // C[k] = |sum X conj(Z)|^2 / (sum |X|^2 sum |Z|^2), in 0 .. 1.
        for (int32_t k = 0; k < points; ++k)
            out[k] = (sums.crossRe[k] * sums.crossRe[k] + sums.crossIm[k] * sums.crossIm[k]) /
                     (sums.powerX[k] * sums.powerZ[k]);
        hintAtPowerless(plan, sums);
        break;
    }
}

uint32_t twoChannelSpectrum(ComplexArray* result, const ComplexArray* x, const ComplexArray* z,
                            const ComplexScalar* d, const ComplexScalar* n, const ComplexScalar* w,
                            Estimate estimate)
{
    SegmentPlan plan;
    if (const ErrorCode code = checkSpectralArguments(x, z, d, n, plan); code != Success)
        return code;
    const int32_t kind = truncateToInt32(w->real);

    SpectrumWorkspace work;
    Sums sums{};
    if (const ErrorCode code = takeStorage(result, plan.points, kind, estimate, work, sums); code != Success)
        return code;

    accumulate(plan, x, z, work, sums);
    finish(estimate, plan, work.windowValues(plan.points), sums, realColumn(*result, 0));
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
