// Worksheet numbers become integers here and nowhere else. Values beyond the
// target range saturate and NaN gives 0, so no conversion is ever undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

template <class Integer>
constexpr Integer saturatingTruncate(double x)
{
    constexpr auto low = std::numeric_limits<Integer>::min();
    constexpr auto high = std::numeric_limits<Integer>::max();
    if (std::isnan(x))
        return 0;
    // Both limits are exact powers of two as doubles: -2^k and 2^k.
    if (x <= static_cast<double>(low))
        return low;
    if (x >= -static_cast<double>(low))
        return high;
    return static_cast<Integer>(x);
}

// Toward zero: 2.9 gives 2, -2.9 gives -2.
constexpr int32_t truncateToInt32(double x) { return saturatingTruncate<int32_t>(x); }
constexpr int64_t truncateToInt64(double x) { return saturatingTruncate<int64_t>(x); }

// floor(x + 0.5): halves go up, 2.5 gives 3 and -2.5 gives -2.
inline int32_t nearestInt32(double x) { return saturatingTruncate<int32_t>(std::floor(x + 0.5)); }
inline int64_t nearestInt64(double x) { return saturatingTruncate<int64_t>(std::floor(x + 0.5)); }
