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
        // Pairs of rows interleaved: columns 0, 2, 4, 6 and 1, 3, 5, 7.
        const __m512d t0 = low(r[0].v, r[1].v), t1 = high(r[0].v, r[1].v);
        const __m512d t2 = low(r[2].v, r[3].v), t3 = high(r[2].v, r[3].v);
        const __m512d t4 = low(r[4].v, r[5].v), t5 = high(r[4].v, r[5].v);
        const __m512d t6 = low(r[6].v, r[7].v), t7 = high(r[6].v, r[7].v);
        // Then the 128-bit parts: u0 holds columns 0 and 4 of rows 0 .. 3,
        // u2 columns 2 and 6, u1 1 and 5, u3 3 and 7; u4 .. u7 rows 4 .. 7.
        const __m512d u0 = parts<0x88>(t0, t2), u2 = parts<0xdd>(t0, t2);
        const __m512d u1 = parts<0x88>(t1, t3), u3 = parts<0xdd>(t1, t3);
        const __m512d u4 = parts<0x88>(t4, t6), u6 = parts<0xdd>(t4, t6);
        const __m512d u5 = parts<0x88>(t5, t7), u7 = parts<0xdd>(t5, t7);
        r[0] = WideLanes(parts<0x88>(u0, u4));
        r[4] = WideLanes(parts<0xdd>(u0, u4));
        r[1] = WideLanes(parts<0x88>(u1, u5));
        r[5] = WideLanes(parts<0xdd>(u1, u5));
        r[2] = WideLanes(parts<0x88>(u2, u6));
        r[6] = WideLanes(parts<0xdd>(u2, u6));
        r[3] = WideLanes(parts<0x88>(u3, u7));
        r[7] = WideLanes(parts<0xdd>(u3, u7));
    }

private:
    // The masked forms with every lane taken: the plain ones start from an
    // undefined vector, which GCC 12 warns of.
    static __m512d low(__m512d a, __m512d b) { return _mm512_mask_unpacklo_pd(a, 0xff, a, b); }
    static __m512d high(__m512d a, __m512d b) { return _mm512_mask_unpackhi_pd(a, 0xff, a, b); }
    // 128-bit parts of a and b as Select picks them.
    template <int Select>
    static __m512d parts(__m512d a, __m512d b)
    {
        return _mm512_mask_shuffle_f64x2(a, 0xff, a, b, Select);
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
