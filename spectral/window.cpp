#include "spectral/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/argument_conversion.h"
#include "host/result_array.h"
#include "host/workspace.h"

ErrorCode fillWindow(int32_t kind, std::span<double> window)
{
    if (kind < Box || kind > Flattop)
        return NoSuchWindow;
    const auto n = static_cast<int64_t>(window.size());
    if (n == 0)
        return Success;

    // delta = 2 pi / n, with 2 pi as 8 atan(1) and the division carried wide.
    const long double delta = static_cast<long double>(8.0 * std::atan(1.0)) / n;
    switch (kind) {
    case Box:
        std::fill(window.begin(), window.end(), 1.0);
        break;
    case Hanning:
        for (int64_t i = 0; i < n; ++i)
            window[i] = 0.5 - 0.5 * std::cos(static_cast<double>(i * delta));
        break;
    case Hamming:
        for (int64_t i = 0; i < n; ++i)
            window[i] = 0.54 - 0.46 * std::cos(static_cast<double>(i * delta));
        break;
    case Triangle: {
        // 1 - 2 |i - h| / n with h = n / 2 truncated: peak 1 at h.
        const int64_t h = n / 2;
        for (int64_t i = 0; i < n; ++i)
            window[i] = 1.0 - 2.0 * static_cast<double>(std::llabs(i - h)) / static_cast<double>(n);
        break;
    }
    case Blackman:
        for (int64_t i = 0; i < n; ++i) {
            const auto angle = static_cast<double>(i * delta);
            window[i] = 0.42 - 0.5 * std::cos(angle) + 0.08 * std::cos(2.0 * angle);
        }
        break;
    case BlackmanHarris: {
        // theta runs by adding delta after each value.
        long double theta = 0.0L;
        for (int64_t i = 0; i < n; ++i, theta += delta) {
            const auto t = static_cast<double>(theta);
            window[i] = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2.0 * t) -
                        0.01168 * std::cos(3.0 * t);
        }
        break;
    }
    case Flattop: {
        long double theta = 0.0L;
        for (int64_t i = 0; i < n; ++i, theta += delta) {
            const auto t = static_cast<double>(theta);
            window[i] = 0.2125 - 0.414 * std::cos(t) + 0.28 * std::cos(2.0 * t) -
                        0.086 * std::cos(3.0 * t) + 0.0075 * std::cos(4.0 * t);
        }
        break;
    }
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
        return code;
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
