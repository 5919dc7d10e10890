// Division by the sample spacing, the spline's most frequent operation.
// When the spacing h is a power of two, x / h and x * (1 / h) both round
// the same exact value x 2^-e, so the division may be done as the cheaper
// multiplication without changing a single result.
#pragma once

#include <cmath>

struct SpacingDivisor {
    double h;
    double reciprocal;
};

inline bool dividesByReciprocal(double h)
{
    int exponent = 0;
    const double reciprocal = 1.0 / h;
    return std::frexp(h, &exponent) == 0.5 && std::isfinite(reciprocal) && reciprocal * h == 1.0 &&
           std::frexp(reciprocal, &exponent) == 0.5;
}

template <bool ByReciprocal> inline double divide(double x, const SpacingDivisor& d)
{
    if constexpr (ByReciprocal)
        return x * d.reciprocal;
    else
        return x / d.h;
}
