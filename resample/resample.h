// Resampling of a uniformly sampled curve onto a new spacing by cubic spline
// interpolation.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// Resample(Y, X0, dX, dXB): the first real column of Y, sampled every dX,
// resampled every dXB over the same length n dX, as an m x 1 real result
// with m = floor(dX / dXB n + 0.5). X0 labels the axis only: output i lies
// i dXB past the first sample whatever X0 is. WrongArraySize for fewer than
// 3 samples, a spacing that is not positive and finite, or m below 1.
uint32_t Resample(ComplexArray* result, const ComplexArray* Y, const ComplexScalar* X0,
                  const ComplexScalar* dX, const ComplexScalar* dXB);
