// The transform compiled for AVX2 (the flags are this file's own, in
// spectral/CMakeLists.txt).
#include "spectral/fft_wide_form.h"

#ifndef __AVX2__
#error "compile this file for AVX2"
#endif

extern const FftKernels fftKernelsAvx2 = wideKernels(FftPath::Avx2);
