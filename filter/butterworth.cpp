#include "filter/butterworth.h"

#include <algorithm>
#include <cmath>

#include "host/argument_conversion.h"
#include "host/error_code.h"
#include "host/result_array.h"
#include "host/working_memory.h"

void butterworthStages(int32_t pass, double cutoff, int32_t stages, std::span<double> numerator,
                       std::span<double> denominator)
{
    const double pi = 4.0 * std::atan(1.0);
    const double a = pass;
    const int64_t n = stages;
    // Pre-warped cutoff; h is t^2 for the low pass and 1 for the high pass,
    // m the sign of b1.
    const double t = std::tan(pi * cutoff);
    const double h = (2.0 - a) * (t * t) + (a - 1.0);
    const double m = 3.0 - 2.0 * a;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = i + 1;
        // Prototype pole at angle theta in (pi/2, pi), scaled by t; the
        // bilinear transform maps it to u + jv = (1 + t e^jθ) / (1 - t e^jθ).
        const double theta = pi * static_cast<double>(2 * n + 2 * i + 1) / static_cast<double>(4 * n);
        const double c = t * std::cos(theta);
        const double d = t * std::sin(theta);
        const double w = (1.0 - c) * (1.0 - c) + d * d;
        const double u = (1.0 - c * c - d * d) / w;
        const double v = 2.0 * d / w;
        // Unit gain at zero frequency (low pass) or at Nyquist (high pass).
        const double g = h / (1.0 - 2.0 * c + t * t);
        numerator[s] = g;
        numerator[s + n] = 2.0 * m * g;
        numerator[s + 2 * n] = g;
        denominator[s + n] = -2.0 * u;
        denominator[s + 2 * n] = u * u + v * v;
    }
}

namespace {

// One stage in place over the column, from a zero state:
//
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
//
// The terms are added in the order b0, b2, a2, b1, a1, each partial sum
// rounded to a double; results depend on that order.
void runStage(std::span<double> column, double b0, double b1, double b2, double a1, double a2)
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (double& sample : column) {
        const double x = sample;
        double y = b0 * x;
        y = (y + b2 * x2) - a2 * y2;
        y = (y + b1 * x1) - a1 * y1;
        sample = y;
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
    }
}

} // namespace

uint32_t Butterworth(ComplexArray* result, const ComplexArray* X, const ComplexScalar* N,
                     const ComplexScalar* F, const ComplexScalar* A)
{
    const int32_t stages = truncateToInt32(N->real);
    const double cutoff = F->real;
    const int32_t pass = truncateToInt32(A->real);
    if (stages < 1)
        return Interrupted;
    if (!(cutoff > 0.0 && cutoff < 0.5))
        return CornerFrequencyOutOfRange;
    if (pass != ButterworthLowPass && pass != ButterworthHighPass)
        return FilterParameterOutOfRange;
    // A signal needs a real column to read.
    if (X->realColumns == nullptr || X->cols < 1)
        return WrongArraySize;

    const int64_t rows = X->rows;
    const int64_t coefficients = 3 * static_cast<int64_t>(stages) + 1;
    auto column = takeWorkingArray<double>(rows);
    if (!column)
        return InsufficientMemory;
    auto denominator = takeWorkingArray<double>(coefficients);
    if (!denominator)
        return InsufficientMemory;
    auto numerator = takeWorkingArray<double>(coefficients);
    if (!numerator)
        return InsufficientMemory;
    if (!allocateResult(result, rows, 1))
        return InsufficientMemory;

    const auto size = static_cast<std::size_t>(coefficients);
    const std::span<double> b(numerator.get(), size), a(denominator.get(), size);
    butterworthStages(pass, cutoff, stages, b, a);

    const std::span<double> work(column.get(), static_cast<std::size_t>(rows));
    const std::span<const double> input = realColumn(*X, 0);
    std::copy(input.begin(), input.end(), work.begin());
    const int64_t n = stages;
    for (int64_t s = 1; s <= n; ++s)
        runStage(work, b[s], b[s + n], b[s + 2 * n], a[s + n], a[s + 2 * n]);
    std::copy(work.begin(), work.end(), realColumn(*result, 0).begin());
    return Success;
}
