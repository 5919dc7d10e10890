// Filtered values back to 16-bit samples.
#pragma once

#include <cmath>
#include <cstdint>

// Nearest integer with halves away from zero, clipped to +-32767 (-32768 is
// never produced); 0 for NaN. Inline: it runs once per sample of a file.
inline int16_t roundToInt16(double v)
{
    if (v == 0.0 || std::isnan(v))
        return 0;
    if (v >= 32767.0)
        return 32767;
    if (v <= -32767.0)
        return -32767;
    // Below 2^15 in magnitude the fraction v - trunc(v) is exact, so the
    // comparison with one half decides exactly.
    const auto whole = static_cast<int32_t>(v);
    const double fraction = v - whole;
    if (fraction >= 0.5)
        return static_cast<int16_t>(whole + 1);
    if (fraction <= -0.5)
        return static_cast<int16_t>(whole - 1);
    return static_cast<int16_t>(whole);
}
