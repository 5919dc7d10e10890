/*
 * Expands the z-plane roots into two real polynomials, takes their ratio at three points on the
 * unit circle, and scales them into recurrence coefficients. computeCoefficients must succeed
 * before fillDesignResult, which reads only the CoefficientState and the design flags.
 */
#include "filter/designer/coefficients.h"

#include <cmath>

#include "elementary/elementary.h"

bool computeCoefficients(const DesignOptions& options, const PoleZeroSet& zPlane, CoefficientState& state)
{
    const int32_t nz = zPlane.zeroCount;
    const int32_t np = zPlane.poleCount;
    ComplexValue top[coefficientCapacity];
    ComplexValue bottom[coefficientCapacity];
    // Runs before any write to state, so a failure leaves state as it was.
    if (!polyFromRoots({zPlane.zeros, static_cast<std::size_t>(nz)}, top) ||
        !polyFromRoots({zPlane.poles, static_cast<std::size_t>(np)}, bottom))
        return false;

    state.zeroCount = nz;
    state.poleCount = np;
    state.gainAtDc = ratioAt(top, nz, bottom, np, {1.0, 0.0});
    const double thetaCentre = (options.alpha2 + options.alpha1) * pi;
    state.gainAtCentre = ratioAt(top, nz, bottom, np, unitPhasor(thetaCentre));
    state.gainAtNyquist = ratioAt(top, nz, bottom, np, {-1.0, 0.0});

    // H(z) = top(z) / bottom(z) with bottom monic: bottom(z) Y = top(z) X read
    // as a recurrence for the newest output.
    for (int32_t i = 0; i <= nz; ++i)
        state.xCoefficients[i] = top[i].re / bottom[np].re;
    // For bottom(z) = z - 0.5, stored as {-0.5, 1}, this gives {0.5, -1}: y[n] gains 0.5 y[n-1].
    for (int32_t i = 0; i <= np; ++i)
        state.yCoefficients[i] = -(bottom[i].re / bottom[np].re);
    return true;
}

void fillDesignResult(const DesignOptions& options, const CoefficientState& state, DesignResult& result)
{
    const int32_t flags = options.designFlags;
    // Band stop uses the geometric mean of the DC and Nyquist responses: magnitudes 4 and 9 give
    // 6. With no shape flag set the gain is 0.
    ComplexValue g{};
    if (flags & LowPassFlag)
        g = state.gainAtDc;
    else if (flags & HighPassFlag)
        g = state.gainAtNyquist;
    else if (flags & (BandPassFlag | AllPassFlag))
        g = state.gainAtCentre;
    else if (flags & BandStopFlag)
        g = cxSqrt(cxMul(state.gainAtDc, state.gainAtNyquist));
    result.gain = elementary::hypot(g.im, g.re);
    result.xCount = state.zeroCount + 1;
    for (int32_t i = 0; i <= state.zeroCount; ++i)
        result.xCoefficients[i] = state.xCoefficients[i];
    // Leaves out the last entry, the -1 that stands for y[n] itself.
    result.yCount = state.poleCount;
    for (int32_t i = 0; i < state.poleCount; ++i)
        result.yCoefficients[i] = state.yCoefficients[i];
}
