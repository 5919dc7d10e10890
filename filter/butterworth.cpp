#include "filter/butterworth.h"

#include <algorithm>
#include <cmath>

#include "elementary/elementary.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/result_array.h"
#include "host/workspace.h"

void butterworthStages(int32_t pass, double cutoff, int32_t stages, std::span<double> numerator,
                       std::span<double> denominator)
{
    const double pi = 4.0 * elementary::atan(1.0);
    const double a = pass;
    const int64_t n = stages;
    // Pre-warped cutoff; h is t^2 for the low pass and 1 for the high pass,
    // m the sign of b1.
    const double t = elementary::tan(pi * cutoff);
    const double h = (2.0 - a) * (t * t) + (a - 1.0);
    const double m = 3.0 - 2.0 * a;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t s = i + 1;
        // Prototype pole at angle theta in (pi/2, pi), scaled by t; the
        // bilinear transform maps it to u + jv = (1 + t e^jθ) / (1 - t e^jθ).
        const double theta = pi * static_cast<double>(2 * n + 2 * i + 1) / static_cast<double>(4 * n);
        const double c = t * elementary::cos(theta);
        const double d = t * elementary::sin(theta);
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

struct Section {
    double b0, b1, b2, a1, a2;
};

// A stage's last two inputs and outputs.
struct StageState {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// One step of a stage, from a zero state at the first sample:
//
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]
//
// with the terms added in the order b0, b2, a2, b1, a1 and each partial sum
// rounded to a double; results depend on that order.
inline double stageStep(const Section& c, StageState& s, double x)
{
    double y = c.b0 * x;
    y = (y + c.b2 * s.x2) - c.a2 * s.y2;
    y = (y + c.b1 * s.x1) - c.a1 * s.y1;
    s.x2 = s.x1;
    s.y2 = s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

// Count consecutive stages in one sweep, stage k + 1 reading the output of
// stage k. Each stage sees exactly the samples and operations it would see
// running alone over the whole column; the sweep only skews them, stage k
// working on sample n - k while stage 0 takes sample n, so that the stages'
// recurrences are independent within a step and overlap in the processor.
// carry[k] is stage k - 1's latest output, waiting for stage k. in may be
// out.
template <int Count> void runPass(const double* in, double* out, std::size_t rows, const Section* c)
{
    StageState state[Count];
    double carry[Count] = {};
    // Step n with only the stages first .. last at work.
    auto partialStep = [&](std::size_t n, int first, int last) {
        const double x = n < rows ? in[n] : 0.0;
        for (int k = last; k >= first; --k) {
            const double y = stageStep(c[k], state[k], k == 0 ? x : carry[k]);
            if (k + 1 == Count)
                out[n - k] = y;
            else
                carry[k + 1] = y;
        }
    };
    const std::size_t steps = rows + Count - 1;
    std::size_t n = 0;
    for (; n < steps && n + 1 < Count; ++n)
        partialStep(n, n < rows ? 0 : static_cast<int>(n - rows + 1), static_cast<int>(n));
    for (; n < rows; ++n) {
        const double x = in[n];
        if constexpr (Count == 1) {
            out[n] = stageStep(c[0], state[0], x);
        } else {
            out[n - (Count - 1)] = stageStep(c[Count - 1], state[Count - 1], carry[Count - 1]);
            for (int k = Count - 2; k >= 1; --k)
                carry[k + 1] = stageStep(c[k], state[k], carry[k]);
            carry[1] = stageStep(c[0], state[0], x);
        }
    }
    for (; n < steps; ++n)
        partialStep(n, static_cast<int>(n - rows + 1), Count - 1);
}

// The most stages one sweep carries: beyond three the state no longer fits
// the registers and the sweeps get slower per stage.
constexpr int maxPassStages = 3;

void runStages(const double* in, double* out, std::size_t rows, const Section* stages, int count)
{
    static_assert(maxPassStages == 3);
    switch (count) {
    case 1:
        return runPass<1>(in, out, rows, stages);
    case 2:
        return runPass<2>(in, out, rows, stages);
    default:
        return runPass<3>(in, out, rows, stages);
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
        return explain(Interrupted, "N = ", stages, " stages; N must be at least 1");
    if (!(cutoff > 0.0 && cutoff < 0.5))
        return explain(CornerFrequencyOutOfRange, "F = ", cutoff,
                       "; F must lie strictly between 0 and 0.5 (a fraction of the sample rate)");
    if (pass != ButterworthLowPass && pass != ButterworthHighPass)
        return explain(FilterParameterOutOfRange, "A = ", pass, "; A is 1 for a low pass, 2 for a high pass");
    // A signal needs a real column to read.
    if (X->realColumns == nullptr || X->cols < 1)
        return explain(WrongArraySize, "X has no column");

    const int64_t rows = X->rows;
    const int64_t coefficients = 3 * static_cast<int64_t>(stages) + 1;
    WorkingArray<double> column, denominator, numerator;
    if (const ErrorCode code =
            takeWorkspace({{column, rows}, {denominator, coefficients}, {numerator, coefficients}});
        code != Success)
        return code;
    if (!allocateResult(result, rows, 1))
        return InsufficientMemory;

    const auto size = static_cast<std::size_t>(coefficients);
    const std::span<double> b(numerator.get(), size), a(denominator.get(), size);
    butterworthStages(pass, cutoff, stages, b, a);

    // Stage s in the order of the cascade, from the coefficient arrays.
    auto section = [&](int64_t s) {
        const int64_t n = stages;
        return Section{b[s], b[s + n], b[s + 2 * n], a[s + n], a[s + 2 * n]};
    };
    // The stages go in sweeps of nearly equal size, the first from X into
    // the result, the others in place there. The working column is still
    // obtained and released: how much memory a call needs, and so which
    // calls give InsufficientMemory, does not depend on how the stages are
    // scheduled.
    const auto length = static_cast<std::size_t>(rows);
    const double* in = realColumn(*X, 0).data();
    double* const out = realColumn(*result, 0).data();
    const int64_t passes = (stages + maxPassStages - 1) / maxPassStages;
    int64_t done = 0;
    for (int64_t p = 0; p < passes; ++p) {
        const auto count = static_cast<int>((stages - done) / (passes - p));
        Section group[maxPassStages];
        for (int k = 0; k < count; ++k)
            group[k] = section(done + 1 + k);
        runStages(in, out, length, group, count);
        in = out;
        done += count;
    }
    return Success;
}
