// Vectors of doubles with the arithmetic of double, lane by lane: +, -, *
// and negation are the single IEEE operations of each lane, so a transform
// run in one lane gives the bits of the same transform run alone. A file
// compiled for an instruction set includes this and finds that set's type as
// WideLanes.
#pragma once

#include <cstdint>

#include <immintrin.h>

// Internal to every file that includes it, like the butterflies.
namespace {

#if defined(__AVX512F__)
struct WideLanes {
    static constexpr int count = 8;
    __m512d v;
    WideLanes() = default;
    WideLanes(double x) : v(_mm512_set1_pd(x)) {} // a constant in every lane
    explicit WideLanes(__m512d x) : v(x) {}
    static WideLanes load(const double* p) { return WideLanes(_mm512_loadu_pd(p)); }
    void store(double* p) const { _mm512_storeu_pd(p, v); }
    // r[i] lane j becomes r[j] lane i.
    static void transpose(WideLanes* r)
    {
        __m512d t[8], u[8];
        for (int i = 0; i < 8; i += 2) {
            t[i] = _mm512_unpacklo_pd(r[i].v, r[i + 1].v);     // columns 0, 2, 4, 6 of rows i, i + 1
            t[i + 1] = _mm512_unpackhi_pd(r[i].v, r[i + 1].v); // columns 1, 3, 5, 7
        }
        for (int i = 0; i < 8; i += 4)
            for (int odd = 0; odd < 2; ++odd) {
                u[i + odd] = _mm512_shuffle_f64x2(t[i + odd], t[i + 2 + odd], 0x88);     // columns 0, 4 (1, 5)
                u[i + 2 + odd] = _mm512_shuffle_f64x2(t[i + odd], t[i + 2 + odd], 0xdd); // columns 2, 6 (3, 7)
            }
        // u[0]: columns 0 and 4, u[1]: 1, 5, u[2]: 2, 6, u[3]: 3, 7, rows 0 to 3; u[4 ..] rows 4 to 7.
        for (int c = 0; c < 4; ++c) {
            r[c] = WideLanes(_mm512_shuffle_f64x2(u[c], u[4 + c], 0x88));
            r[c + 4] = WideLanes(_mm512_shuffle_f64x2(u[c], u[4 + c], 0xdd));
        }
    }
};
inline WideLanes operator+(WideLanes a, WideLanes b) { return WideLanes(_mm512_add_pd(a.v, b.v)); }
inline WideLanes operator-(WideLanes a, WideLanes b) { return WideLanes(_mm512_sub_pd(a.v, b.v)); }
inline WideLanes operator*(WideLanes a, WideLanes b) { return WideLanes(_mm512_mul_pd(a.v, b.v)); }
// The sign bit flipped, as negation does it (AVX-512F has no xor of doubles).
inline WideLanes operator-(WideLanes a)
{
    return WideLanes(_mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a.v), _mm512_set1_epi64(INT64_MIN))));
}
#elif defined(__AVX2__)
struct WideLanes {
    static constexpr int count = 4;
    __m256d v;
    WideLanes() = default;
    WideLanes(double x) : v(_mm256_set1_pd(x)) {} // a constant in every lane
    explicit WideLanes(__m256d x) : v(x) {}
    static WideLanes load(const double* p) { return WideLanes(_mm256_loadu_pd(p)); }
    void store(double* p) const { _mm256_storeu_pd(p, v); }
    // r[i] lane j becomes r[j] lane i.
    static void transpose(WideLanes* r)
    {
        const __m256d t0 = _mm256_unpacklo_pd(r[0].v, r[1].v), t1 = _mm256_unpackhi_pd(r[0].v, r[1].v);
        const __m256d t2 = _mm256_unpacklo_pd(r[2].v, r[3].v), t3 = _mm256_unpackhi_pd(r[2].v, r[3].v);
        r[0] = WideLanes(_mm256_permute2f128_pd(t0, t2, 0x20));
        r[1] = WideLanes(_mm256_permute2f128_pd(t1, t3, 0x20));
        r[2] = WideLanes(_mm256_permute2f128_pd(t0, t2, 0x31));
        r[3] = WideLanes(_mm256_permute2f128_pd(t1, t3, 0x31));
    }
};
inline WideLanes operator+(WideLanes a, WideLanes b) { return WideLanes(_mm256_add_pd(a.v, b.v)); }
inline WideLanes operator-(WideLanes a, WideLanes b) { return WideLanes(_mm256_sub_pd(a.v, b.v)); }
inline WideLanes operator*(WideLanes a, WideLanes b) { return WideLanes(_mm256_mul_pd(a.v, b.v)); }
inline WideLanes operator-(WideLanes a) { return WideLanes(_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))); }
#elif defined(__SSE2__)
struct WideLanes {
    static constexpr int count = 2;
    __m128d v;
    WideLanes() = default;
    WideLanes(double x) : v(_mm_set1_pd(x)) {} // a constant in every lane
    explicit WideLanes(__m128d x) : v(x) {}
    static WideLanes load(const double* p) { return WideLanes(_mm_loadu_pd(p)); }
    void store(double* p) const { _mm_storeu_pd(p, v); }
    // r[i] lane j becomes r[j] lane i.
    static void transpose(WideLanes* r)
    {
        const __m128d t0 = _mm_unpacklo_pd(r[0].v, r[1].v), t1 = _mm_unpackhi_pd(r[0].v, r[1].v);
        r[0] = WideLanes(t0);
        r[1] = WideLanes(t1);
    }
};
inline WideLanes operator+(WideLanes a, WideLanes b) { return WideLanes(_mm_add_pd(a.v, b.v)); }
inline WideLanes operator-(WideLanes a, WideLanes b) { return WideLanes(_mm_sub_pd(a.v, b.v)); }
inline WideLanes operator*(WideLanes a, WideLanes b) { return WideLanes(_mm_mul_pd(a.v, b.v)); }
inline WideLanes operator-(WideLanes a) { return WideLanes(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }
#endif

} // namespace
