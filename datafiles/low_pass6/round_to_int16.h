// Filtered values back to 16-bit samples.
#pragma once

#include <cstdint>

// 0.5 - 2^-54. Added with v's sign, it rounds |v| < 2^52 to the nearest
// integer with halves away from zero under truncation: a half reaches the
// next integer, anything below it does not.
inline constexpr double justBelowHalf = 0.49999999999999994;

// Nearest integer with halves away from zero, clipped to +-32767 (-32768 is
// never produced); 0 for NaN. Inline and free of data-dependent branches:
// it runs once per sample of a file.
inline int16_t roundToInt16(double v)
{
    if (v != v)
        return 0;
    const double clipped = v < -32767.0 ? -32767.0 : v > 32767.0 ? 32767.0 : v;
    return static_cast<int16_t>(static_cast<int32_t>(clipped + (v < 0.0 ? -justBelowHalf : justBelowHalf)));
}
