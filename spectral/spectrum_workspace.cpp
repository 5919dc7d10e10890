/*
 * Sets up a segment-averaged spectrum in two stages. take gets the working arrays and then the
 * transform's; takeResultAndWindow may run only after it has succeeded, since it writes the window
 * into an array taken there. Both stop at the first failure and return its code.
 */
#include "spectral/spectrum_workspace.h"

#include <algorithm>

#include "host/result_array.h"
#include "host/workspace.h"
#include "spectral/window.h"

ErrorCode SpectrumWorkspace::take(int32_t points, Parts parts)
{
    const int32_t lanes = fftBatchLanes(points);
    // A batch interleaves its lanes, so its arrays are sized in fftBatchPoints, which must cover
    // the places that batchBin computes.
    const int64_t batch = lanes == 1 ? points : fftBatchPoints(points) * lanes;
    if (const ErrorCode code = takeWorkspace({{segment, batch},
                                              {zeroImag, points},
                                              {xRe, batch},
                                              {xIm, batch},
                                              {zRe, batch, parts.secondSignal},
                                              {zIm, batch, parts.secondSignal},
                                              {window, points},
                                              {crossRe, points, parts.crossApart},
                                              {crossIm, points, parts.crossApart},
                                              {powerX, points, parts.powerX},
                                              {powerZ, points, parts.powerZ}});
        code != Success)
        return code;
    return takeFftWork(fft, points, true);
}

ErrorCode takeResultAndWindow(ComplexArray* result, int32_t points, bool imaginary, int32_t kind,
                              SpectrumWorkspace& work)
{
    if (!allocateResult(result, points, 1, imaginary))
        return InsufficientMemory;
    const std::span<double> re = realColumn(*result, 0);
    // Cross and transfer estimates add their terms straight into this array, so it has to start at
    // 0 whatever the host's fresh storage holds.
    std::fill(re.begin(), re.end(), 0.0);
    if (imaginary) {
        const std::span<double> im = imagColumn(*result, 0);
        std::fill(im.begin(), im.end(), 0.0);
    }
    return fillWindow(kind, work.windowValues(points));
}
