/*
 * Gets everything ready before an estimator sums: take requests the working arrays, then
 * takeResultAndWindow obtains the host's result, zeroes it and fills the window array, which take
 * must have provided by then.
 */
#include "spectral/spectrum_workspace.h"

#include <algorithm>

#include "host/result_array.h"
#include "host/workspace.h"
#include "spectral/window.h"

ErrorCode SpectrumWorkspace::take(int32_t points, Parts parts)
{
    return takeWorkspace({{segment, points},
                          {zeroImag, points},
                          {xRe, points},
                          {xIm, points},
                          {zRe, points, parts.secondSignal},
                          {zIm, points, parts.secondSignal},
                          {window, points},
                          {crossRe, points, parts.crossApart},
                          {crossIm, points, parts.crossApart},
                          {powerX, points, parts.powerX},
                          {powerZ, points, parts.powerZ}});
}

ErrorCode takeResultAndWindow(ComplexArray* result, int32_t points, bool imaginary, int32_t kind,
                              SpectrumWorkspace& work)
{
    if (!allocateResult(result, points, 1, imaginary))
        return InsufficientMemory;
    // Cross and transfer estimates add into these columns with +=, so anything the allocation left
    // there would end up in the sums.
    const std::span<double> re = realColumn(*result, 0);
    std::fill(re.begin(), re.end(), 0.0);
    if (imaginary) {
        const std::span<double> im = imagColumn(*result, 0);
        std::fill(im.begin(), im.end(), 0.0);
    }
    // Tested last, so a bad kind returns with the result already allocated and zeroed.
    return fillWindow(kind, work.windowValues(points));
}
