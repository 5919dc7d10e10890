// The forms of the transform, for tests that run each of them.
#pragma once

#include "spectral/fft_dispatch.h"

inline constexpr FftPath allFftPaths[] = {FftPath::Scalar, FftPath::Sse2, FftPath::Avx2, FftPath::Avx512};

inline const char* fftPathName(FftPath path)
{
    switch (path) {
    case FftPath::Scalar: return "plain";
    case FftPath::Sse2: return "SSE2";
    case FftPath::Avx2: return "AVX2";
    default: return "AVX-512";
    }
}
