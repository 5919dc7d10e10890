#include "datafiles/low_pass6/low_pass6_run.h"

#include <cstring>

#include "datafiles/little_endian.h"
#include "datafiles/low_pass6/round_to_int16.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define SIGPLUG_PACKED_PAIRS 1
#endif

namespace {

// One channel, its values in plain doubles.
struct Single {
    using Value = double;
    using Coefficient = double;

    static Coefficient coefficient(double k) { return k; }
    static Value load(const unsigned char* sample) { return static_cast<int16_t>(loadLittle16(sample)); }
    static void store(unsigned char* sample, Value y)
    {
        storeLittle16(sample, static_cast<uint16_t>(roundToInt16(y)));
    }
    static Value fromHistory(const double* slot, int64_t /*slots*/) { return *slot; }
    static void toHistory(double* slot, int64_t /*slots*/, Value v) { *slot = v; }
};

#ifdef SIGPLUG_PACKED_PAIRS
// Two neighbouring channels in the two lanes of one register.
struct PackedPair {
    __m128d v;
};

inline PackedPair operator*(PackedPair a, PackedPair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline PackedPair operator+(PackedPair a, PackedPair b) { return {_mm_add_pd(a.v, b.v)}; }

// Clipped to +-32767 (NaN to 0), then justBelowHalf with each value's sign
// added and truncated: the scalar rounding lane by lane.
inline __m128i roundedPair(__m128d y)
{
    const __m128d clipped = _mm_and_pd(_mm_min_pd(_mm_max_pd(y, _mm_set1_pd(-32767.0)), _mm_set1_pd(32767.0)),
                                       _mm_cmpeq_pd(y, y));
    const __m128d half = _mm_or_pd(_mm_and_pd(y, _mm_set1_pd(-0.0)), _mm_set1_pd(justBelowHalf));
    return _mm_cvttpd_epi32(_mm_add_pd(clipped, half));
}

struct Pair {
    using Value = PackedPair;
    using Coefficient = PackedPair;

    static Coefficient coefficient(double k) { return {_mm_set1_pd(k)}; }
    // Packed arithmetic here means an x86 processor, so little-endian: the
    // two samples move as one 32-bit word.
    static Value load(const unsigned char* sample)
    {
        int32_t word;
        std::memcpy(&word, sample, 4);
        const __m128i samples = _mm_cvtsi32_si128(word);
        return {_mm_cvtepi32_pd(_mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16))};
    }
    static void store(unsigned char* sample, Value y)
    {
        const __m128i r = roundedPair(y.v);
        const int32_t word = _mm_cvtsi128_si32(_mm_packs_epi32(r, r));
        std::memcpy(sample, &word, 4);
    }
    static Value fromHistory(const double* slot, int64_t slots) { return {_mm_set_pd(slot[slots], slot[0])}; }
    static void toHistory(double* slot, int64_t slots, Value v)
    {
        _mm_storel_pd(slot, v.v);
        _mm_storeh_pd(slot + slots, v.v);
    }
};
#endif

// The filter over count frames for Lane::lanes channels from the first on.
// The histories stay in six named values each whose roles rotate, so that
// moving them on by one costs nothing: every sixth step they are back in
// their first roles.
template <class Lane>
void run(const LowPass6& filter, unsigned char* frame, std::ptrdiff_t stride, int64_t count, int32_t first,
         LowPass6Channels& channels)
{
    using V = typename Lane::Value;
    using K = typename Lane::Coefficient;
    constexpr int64_t slots = LowPass6Channels::historySlots;
    K b[7], c[7];
    for (int k = 0; k < 7; ++k) {
        b[k] = Lane::coefficient(filter.b[k]);
        c[k] = Lane::coefficient(filter.c[k]);
    }
    double* const xSlots = channels.xHistory + slots * first;
    double* const ySlots = channels.yHistory + slots * first;
    V x[6], y[6];
    for (int k = 0; k < 6; ++k) {
        x[k] = Lane::fromHistory(xSlots + k, slots);
        y[k] = Lane::fromHistory(ySlots + k, slots);
    }
    V x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5];
    V y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3], y4 = y[4], y5 = y[5];
    V latest = Lane::fromHistory(ySlots + 5, slots);

    unsigned char* sample = frame + 2 * first;
    // o6 ... o1 hold x[n-6] ... x[n-1], p6 ... p1 likewise y; the oldest
    // take the newest values.
    const auto step = [&](V& o6, const V& o5, const V& o4, const V& o3, const V& o2, const V& o1, V& p6,
                          const V& p5, const V& p4, const V& p3, const V& p2, const V& p1) {
        const V in = Lane::load(sample);
        latest = lowPass6Output(b, c, o6, o5, o4, o3, o2, o1, in, p6, p5, p4, p3, p2, p1);
        o6 = in;
        p6 = latest;
        Lane::store(sample, latest);
        sample += stride;
    };
    int64_t n = 0;
    for (; n + 6 <= count; n += 6) {
        step(x0, x1, x2, x3, x4, x5, y0, y1, y2, y3, y4, y5);
        step(x1, x2, x3, x4, x5, x0, y1, y2, y3, y4, y5, y0);
        step(x2, x3, x4, x5, x0, x1, y2, y3, y4, y5, y0, y1);
        step(x3, x4, x5, x0, x1, x2, y3, y4, y5, y0, y1, y2);
        step(x4, x5, x0, x1, x2, x3, y4, y5, y0, y1, y2, y3);
        step(x5, x0, x1, x2, x3, x4, y5, y0, y1, y2, y3, y4);
    }
    const int rest = static_cast<int>(count - n);
    if (rest > 0)
        step(x0, x1, x2, x3, x4, x5, y0, y1, y2, y3, y4, y5);
    if (rest > 1)
        step(x1, x2, x3, x4, x5, x0, y1, y2, y3, y4, y5, y0);
    if (rest > 2)
        step(x2, x3, x4, x5, x0, x1, y2, y3, y4, y5, y0, y1);
    if (rest > 3)
        step(x3, x4, x5, x0, x1, x2, y3, y4, y5, y0, y1, y2);
    if (rest > 4)
        step(x4, x5, x0, x1, x2, x3, y4, y5, y0, y1, y2, y3);

    // After rest further steps the oldest values sit in the names from rest on.
    const V xs[6] = {x0, x1, x2, x3, x4, x5}, ys[6] = {y0, y1, y2, y3, y4, y5};
    for (int k = 0; k < 6; ++k) {
        Lane::toHistory(xSlots + k, slots, xs[(rest + k) % 6]);
        Lane::toHistory(ySlots + k, slots, ys[(rest + k) % 6]);
    }
    Lane::toHistory(channels.current + first, 1, latest);
}

} // namespace

void lowPass6Frames(const LowPass6& filter, unsigned char* frame, std::ptrdiff_t stride, int64_t count,
                    LowPass6Channels& channels)
{
    if (count <= 0)
        return;
    int32_t first = 0;
#ifdef SIGPLUG_PACKED_PAIRS
    for (; channels.count - first >= 2; first += 2)
        run<Pair>(filter, frame, stride, count, first, channels);
#endif
    for (; first < channels.count; ++first)
        run<Single>(filter, frame, stride, count, first, channels);
}

void roundPairToInt16(double a, double b, int16_t out[2])
{
#ifdef SIGPLUG_PACKED_PAIRS
    const __m128i r = roundedPair(_mm_set_pd(b, a));
    out[0] = static_cast<int16_t>(_mm_cvtsi128_si32(r));
    out[1] = static_cast<int16_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
#else
    out[0] = roundToInt16(a);
    out[1] = roundToInt16(b);
#endif
}
