// The last design stage: the transfer function's two polynomials from the
// z-plane roots, the responses at DC, centre and Nyquist, and the recurrence
// coefficients handed to the caller in a DesignResult.
#pragma once

#include <cstdint>

#include "filter/designer/complex_value.h"
#include "filter/designer/design_options.h"
#include "filter/designer/pole_placement.h"

inline constexpr int32_t coefficientCapacity = poleZeroCapacity + 1;

// y[n] = sum over i < xCount of xCoefficients[i] x[n - (xCount - 1 - i)]
//      + sum over i < yCount of yCoefficients[i] y[n - (yCount - i)],
// with magnitude gain at the shape's reference frequency.
struct DesignResult {
    double gain;
    double xCoefficients[coefficientCapacity]; // 0 .. xCount - 1 valid
    double yCoefficients[coefficientCapacity]; // 0 .. yCount - 1 valid
    int32_t xCount;                            // zero count + 1
    int32_t yCount;                            // pole count
};

struct CoefficientState {
    ComplexValue gainAtDc;                     // response at z = 1
    ComplexValue gainAtCentre;                 // response at z = e^(j pi (alpha1 + alpha2))
    ComplexValue gainAtNyquist;                // response at z = -1
    double xCoefficients[coefficientCapacity]; // 0 .. zeroCount
    double yCoefficients[coefficientCapacity]; // 0 .. poleCount; the last, for y[n] itself, is -1
    int32_t zeroCount;
    int32_t poleCount;
};

// Fails (with its message) when either polynomial is not real.
bool computeCoefficients(const DesignOptions& options, const PoleZeroSet& zPlane, CoefficientState& state);

// The gain by pass shape and the coefficients, copied into result.
void fillDesignResult(const DesignOptions& options, const CoefficientState& state, DesignResult& result);
