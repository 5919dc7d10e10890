// The transform compiled for AVX-512F (the flags are this file's own, in
// spectral/CMakeLists.txt).
#include "spectral/fft_wide_form.h"

#ifndef __AVX512F__
#error "compile this file for AVX-512F"
#endif

extern const FftKernels fftKernelsAvx512 = wideKernels(FftPath::Avx512);
