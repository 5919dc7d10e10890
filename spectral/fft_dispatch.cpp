#include "spectral/fft_dispatch.h"

#include <initializer_list>

#include "host/testing_hooks.h"

// The wide files this build compiles are named by SIGPLUG_FFT_SSE2,
// SIGPLUG_FFT_AVX2 and SIGPLUG_FFT_AVX512 (spectral/CMakeLists.txt); the
// processor's own report (cpuid, and whether the system saves the wide
// registers) decides which of them may run.

namespace {

bool processorHas(FftPath path)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    switch (path) {
    case FftPath::Scalar: return true;
    case FftPath::Sse2: return __builtin_cpu_supports("sse2");
    case FftPath::Avx2: return __builtin_cpu_supports("avx2");
    case FftPath::Avx512: return __builtin_cpu_supports("avx512f");
    }
    return false;
#else
    return path == FftPath::Scalar;
#endif
}

const FftKernels* compiled(FftPath path)
{
    switch (path) {
    case FftPath::Scalar: return &fftKernelsScalar;
#ifdef SIGPLUG_FFT_SSE2
    case FftPath::Sse2: return &fftKernelsSse2;
#endif
#ifdef SIGPLUG_FFT_AVX2
    case FftPath::Avx2: return &fftKernelsAvx2;
#endif
#ifdef SIGPLUG_FFT_AVX512
    case FftPath::Avx512: return &fftKernelsAvx512;
#endif
    default: return nullptr;
    }
}

const FftKernels* widest()
{
    for (FftPath path : {FftPath::Avx512, FftPath::Avx2, FftPath::Sse2})
        if (fftPathAvailable(path))
            return compiled(path);
    return &fftKernelsScalar;
}

const FftKernels* forced = nullptr;

} // namespace

bool fftPathAvailable(FftPath path) { return compiled(path) != nullptr && processorHas(path); }

// Asked again at every call, a few bit tests: a function-local static would
// bring the C++ run time's guards into the plug-in.
const FftKernels& fftKernels() { return forced != nullptr ? *forced : *widest(); }

bool forceFftPath(FftPath path)
{
    if (!fftPathAvailable(path))
        return false;
    forced = compiled(path);
    return true;
}

void unforceFftPath() { forced = nullptr; }

extern "C" int32_t sigplugUseFftForm(int32_t form)
{
    constexpr FftPath forms[] = {FftPath::Scalar, FftPath::Sse2, FftPath::Avx2, FftPath::Avx512};
    if (form == 0)
        unforceFftPath();
    return form == 0 || (form >= 1 && form <= 4 && forceFftPath(forms[form - 1])) ? 1 : 0;
}
