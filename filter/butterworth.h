// A Butterworth low-pass or high-pass filter of order 2N, run as a cascade
// of N second-order stages designed in closed form by the bilinear
// transform with a pre-warped cutoff.
#pragma once

#include <cstdint>
#include <span>

#include "host/host_interface.h"

enum ButterworthPass : int32_t {
    ButterworthLowPass = 1,
    ButterworthHighPass = 2,
};

// Fills the coefficients of stages s = 1 .. stages, each array holding
// 3 stages + 1 values: numerator[s], [s + N], [s + 2N] are the stage's b0, b1,
// b2 and denominator[s + N], [s + 2N] its a1, a2 (a0 is an implicit 1).
// Element 0 and denominator[1 .. N] are left alone. The first stage has the
// pole pair nearest the unit circle, the last the most damped one. pass is
// ButterworthLowPass or ButterworthHighPass; 0 < cutoff < 0.5 as a fraction
// of the sample rate.
void butterworthStages(int32_t pass, double cutoff, int32_t stages, std::span<double> numerator,
                       std::span<double> denominator);

// Butterworth(X, N, F, A): the first real column of X through N stages
// cutting off at F (a fraction of the sample rate), A = 1 low pass, 2 high
// pass, as an R x 1 real result.
uint32_t Butterworth(ComplexArray* result, const ComplexArray* X, const ComplexScalar* N,
                     const ComplexScalar* F, const ComplexScalar* A);
