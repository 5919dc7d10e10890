#include "resample/cubic_spline.h"

#include "host/working_memory.h"

double endSlope(double y0, double y1, double y2, double x, double h, double x0)
{
    const double t = 2.0 * x - 2.0 * x0;
    const double sum = (4.0 * (h + x0) - 4.0 * x) * y1 + (t - 3.0 * h) * y0 + (t - h) * y2;
    return sum / h / h * 0.5;
}

// Gaussian elimination of the tridiagonal system, with the rows scaled so
// that the diagonal is 2 and the neighbours 0.5:
//   m[i] holds the eliminated super-diagonal, then the solution;
//   u[i] the eliminated right-hand side.
ErrorCode splineSecondDerivatives(double h, std::span<const double> y, double s0, double s1,
                                  std::span<double> m)
{
    const std::size_t n = y.size();
    if (n < 2 || m.size() != n)
        return WrongArraySize;
    auto store = takeWorkingArray<double>(static_cast<int64_t>(n));
    if (!store)
        return InsufficientMemory;
    double* const u = store.get();

    if (s0 > 1e30) {
        m[0] = 0.0;
        u[0] = 0.0;
    } else {
        m[0] = -0.5;
        u[0] = ((y[1] - y[0]) / h - s0) * (3.0 / h);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double p = 0.5 * m[i - 1] + 2.0;
        m[i] = -0.5 / p;
        u[i] = (((y[i + 1] - y[i]) - (y[i] - y[i - 1])) * 3.0 / h / h - 0.5 * u[i - 1]) / p;
    }
    double qn = 0.0, un = 0.0;
    if (!(s1 > 1e30)) {
        qn = 0.5;
        un = (s1 - (y[n - 1] - y[n - 2]) / h) * (3.0 / h);
    }
    m[n - 1] = (un - qn * u[n - 2]) / (qn * m[n - 2] + 1.0);
    for (std::size_t k = n - 1; k-- > 0;)
        m[k] = m[k] * m[k + 1] + u[k];
    return Success;
}
