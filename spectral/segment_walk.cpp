/*
 * Places the segments of a signal, transforms them under the window and works out the number that
 * scales their averages. The argument checks come first and fill the plan; transformSegments then
 * takes its start rows from segmentStart, and segmentNormaliser gives the divisor for the summed
 * bins. segmentStart relies on those checks: with n' no greater than the rows, no segment reaches
 * outside the column.
 */
#include "spectral/segment_walk.h"

#include <algorithm>
#include <cmath>

#include "host/argument_conversion.h"
#include "host/call_note.h"

int64_t segmentStart(int32_t i, int32_t rows, int32_t points, int32_t segments)
{
    // With a single segment the divisor below is 0, so row 0 is answered before it. For 10 rows,
    // n' = 3 and 3 segments the starts are 0, 7 * 1 / 2 = 3 and 7.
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
    // With 5 segments in lanes of 4, the second batch has first = 4 and count = 1, and the min
    // keeps all 4 lanes on segment 4.
    for (int32_t l = 0; l < fft.lanes; ++l)
        starts[l] = column + segmentStart(first + std::min(l, count - 1), rows, plan.points, plan.segments);
    runRealFftBatch(fft, starts, window.data(), segment, yRe, yIm);
}

ErrorCode checkSpectralArguments(const ComplexArray* x, const ComplexArray* z, const ComplexScalar* d,
                                 const ComplexScalar* n, SegmentPlan& plan)
{
    if (x->imagColumns != nullptr)
        return explain(ArgumentMustBeReal, "X has an imaginary part");
    plan.points = truncateToInt32(n->real);
    plan.segments = truncateToInt32(d->real);
    // A transform needs at least one point, and every segment lies within X.
    if (plan.points < 1)
        return explain(WrongArraySize, "n = ", plan.points, "; a segment has at least 1 point");
    if (x->cols < 1)
        return explain(WrongArraySize, "X has no column");
    if (plan.points > x->rows)
        return explain(WrongArraySize, "n = ", plan.points, " points a segment, and X has ", x->rows,
                       " rows");
    // Z is read at the same rows as X.
    if (z != nullptr && z->cols < 1)
        return explain(WrongArraySize, "Z has no column");
    if (z != nullptr && z->rows < x->rows)
        return explain(WrongArraySize, "Z has ", z->rows, " rows, fewer than the ", x->rows, " of X");
    return Success;
}

namespace {

// What made the normaliser 0 or NaN, in the terms of the arguments.
void hintAtNormaliser(std::span<const double> window, int32_t segments, Scaling scaling, double rate)
{
    // The order matters: d' = 0 explains the 0 whatever the window holds, and the last case is
    // left for values that cancel, such as 1 and -1.
    if (segments == 0)
        hintAtNonFiniteValues("d = 0 segments");
    else if (scaling == Scaling::Density && (rate == 0.0 || std::isnan(rate)))
        hintAtNonFiniteValues("r = ", rate);
    else if (std::all_of(window.begin(), window.end(), [](double v) { return v == 0.0; }))
        hintAtNonFiniteValues("the window of n = ", window.size(), window.size() == 1 ? " point" : " points",
                              " is all 0");
    else
        hintAtNonFiniteValues("the window's values sum to 0");
}

} // namespace

double segmentNormaliser(std::span<const double> window, int32_t segments, Scaling scaling, double rate)
{
    double normaliser;
    if (scaling == Scaling::Power) {
        double s1 = 0.0;
        for (double v : window)
            s1 += v;
        // Four window values of 1 and 2 segments give 0.5 * 2 * 16 = 16.
        normaliser = 0.5 * segments * (s1 * s1);
    } else {
        double s2 = 0.0;
        for (double v : window)
            s2 += v * v;
        // The same window at rate 8 gives 4 / (1 / 8) = 32. A rate of 0 makes 1 / rate infinite
        // and so the normaliser 0.
        normaliser = 0.5 * segments * s2 / (1.0 / rate);
    }
    if (normaliser == 0.0 || std::isnan(normaliser))
        hintAtNormaliser(window, segments, scaling, rate);
    return normaliser;
}
