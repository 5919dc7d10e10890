// The cubic spline through equally spaced samples y[k] at positions k h,
// described by its second derivatives M[k] at the samples.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>

#include "host/error_code.h"

// The derivative at position x of the parabola through (x0, y0),
// (x0 + h, y1) and (x0 + 2h, y2).
double endSlope(double y0, double y1, double y2, double x, double h, double x0);

// Fills m[0 .. n-1] (n = y.size() = m.size() >= 2) for spacing h, clamped
// to slope s0 at the first sample and s1 at the last; a slope above 1e30
// makes that end natural (zero second derivative) instead. Takes its
// elimination store from working memory: InsufficientMemory, with m
// unspecified, when that cannot be had; WrongArraySize for n below 2.
ErrorCode splineSecondDerivatives(double h, std::span<const double> y, double s0, double s1,
                                  std::span<double> m);

// The spline on interval k (as a double) at position x, with the weights
// A = ((k + 1) h - x) / h and B = (x - k h) / h of its end samples.
inline double splineCubic(double h, std::span<const double> y, std::span<const double> m, double k, double a,
                          double b)
{
    const auto klo = static_cast<std::size_t>(k);
    return ((a * a - 1.0) * m[klo] * a + (b * b - 1.0) * m[klo + 1] * b) * (h * h) * (1.0 / 6.0) +
           a * y[klo] + b * y[klo + 1];
}

// The spline's value at position x, in the interval floor(x / h), for
// n >= 2 samples. Positions at or past the last sample take the last
// interval's cubic, and positions before the first the first interval's,
// so the interval never leaves the data.
inline double splineValue(double h, std::span<const double> y, std::span<const double> m, double x)
{
    const auto last = static_cast<double>(y.size() - 2);
    const double q = std::floor(x / h);
    const double k = q > 0.0 ? (q < last ? q : last) : 0.0;
    return splineCubic(h, y, m, k, ((k + 1.0) * h - x) / h, (x - k * h) / h);
}

// out[i] = splineValue(h, y, m, x_i) at x_0 = 0, x_(i+1) = x_i + step (a
// running sum, not i step), for n >= 2 and at most 2^31 samples.
void splineValuesAlong(double h, std::span<const double> y, std::span<const double> m, double step,
                       std::span<double> out);
