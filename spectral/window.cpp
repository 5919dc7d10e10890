#include "spectral/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "elementary/elementary.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/result_array.h"
#include "host/workspace.h"

namespace {

// a0 - a1 cos x + a2 cos 2x - a3 cos 3x + ..., the terms added from the left.
double cosineSum(std::span<const double> a, double x)
{
    double w = a[0];
    for (std::size_t k = 1; k < a.size(); ++k) {
        const double term = a[k] * elementary::cos(static_cast<double>(k) * x);
        w = k % 2 == 1 ? w - term : w + term;
    }
    return w;
}

enum class Angle {
    Product, // i delta
    Running, // 0, then delta added after each value
};

constexpr double hanning[] = {0.5, 0.5};
constexpr double hamming[] = {0.54, 0.46};
constexpr double blackman[] = {0.42, 0.5, 0.08};
constexpr double blackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr double flattop[] = {0.2125, 0.414, 0.28, 0.086, 0.0075};

// Every kind by its number, as the help texts name it; the sums of cosines
// with their coefficients and how each forms its angle (the box and the
// triangle have none).
constexpr struct {
    const char* name;
    std::span<const double> coefficients;
    Angle angle;
} windowShapes[] = {
    {"box", {}, Angle::Product},
    {"hanning", hanning, Angle::Product},
    {"hamming", hamming, Angle::Product},
    {"triangle", {}, Angle::Product},
    {"blackman", blackman, Angle::Product},
    {"blackman harris", blackmanHarris, Angle::Running},
    {"flattop", flattop, Angle::Running},
};
constexpr int32_t kinds = static_cast<int32_t>(std::size(windowShapes));

// w[i] = cosineSum(a, angle of i), the angle carried wide.
void fillCosineSum(std::span<double> window, long double delta, std::span<const double> a, Angle angle)
{
    long double theta = 0.0L;
    for (std::size_t i = 0; i < window.size(); ++i, theta += delta) {
        const long double x = angle == Angle::Running ? theta : static_cast<int64_t>(i) * delta;
        window[i] = cosineSum(a, static_cast<double>(x));
    }
}

} // namespace

int32_t windowKinds() { return kinds; }

ErrorCode fillWindow(int32_t kind, std::span<double> window)
{
    // Every caller names its window kind w.
    if (kind < 0 || kind >= kinds)
        return explain(NoSuchWindow, "w = ", kind, "; the windows are 0 (", windowShapes[0].name, ") to ",
                       kinds - 1, " (", windowShapes[kinds - 1].name, ")");
    const auto n = static_cast<int64_t>(window.size());
    if (n == 0)
        return Success;

    if (kind == Box) {
        std::fill(window.begin(), window.end(), 1.0);
    } else if (kind == Triangle) {
        // 1 - 2 |i - h| / n with h = n / 2 truncated: peak 1 at h.
        const int64_t h = n / 2;
        for (int64_t i = 0; i < n; ++i)
            window[i] = 1.0 - 2.0 * static_cast<double>(std::llabs(i - h)) / static_cast<double>(n);
    } else {
        // delta = 2 pi / n, with 2 pi as 8 atan(1) and the division carried wide.
        const long double delta = static_cast<long double>(8.0 * elementary::atan(1.0)) / n;
        fillCosineSum(window, delta, windowShapes[kind].coefficients, windowShapes[kind].angle);
    }
    return Success;
}

uint32_t Window(ComplexArray* result, const ComplexScalar* w, const ComplexScalar* n)
{
    const int32_t points = truncateToInt32(n->real);
    const int32_t kind = truncateToInt32(w->real);

    // A negative length makes this allocation fail.
    WorkingArray<double> values;
    if (const ErrorCode code = takeWorkspace({{values, points}}); code != Success)
        return points < 0 ? explain(code, "n = ", points, "; n must be at least 1") : code;
    if (!allocateResult(result, points, 1))
        return InsufficientMemory;

    // The kind is tested only once the storage and the result are taken
    // (WindowFunction.ErrorCodesInTheirOrder).
    const std::span<double> window(values.get(), static_cast<std::size_t>(points));
    if (const ErrorCode code = fillWindow(kind, window); code != Success)
        return code;
    std::copy(window.begin(), window.end(), realColumn(*result, 0).begin());
    return Success;
}
