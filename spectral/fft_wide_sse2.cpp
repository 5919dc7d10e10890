// The transform compiled for SSE2 (the flags are this file's own, in
// spectral/CMakeLists.txt).
#include "spectral/fft_wide_form.h"

#ifndef __SSE2__
#error "compile this file for SSE2"
#endif

extern const FftKernels fftKernelsSse2 = wideKernels(FftPath::Sse2);
