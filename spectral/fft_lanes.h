// Vectors of doubles with the arithmetic of double, lane by lane: +, -, *
// and negation are the single IEEE operations of each lane, so a transform
// run in one lane gives the bits of the same transform run alone. A file
// compiled for an instruction set includes this and finds the type of that
// set; double itself is the one-lane case.
#pragma once

#include <cstdint>

#include <immintrin.h>

// Internal to every file that includes it, like the butterflies.
namespace {

#define SIGPLUG_LANES(Name, Count, Vector, suffix, set1, loadu, storeu, negate)                                        \
    struct Name {                                                                                                      \
        static constexpr int count = Count;                                                                            \
        Vector v;                                                                                                      \
        Name() = default;                                                                                              \
        Name(double x) : v(set1(x)) {} /* a constant in every lane */                                                  \
        explicit Name(Vector x) : v(x) {}                                                                              \
        static Name load(const double* p) { return Name(loadu(p)); }                                                   \
        void store(double* p) const { storeu(p, v); }                                                                  \
    };                                                                                                                 \
    inline Name operator+(Name a, Name b) { return Name(_mm##suffix##_add_pd(a.v, b.v)); }                             \
    inline Name operator-(Name a, Name b) { return Name(_mm##suffix##_sub_pd(a.v, b.v)); }                             \
    inline Name operator*(Name a, Name b) { return Name(_mm##suffix##_mul_pd(a.v, b.v)); }                             \
    inline Name operator-(Name a) { return Name(negate(a.v)); }

#if defined(__AVX512F__)
// Negation flips the sign bit, as it does for a double (AVX-512F has no
// xor of doubles, only of integers).
inline __m512d negate512(__m512d a)
{
    return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN)));
}
SIGPLUG_LANES(WideLanes, 8, __m512d, 512, _mm512_set1_pd, _mm512_loadu_pd, _mm512_storeu_pd, negate512)
#elif defined(__AVX2__)
inline __m256d negate256(__m256d a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
SIGPLUG_LANES(WideLanes, 4, __m256d, 256, _mm256_set1_pd, _mm256_loadu_pd, _mm256_storeu_pd, negate256)
#elif defined(__SSE2__)
inline __m128d negate128(__m128d a) { return _mm_xor_pd(a, _mm_set1_pd(-0.0)); }
SIGPLUG_LANES(WideLanes, 2, __m128d, , _mm_set1_pd, _mm_loadu_pd, _mm_storeu_pd, negate128)
#endif

#undef SIGPLUG_LANES

} // namespace
