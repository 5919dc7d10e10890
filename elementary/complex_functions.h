// The elementary functions of a complex argument, built from the correctly
// rounded real ones in a fixed order of operations, so that they too give
// the same bits everywhere.
#pragma once

#include <complex>

namespace elementary {

using Complex = std::complex<double>;

Complex exp(Complex z);
Complex log(Complex z); // principal branch: log |z| + i arg z
Complex log10(Complex z);
Complex sin(Complex z);
Complex cos(Complex z);
Complex sqrt(Complex z); // principal branch, cut along the negative reals
double abs(Complex z);

} // namespace elementary
