#include "resample/cubic_spline.h"

#include <algorithm>
#include <cstdint>

#include "host/workspace.h"
#include "resample/spacing_divisor.h"

double endSlope(double y0, double y1, double y2, double x, double h, double x0)
{
    const double t = 2.0 * x - 2.0 * x0;
    const double sum = (4.0 * (h + x0) - 4.0 * x) * y1 + (t - 3.0 * h) * y0 + (t - h) * y2;
    return sum / h / h * 0.5;
}

namespace {

// Gaussian elimination of the tridiagonal system, with the rows scaled so
// that the diagonal is 2 and the neighbours 0.5:
//   m[i] holds the eliminated super-diagonal, then the solution;
//   u[i] the eliminated right-hand side.
template <bool ByReciprocal>
void solve(const SpacingDivisor& h, std::span<const double> y, double s0, double s1, std::span<double> m,
           double* u)
{
    const std::size_t n = y.size();
    const double threeOverH = 3.0 / h.h;
    if (s0 > 1e30) {
        m[0] = 0.0;
        u[0] = 0.0;
    } else {
        m[0] = -0.5;
        u[0] = (divide<ByReciprocal>(y[1] - y[0], h) - s0) * threeOverH;
    }
    // The multipliers m[i] = -0.5 / (0.5 m[i-1] + 2) do not depend on the
    // data and settle on a fixed value within a few dozen steps; from there
    // on every pivot is that of the settled value.
    std::size_t i = 1;
    for (; i + 1 < n; ++i) {
        const double p = 0.5 * m[i - 1] + 2.0;
        m[i] = -0.5 / p;
        u[i] =
            (divide<ByReciprocal>(divide<ByReciprocal>(((y[i + 1] - y[i]) - (y[i] - y[i - 1])) * 3.0, h), h) -
             0.5 * u[i - 1]) /
            p;
        if (m[i] == m[i - 1]) {
            ++i;
            break;
        }
    }
    const double settled = m[i - 1];
    const double p = 0.5 * settled + 2.0;
    for (; i + 1 < n; ++i) {
        m[i] = settled;
        u[i] =
            (divide<ByReciprocal>(divide<ByReciprocal>(((y[i + 1] - y[i]) - (y[i] - y[i - 1])) * 3.0, h), h) -
             0.5 * u[i - 1]) /
            p;
    }
    double qn = 0.0, un = 0.0;
    if (!(s1 > 1e30)) {
        qn = 0.5;
        un = (s1 - divide<ByReciprocal>(y[n - 1] - y[n - 2], h)) * threeOverH;
    }
    m[n - 1] = (un - qn * u[n - 2]) / (qn * m[n - 2] + 1.0);
    for (std::size_t k = n - 1; k-- > 0;)
        m[k] = m[k] * m[k + 1] + u[k];
}

template <bool ByReciprocal>
void valuesAlong(const SpacingDivisor& h, std::span<const double> y, std::span<const double> m, double step,
                 std::span<double> out)
{
    constexpr std::size_t chunk = 512;
    const auto last = static_cast<double>(y.size() - 2);
    double x = 0.0;
    for (std::size_t start = 0; start < out.size(); start += chunk) {
        const std::size_t length = std::min(chunk, out.size() - start);
        double position[chunk], interval[chunk], a[chunk], b[chunk];
        for (std::size_t i = 0; i < length; ++i) {
            position[i] = x;
            x += step;
        }
        for (std::size_t i = 0; i < length; ++i) {
            const double q = divide<ByReciprocal>(position[i], h);
            interval[i] = static_cast<double>(static_cast<int32_t>(q > 0.0 ? (q < last ? q : last) : 0.0));
        }
        for (std::size_t i = 0; i < length; ++i) {
            a[i] = divide<ByReciprocal>((interval[i] + 1.0) * h.h - position[i], h);
            b[i] = divide<ByReciprocal>(position[i] - interval[i] * h.h, h);
        }
        for (std::size_t i = 0; i < length; ++i)
            out[start + i] = splineCubic(h.h, y, m, interval[i], a[i], b[i]);
    }
}

} // namespace

ErrorCode splineSecondDerivatives(double h, std::span<const double> y, double s0, double s1,
                                  std::span<double> m)
{
    const std::size_t n = y.size();
    if (n < 2 || m.size() != n)
        return WrongArraySize;
    WorkingArray<double> store;
    if (const ErrorCode code = takeWorkspace({{store, static_cast<int64_t>(n)}}); code != Success)
        return code;
    const SpacingDivisor divisor{h, 1.0 / h};
    if (dividesByReciprocal(h))
        solve<true>(divisor, y, s0, s1, m, store.get());
    else
        solve<false>(divisor, y, s0, s1, m, store.get());
    return Success;
}

// In chunks: the positions by their running sum, then the intervals and
// weights of a whole chunk in loops without dependences between outputs,
// then the cubics. Clamping x / h to the intervals before truncating gives
// the same interval as floor(x / h) clamped afterwards.
void splineValuesAlong(double h, std::span<const double> y, std::span<const double> m, double step,
                       std::span<double> out)
{
    const SpacingDivisor divisor{h, 1.0 / h};
    if (dividesByReciprocal(h))
        valuesAlong<true>(divisor, y, m, step, out);
    else
        valuesAlong<false>(divisor, y, m, step, out);
}
