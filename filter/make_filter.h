// MakeFilter(X, ft, p, pt, N, f1, f2): designs a Bessel, Butterworth,
// Chebyshev or resonator filter and passes the first column of X through it,
// scaled to unit gain at the filter's reference frequency. Leaves the logs
// "filtin.txt" and "filtout.txt" in the current working directory.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

uint32_t MakeFilter(ComplexArray* result, const ComplexArray* X, const ComplexScalar* ft,
                    const ComplexScalar* p, const ComplexScalar* pt, const ComplexScalar* N,
                    const ComplexScalar* f1, const ComplexScalar* f2);
