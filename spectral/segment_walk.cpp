#include "spectral/segment_walk.h"

#include <algorithm>

#include "host/argument_conversion.h"

int64_t segmentStart(int32_t i, int32_t rows, int32_t points, int32_t segments)
{
    if (i == 0)
        return 0;
    return static_cast<int64_t>(rows - points) * i / (segments - 1);
}

void transformSegments(const FftWork& fft, const double* column, int32_t rows, const SegmentPlan& plan, int32_t first,
                       int32_t count, std::span<const double> window, double* segment, double* yRe, double* yIm)
{
    if (fft.lanes == 1) {
        runRealFft(fft, column + segmentStart(first, rows, plan.points, plan.segments), window.data(), yRe, yIm);
        return;
    }
    // The lanes past the last segment repeat it; their bins are not read.
    const double* starts[fftMostLanes];
    for (int32_t l = 0; l < fft.lanes; ++l)
        starts[l] = column + segmentStart(first + std::min(l, count - 1), rows, plan.points, plan.segments);
    runRealFftBatch(fft, starts, window.data(), segment, yRe, yIm);
}

ErrorCode checkSpectralArguments(const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                                 const ComplexScalar* n, SegmentPlan& plan)
{
    if (x->imagColumns != nullptr)
        return ArgumentMustBeReal;
    plan.points = truncateToInt32(n->real);
    plan.segments = truncateToInt32(d->real);
    // A transform needs at least one point, and every segment lies within X.
    if (plan.points < 1 || plan.points > x->rows || x->cols < 1)
        return WrongArraySize;
    // Z is read at the same rows as X.
    if (z != nullptr && (z->rows < x->rows || z->cols < 1))
        return WrongArraySize;
    return Success;
}

double segmentNormaliser(std::span<const double> window, int32_t segments, Scaling scaling, double rate)
{
    if (scaling == Scaling::Power) {
        double s1 = 0.0;
        for (double v : window)
            s1 += v;
        return 0.5 * segments * (s1 * s1);
    }
    double s2 = 0.0;
    for (double v : window)
        s2 += v * v;
    return 0.5 * segments * s2 / (1.0 / rate);
}
