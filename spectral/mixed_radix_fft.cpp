#include "spectral/mixed_radix_fft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "elementary/elementary.h"
#include "host/workspace.h"

namespace {

// Butterfly constants, these decimal values rather than the exact roots; the
// transform's rounding is defined by them.
constexpr double radix3A = -1.5;
constexpr double radix3B = 0.86602540378444;
constexpr double radix5C1 = -1.25;
constexpr double radix5C2 = 0.55901699437495;
constexpr double radix5C3 = -0.95105651629515;
constexpr double radix5C4 = -1.5388417685876;
constexpr double radix5C5 = 0.36327126400268;
constexpr double radix8H = 0.70710678118655;

// Complex products are written out as (ar br - ai bi) + i (ar bi + ai br)
// everywhere, so every recurrence rounds the same way.

// The butterflies work in place on z_0 .. z_(r-1); i (u + iv) = -v + iu.

template <class T>
inline void butterfly2(T* zr, T* zi)
{
    const T r0 = zr[0] + zr[1], i0 = zi[0] + zi[1];
    zr[1] = zr[0] - zr[1];
    zi[1] = zi[0] - zi[1];
    zr[0] = r0;
    zi[0] = i0;
}

template <class T>
inline void butterfly3(T* zr, T* zi)
{
    const T tr = zr[1] + zr[2], ti = zi[1] + zi[2];
    const T z0r = zr[0] + tr, z0i = zi[0] + ti;
    const T mr = z0r + radix3A * tr, mi = z0i + radix3A * ti;
    const T sr = radix3B * (zr[1] - zr[2]), si = radix3B * (zi[1] - zi[2]);
    zr[0] = z0r;
    zi[0] = z0i;
    zr[1] = mr + si; // m - i s
    zi[1] = mi - sr;
    zr[2] = mr - si; // m + i s
    zi[2] = mi + sr;
}

template <class T>
inline void butterfly4(T* zr, T* zi)
{
    const T pr = zr[0] + zr[2], pi = zi[0] + zi[2];
    const T qr = zr[1] + zr[3], qi = zi[1] + zi[3];
    const T ur = zr[0] - zr[2], ui = zi[0] - zi[2];
    const T vr = zr[1] - zr[3], vi = zi[1] - zi[3];
    zr[0] = pr + qr;
    zi[0] = pi + qi;
    zr[2] = pr - qr;
    zi[2] = pi - qi;
    zr[1] = ur + vi; // u - i v
    zi[1] = ui - vr;
    zr[3] = ur - vi; // u + i v
    zi[3] = ui + vr;
}

template <class T>
inline void butterfly5(T* zr, T* zi)
{
    const T t1r = zr[1] + zr[4], t1i = zi[1] + zi[4];
    const T t2r = zr[2] + zr[3], t2i = zi[2] + zi[3];
    const T t3r = zr[1] - zr[4], t3i = zi[1] - zi[4];
    const T t4r = zr[3] - zr[2], t4i = zi[3] - zi[2];
    const T t5r = t1r + t2r, t5i = t1i + t2i;
    const T z0r = zr[0] + t5r, z0i = zi[0] + t5i;
    const T m1r = z0r + radix5C1 * t5r, m1i = z0i + radix5C1 * t5i;
    const T m2r = radix5C2 * (t1r - t2r), m2i = radix5C2 * (t1i - t2i);
    // m3 = i c3 (t3 + t4)
    const T m3r = -(radix5C3 * (t3i + t4i)), m3i = radix5C3 * (t3r + t4r);
    // s3 = m3 - i c4 t4, s5 = m3 + i c5 t3
    const T s3r = m3r + radix5C4 * t4i, s3i = m3i - radix5C4 * t4r;
    const T s5r = m3r - radix5C5 * t3i, s5i = m3i + radix5C5 * t3r;
    const T s2r = m1r + m2r, s2i = m1i + m2i;
    const T s4r = m1r - m2r, s4i = m1i - m2i;
    zr[0] = z0r;
    zi[0] = z0i;
    zr[1] = s2r + s3r;
    zi[1] = s2i + s3i;
    zr[2] = s4r + s5r;
    zi[2] = s4i + s5i;
    zr[3] = s4r - s5r;
    zi[3] = s4i - s5i;
    zr[4] = s2r - s3r;
    zi[4] = s2i - s3i;
}

// Two radix-4 butterflies on the even and odd points, the odd ones turned by
// the eighth roots h (1 - i), -i and h (-1 - i).
template <class T>
inline void butterfly8(T* zr, T* zi)
{
    T ar[4] = {zr[0], zr[2], zr[4], zr[6]}, ai[4] = {zi[0], zi[2], zi[4], zi[6]};
    T br[4] = {zr[1], zr[3], zr[5], zr[7]}, bi[4] = {zi[1], zi[3], zi[5], zi[7]};
    butterfly4<T>(ar, ai);
    butterfly4<T>(br, bi);
    const T b1r = radix8H * (br[1] + bi[1]), b1i = radix8H * (bi[1] - br[1]);
    const T b2r = bi[2], b2i = -br[2];
    const T b3r = radix8H * (bi[3] - br[3]), b3i = -(radix8H * (br[3] + bi[3]));
    br[1] = b1r;
    bi[1] = b1i;
    br[2] = b2r;
    bi[2] = b2i;
    br[3] = b3r;
    bi[3] = b3i;
    for (int k = 0; k < 4; ++k) {
        zr[k] = ar[k] + br[k];
        zi[k] = ai[k] + bi[k];
        zr[k + 4] = ar[k] - br[k];
        zi[k + 4] = ai[k] - bi[k];
    }
}

// Two radix-5 butterflies on (z0, z2, z4, z6, z8) and (z5, z7, z9, z1, z3):
// 10 = 2 x 5 with coprime factors needs no twiddles.
template <class T>
inline void butterfly10(T* zr, T* zi)
{
    T ar[5] = {zr[0], zr[2], zr[4], zr[6], zr[8]}, ai[5] = {zi[0], zi[2], zi[4], zi[6], zi[8]};
    T br[5] = {zr[5], zr[7], zr[9], zr[1], zr[3]}, bi[5] = {zi[5], zi[7], zi[9], zi[1], zi[3]};
    butterfly5<T>(ar, ai);
    butterfly5<T>(br, bi);
    for (int k = 0; k < 10; ++k) {
        const int q = k % 5;
        if (k % 2 == 0) {
            zr[k] = ar[q] + br[q];
            zi[k] = ai[q] + bi[q];
        } else {
            zr[k] = ar[q] - br[q];
            zi[k] = ai[q] - bi[q];
        }
    }
}

// The working arrays of one transform, sized by the largest factor F.
struct FftWorkspace {
    WorkingArray<double> twiddleRe, twiddleIm, trigRe, trigIm, zRe, zIm; // F values each
    WorkingArray<double> vRe, vIm, wRe, wIm;                             // (F + 1) / 2 values each

    // Takes the ten arrays in their order. A refused array is named on
    // stderr, all but trigIm, which fails without a message of its own.
    bool take(int32_t largest)
    {
        const int64_t full = largest, half = (static_cast<int64_t>(largest) + 1) / 2;
        static const char* const names[] = {"twiddleRe", "twiddleIm", "trigRe", nullptr, "zRe",
                                            "zIm",       "vRe",       "vIm",    "wRe",   "wIm"};
        std::size_t refused = 0;
        if (takeWorkspace({{twiddleRe, full},
                           {twiddleIm, full},
                           {trigRe, full},
                           {trigIm, full},
                           {zRe, full},
                           {zIm, full},
                           {vRe, half},
                           {vIm, half},
                           {wRe, half},
                           {wIm, half}},
                          &refused) == Success)
            return true;
        if (names[refused] != nullptr)
            std::fprintf(stderr, "\nUnable to allocate %s array\n", names[refused]);
        return false;
    }
};

// The first pass reads x in one order and writes y in another; both are
// numbered by the digits c_2 .. c_m of the factors f_2 .. f_m, as group
// g = c_2 + f_2 (c_3 + f_3 (...)) of y, whose points start at offset
// k = c_2 R_2 + ... + c_m R_m in x. DigitCounter counts through some of
// these digits, the first of them fastest, carrying into the next, and
// steps a weighted sum of them along: k as g counts up, or g as k counts
// up. The sum stays with the caller, in a register beside its loop index.
// The slowest digit never wraps: every walk ends before it would.
class DigitCounter {
public:
    // k, as g counts up: c_2 fastest, weights R_j.
    static DigitCounter offsetOfGroup(const FftPlan& plan)
    {
        DigitCounter counter;
        for (int32_t j = 2; j <= plan.factorCount; ++j)
            counter.add(plan.factors[j], plan.remaining[j]);
        counter.finish();
        return counter;
    }
    // g, as k counts up in steps of R_fastest: c_fastest first, down to
    // c_2, weights P_j / f_1.
    static DigitCounter groupOfOffset(const FftPlan& plan, int32_t fastest)
    {
        DigitCounter counter;
        for (int32_t j = fastest; j >= 2; --j)
            counter.add(plan.factors[j], plan.spans[j] / plan.factors[1]);
        counter.finish();
        return counter;
    }

    // The sum after one up on the fastest digit, carrying as far as it
    // goes; value is the sum before, 0 at the start.
    int64_t next(int64_t value)
    {
        Digit* d = digits_;
        Digit* const slowest = digits_ + top_;
        ++d->count;
        value += d->step;
        while (d != slowest && d->count == d->base) {
            d->count = 0;
            ++d;
            ++d->count;
            value += d->step;
        }
        return value;
    }

private:
    DigitCounter() = default;

    // The next slower digit. Counting it up as the one before wraps to 0
    // changes the sum by its weight less the span of the one before.
    void add(int32_t base, int64_t weight)
    {
        digits_[++top_] = {base, 0, weight - lastSpan_};
        lastSpan_ = base * weight;
    }
    // With no digit to count, one of weight 0 keeps next() free of a test.
    void finish()
    {
        if (top_ < 0)
            add(1, 0);
    }

    struct Digit {
        int32_t base;
        int32_t count;
        int64_t step; // what counting it up adds to the sum
    };
    int32_t top_ = -1;                // the slowest digit, which never wraps
    Digit digits_[fftFactorCapacity]; // those past top_ are never read
    int64_t lastSpan_ = 0;            // base times weight of the digit added last
};

// Mixed-radix digit reversal: y[i] = x[k] with i = c_1 + f_1 (c_2 + f_2 (...))
// and k = c_1 R_1 + c_2 R_2 + ...; the f_1 points of one group are R_1
// apart in x.
void permute(const FftPlan& plan, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    const int64_t f1 = plan.factors[1], stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (int64_t g = 0, k = 0; g < groups; ++g, k = offset.next(k)) {
        for (int64_t c = 0; c < f1; ++c) {
            yRe[g * f1 + c] = xRe[k + c * stride];
            yIm[g * f1 + c] = xIm[k + c * stride];
        }
    }
}

// t = t s: the pass's rotating twiddle one offset on, rounded as every
// complex product here.
inline void rotate(double& tRe, double& tIm, double sRe, double sIm)
{
    const double re = tRe * sRe - tIm * sIm;
    tIm = tRe * sIm + tIm * sRe;
    tRe = re;
}

// Rows a multiple of 4 KiB apart (512 values) fall into one cache set and
// evict each other; such rows are copied out and back a block of values at
// a time, and the block worked on in between.
constexpr int64_t blockValues = 128;
constexpr int64_t aliasingRows = 512;
constexpr bool rowsAlias(int64_t distance) { return distance % aliasingRows == 0; }

// Twiddle factors of one pass for a run of consecutive offsets d0 ..: entry
// b of offset d0 + e sits at [b * stride + e], the stride padded off powers
// of two so that the rows do not share cache sets. The values are those of
// the per-offset table: entry 0 = 1, entry 1 = t, entry b = t entry (b - 1),
// with t advanced by the step factor once per offset. Module-level like the
// rest of the pass state: transforms never overlap.
constexpr int64_t twiddleRunCapacity = 4096;
constexpr int64_t twiddleRunPadding = 4;
double runTwiddleRe[twiddleRunCapacity + 10 * twiddleRunPadding];
double runTwiddleIm[twiddleRunCapacity + 10 * twiddleRunPadding];

// Combines count groups without twiddles: point b of group e at
// re[b * rowStride + e]. The groups are independent and run side by side.
template <int R, void (*Butterfly)(double*, double*)>
inline void combineUnturned(double* __restrict re, double* __restrict im, int64_t rowStride, int64_t count)
{
#pragma GCC ivdep
    for (int64_t e = 0; e < count; ++e) {
        double zr[R], zi[R];
        for (int b = 0; b < R; ++b) {
            zr[b] = re[b * rowStride + e];
            zi[b] = im[b * rowStride + e];
        }
        Butterfly(zr, zi);
        for (int b = 0; b < R; ++b) {
            re[b * rowStride + e] = zr[b];
            im[b * rowStride + e] = zi[b];
        }
    }
}

// The same from rows in one place to rows in another.
template <int R, void (*Butterfly)(double*, double*)>
inline void combineUnturnedInto(const double* __restrict inRe, const double* __restrict inIm, int64_t inStride,
                                double* __restrict outRe, double* __restrict outIm, int64_t outStride,
                                int64_t count)
{
#pragma GCC ivdep
    for (int64_t e = 0; e < count; ++e) {
        double zr[R], zi[R];
        for (int b = 0; b < R; ++b) {
            zr[b] = inRe[b * inStride + e];
            zi[b] = inIm[b * inStride + e];
        }
        Butterfly(zr, zi);
        for (int b = 0; b < R; ++b) {
            outRe[b * outStride + e] = zr[b];
            outIm[b * outStride + e] = zi[b];
        }
    }
}

// First pass fused with the digit reversal, group by group: group g takes
// x[k + b R_1], b = 0 .. R - 1.
template <int R, void (*Butterfly)(double*, double*)>
void directFirstPass(const FftPlan& plan, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    const int64_t stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (int64_t g = 0, k = 0; g < groups; ++g, k = offset.next(k)) {
        double zr[R], zi[R];
        for (int c = 0; c < R; ++c) {
            zr[c] = xRe[k + c * stride];
            zi[c] = xIm[k + c * stride];
        }
        Butterfly(zr, zi);
        for (int c = 0; c < R; ++c) {
            yRe[g * R + c] = zr[c];
            yIm[g * R + c] = zi[c];
        }
    }
}

// The same in the order of x: k runs through 0 .. R_1 - 1 once, so walking
// k upwards reads x in order, a block of neighbouring groups at a time side
// by side, and g follows by counting the same digits, c_m fastest.
template <int R, void (*Butterfly)(double*, double*), bool CopyRows>
void reversedFirstPass(const FftPlan& plan, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    const int64_t stride = plan.remaining[1];
    DigitCounter group = DigitCounter::groupOfOffset(plan, plan.factorCount);
    int64_t g = 0;
    // Where the R rows of x lie a multiple of 4 KiB apart, they are
    // copied in a block at a time first; the block's groups are combined
    // side by side, and each group goes to its place.
    for (int64_t k0 = 0; k0 < stride; k0 += blockValues) {
        const int64_t count = std::min(blockValues, stride - k0);
        double blockRe[R * blockValues], blockIm[R * blockValues];
        if (CopyRows) {
            for (int b = 0; b < R; ++b)
                for (int64_t q = 0; q < count; ++q) {
                    blockRe[b * blockValues + q] = xRe[k0 + q + b * stride];
                    blockIm[b * blockValues + q] = xIm[k0 + q + b * stride];
                }
            combineUnturned<R, Butterfly>(blockRe, blockIm, blockValues, count);
        } else {
            combineUnturnedInto<R, Butterfly>(xRe + k0, xIm + k0, stride, blockRe, blockIm, blockValues, count);
        }
        for (int64_t q = 0; q < count; ++q, g = group.next(g)) {
            for (int b = 0; b < R; ++b) {
                yRe[g * R + b] = blockRe[b * blockValues + q];
                yIm[g * R + b] = blockIm[b * blockValues + q];
            }
        }
    }
}

// The same with the groups of one value of c_2 .. c_(m-1) side by side: as
// c_m runs through 0 .. f_m - 1 their points are neighbours in x (R_m = 1),
// and their results lie P_m apart in y.
template <int R, void (*Butterfly)(double*, double*)>
void lastDigitFirstPass(const FftPlan& plan, const double* __restrict xRe, const double* __restrict xIm,
                        double* __restrict yRe, double* __restrict yIm)
{
    const int32_t m = plan.factorCount;
    const int64_t stride = plan.remaining[1], lanes = plan.factors[m], laneStep = plan.spans[m];
    // k0 + f_m: c_(m-1) counts first.
    DigitCounter group = DigitCounter::groupOfOffset(plan, m - 1);
    for (int64_t k0 = 0, g = 0; k0 < stride; k0 += lanes, g = group.next(g)) {
#pragma GCC ivdep
        for (int64_t e = 0; e < lanes; ++e) {
            double zr[R], zi[R];
            for (int b = 0; b < R; ++b) {
                zr[b] = xRe[k0 + e + b * stride];
                zi[b] = xIm[k0 + e + b * stride];
            }
            Butterfly(zr, zi);
            for (int b = 0; b < R; ++b) {
                yRe[g * R + e * laneStep + b] = zr[b];
                yIm[g * R + e * laneStep + b] = zi[b];
            }
        }
    }
}

constexpr int64_t l1Values = 2048; // x of that length, both parts, fills 32 KiB

template <int R, void (*Butterfly)(double*, double*)>
void firstPass(const FftPlan& plan, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    // The longer butterflies gain from running neighbouring groups side by
    // side; the short ones, and few groups, do better one group at a time
    // unless x is too long to stay in the first-level cache while its rows
    // are visited out of order: then radix 4 reads it in order, f_m groups
    // side by side (a multiple of 4 fills whole vectors).
    if (rowsAlias(plan.remaining[1]))
        reversedFirstPass<R, Butterfly, true>(plan, xRe, xIm, yRe, yIm);
    else if (R >= 5 && plan.remaining[1] >= 16)
        reversedFirstPass<R, Butterfly, false>(plan, xRe, xIm, yRe, yIm);
    else if (R == 4 && plan.length > l1Values && plan.factors[plan.factorCount] % 4 == 0)
        lastDigitFirstPass<R, Butterfly>(plan, xRe, xIm, yRe, yIm);
    else
        directFirstPass<R, Butterfly>(plan, xRe, xIm, yRe, yIm);
}

// Turns and combines the points of offsets 0 .. count - 1: point b of offset
// e at re[b * rowStride + e], its twiddle at tw[b * twStride + e]. With
// firstUnturned offset 0 is the pass's offset 0, which is not turned (a
// product with 1 + 0i could change the sign of a zero): its points are kept
// aside, the run goes through every offset in one loop, and offset 0 is then
// combined again from the kept points. Offsets are independent of each
// other, which lets the compiler work on neighbouring ones side by side with
// the same elementwise operations, without a scalar remainder for the short
// passes. With OwnTwiddles only the row of t is read, and the higher entries
// are formed on the way by the same products as in the table.
template <int R, void (*Butterfly)(double*, double*), bool OwnTwiddles = false>
inline void turnAndCombine(double* __restrict re, double* __restrict im, int64_t rowStride,
                           const double* __restrict twr, const double* __restrict twi, int64_t twStride,
                           int64_t count, bool firstUnturned)
{
    double keptRe[R] = {}, keptIm[R] = {};
    if (firstUnturned)
        for (int b = 0; b < R; ++b) {
            keptRe[b] = re[b * rowStride];
            keptIm[b] = im[b * rowStride];
        }
#pragma GCC ivdep
    for (int64_t e = 0; e < count; ++e) {
        double zr[R], zi[R];
        for (int b = 0; b < R; ++b) {
            zr[b] = re[b * rowStride + e];
            zi[b] = im[b * rowStride + e];
        }
        double wr = twr[twStride + e], wi = twi[twStride + e];
        const double tr = wr, ti = wi;
        for (int b = 1; b < R; ++b) {
            if (OwnTwiddles && b > 1) {
                const double nr = tr * wr - ti * wi;
                wi = tr * wi + ti * wr;
                wr = nr;
            } else if (b > 1) {
                wr = twr[b * twStride + e];
                wi = twi[b * twStride + e];
            }
            const double t = zr[b] * wr - zi[b] * wi;
            zi[b] = zr[b] * wi + zi[b] * wr;
            zr[b] = t;
        }
        Butterfly(zr, zi);
        for (int b = 0; b < R; ++b) {
            re[b * rowStride + e] = zr[b];
            im[b * rowStride + e] = zi[b];
        }
    }
    if (firstUnturned) {
        Butterfly(keptRe, keptIm);
        for (int b = 0; b < R; ++b) {
            re[b * rowStride] = keptRe[b];
            im[b * rowStride] = keptIm[b];
        }
    }
}

// One later pass (P > 1) of a dedicated radix R. Offsets are visited in
// runs, each run over every group, so that a group's points stay in cache;
// every value is the one the offset-by-offset order gives.
constexpr int64_t chainChunk = 32; // offsets whose t is formed ahead of combining them

template <int R, void (*Butterfly)(double*, double*)>
void dedicatedPass(double* yRe, double* yIm, int64_t spanP, int64_t groups, double stepRe, double stepIm)
{
    const int64_t groupSpan = spanP * R;
    const int64_t run = std::min<int64_t>(spanP, twiddleRunCapacity / R);
    const int64_t stride = run + twiddleRunPadding;
    double tRe = 1.0, tIm = 0.0;
    for (int64_t d0 = 0; d0 < spanP; d0 += run) {
        const int64_t count = std::min(run, spanP - d0);
        // A single group uses each entry once: it forms them itself, and
        // takes t a few offsets at a time, so that the chain of t, which
        // waits on each product in turn, overlaps with combining the offsets
        // before.
        const bool ownTwiddles = groups == 1 && !rowsAlias(spanP);
        if (ownTwiddles) {
            for (int64_t c0 = 0; c0 < count; c0 += chainChunk) {
                const int64_t chunk = std::min(chainChunk, count - c0);
                for (int64_t e = c0; e < c0 + chunk; ++e) {
                    runTwiddleRe[stride + e] = tRe;
                    runTwiddleIm[stride + e] = tIm;
                    rotate(tRe, tIm, stepRe, stepIm);
                }
                turnAndCombine<R, Butterfly, true>(yRe + d0 + c0, yIm + d0 + c0, spanP, runTwiddleRe + c0,
                                                   runTwiddleIm + c0, stride, chunk, d0 == 0 && c0 == 0);
            }
            continue;
        }
        // t itself is one chain through the offsets; the higher entries of
        // each offset only depend on its own t, so they are filled row by
        // row, neighbouring offsets side by side.
        for (int64_t e = 0; e < count; ++e) {
            runTwiddleRe[e] = 1.0;
            runTwiddleIm[e] = 0.0;
            runTwiddleRe[stride + e] = tRe;
            runTwiddleIm[stride + e] = tIm;
            rotate(tRe, tIm, stepRe, stepIm);
        }
        for (int b = 2; b < R; ++b) {
            const double* __restrict tr = runTwiddleRe + stride;
            const double* __restrict ti = runTwiddleIm + stride;
            const double* __restrict pr = runTwiddleRe + (b - 1) * stride;
            const double* __restrict pim = runTwiddleIm + (b - 1) * stride;
            double* __restrict wr = runTwiddleRe + b * stride;
            double* __restrict wi = runTwiddleIm + b * stride;
            for (int64_t e = 0; e < count; ++e) {
                wr[e] = tr[e] * pr[e] - ti[e] * pim[e];
                wi[e] = tr[e] * pim[e] + ti[e] * pr[e];
            }
        }
        for (int64_t g = 0; g < groups; ++g) {
            double* baseRe = yRe + g * groupSpan + d0;
            double* baseIm = yIm + g * groupSpan + d0;
            if (!rowsAlias(spanP)) {
                turnAndCombine<R, Butterfly>(baseRe, baseIm, spanP, runTwiddleRe, runTwiddleIm, stride, count, d0 == 0);
                continue;
            }
            // Aliasing rows are worked on a block at a time, as in the
            // first pass.
            for (int64_t e0 = 0; e0 < count; e0 += blockValues) {
                const int64_t q = std::min(blockValues, count - e0);
                double blockRe[R * blockValues], blockIm[R * blockValues];
                for (int b = 0; b < R; ++b)
                    for (int64_t j = 0; j < q; ++j) {
                        blockRe[b * blockValues + j] = baseRe[b * spanP + e0 + j];
                        blockIm[b * blockValues + j] = baseIm[b * spanP + e0 + j];
                    }
                turnAndCombine<R, Butterfly>(blockRe, blockIm, blockValues, runTwiddleRe + e0, runTwiddleIm + e0, stride,
                                             q, d0 == 0 && e0 == 0);
                for (int b = 0; b < R; ++b)
                    for (int64_t j = 0; j < q; ++j) {
                        baseRe[b * spanP + e0 + j] = blockRe[b * blockValues + j];
                        baseIm[b * spanP + e0 + j] = blockIm[b * blockValues + j];
                    }
            }
        }
    }
}

// Roots of unity for radix r: entry j = e^(-2 pi i j / r), entries from 2 on
// by rotation from the previous one.
void fillRootTable(FftWorkspace& s, int32_t r, double pi)
{
    s.trigRe[0] = 1.0;
    s.trigIm[0] = 0.0;
    if (r < 2)
        return;
    const double theta = (pi + pi) / r;
    const double c = elementary::cos(theta), sn = -elementary::sin(theta);
    s.trigRe[1] = c;
    s.trigIm[1] = sn;
    for (int32_t j = 2; j < r; ++j) {
        const double pr = s.trigRe[j - 1], pim = s.trigIm[j - 1];
        s.trigRe[j] = pr * c - pim * sn;
        s.trigIm[j] = pr * sn + pim * c;
    }
}

// Generic odd radix r (and r = 1): points j and r - j are paired, so each
// output needs (r - 1) / 2 rotations of the pair sums and differences.
void oddButterfly(FftWorkspace& s, int32_t r)
{
    double* zr = s.zRe.get();
    double* zi = s.zIm.get();
    const double* c = s.trigRe.get();
    const double* sn = s.trigIm.get();
    double* vr = s.vRe.get();
    double* vi = s.vIm.get();
    double* wr = s.wRe.get();
    double* wi = s.wIm.get();
    const int32_t h = (r + 1) / 2;
    for (int32_t j = 1; j < h; ++j) {
        vr[j] = zr[j] + zr[r - j];
        vi[j] = zi[j] - zi[r - j];
        wr[j] = zr[j] - zr[r - j];
        wi[j] = zi[j] + zi[r - j];
    }
    const double z0r = zr[0], z0i = zi[0];
    for (int32_t j = 1; j < h; ++j) {
        double ar = z0r, ai = z0i, br = z0r, bi = z0i; // Z_j and Z_(r-j)
        int32_t k = j;
        for (int32_t l = 1; l < h; ++l) {
            const double A = c[k] * vr[l], B = sn[k] * vi[l];
            const double C = c[k] * wi[l], D = sn[k] * wr[l];
            ar += A - B;
            ai += C + D;
            br += A + B;
            bi += C - D;
            k += j;
            if (k >= r)
                k -= r;
        }
        zr[j] = ar;
        zi[j] = ai;
        zr[r - j] = br;
        zi[r - j] = bi;
    }
    double sr = z0r, si = z0i;
    for (int32_t j = 1; j < h; ++j) {
        sr += vr[j];
        si += wi[j];
    }
    zr[0] = sr;
    zi[0] = si;
}

void oddRadixPass(FftWorkspace& s, double* yRe, double* yIm, int64_t spanP, int32_t r, int64_t groups,
                  double stepRe, double stepIm)
{
    double* tr = s.twiddleRe.get();
    double* ti = s.twiddleIm.get();
    double* zr = s.zRe.get();
    double* zi = s.zIm.get();
    double tRe = 1.0, tIm = 0.0;
    for (int64_t d = 0; d < spanP; ++d) {
        if (spanP > 1) {
            tr[0] = 1.0;
            ti[0] = 0.0;
            if (r > 1) {
                tr[1] = tRe;
                ti[1] = tIm;
            }
            for (int32_t b = 2; b < r; ++b) {
                tr[b] = tRe * tr[b - 1] - tIm * ti[b - 1];
                ti[b] = tRe * ti[b - 1] + tIm * tr[b - 1];
            }
            rotate(tRe, tIm, stepRe, stepIm);
        }
        for (int64_t g = 0; g < groups; ++g) {
            const int64_t a = d + g * spanP * r;
            for (int32_t b = 0; b < r; ++b) {
                zr[b] = yRe[a + b * spanP];
                zi[b] = yIm[a + b * spanP];
            }
            if (spanP > 1 && d > 0)
                for (int32_t b = 1; b < r; ++b) {
                    const double re = zr[b] * tr[b] - zi[b] * ti[b];
                    zi[b] = zr[b] * ti[b] + zi[b] * tr[b];
                    zr[b] = re;
                }
            oddButterfly(s, r);
            for (int32_t b = 0; b < r; ++b) {
                yRe[a + b * spanP] = zr[b];
                yIm[a + b * spanP] = zi[b];
            }
        }
    }
}

} // namespace

bool appendFactor(FftPlan& plan, int32_t factor)
{
    if (plan.factorCount + 1 >= fftFactorCapacity)
        return false;
    plan.factors[++plan.factorCount] = factor;
    return true;
}

namespace {

// Appends the radix as long as it divides the rest; false when the table is
// full. A constant divisor keeps short transforms from paying for divisions.
template <int32_t Radix>
bool divideOut(FftPlan& plan, int32_t& rest)
{
    while (rest > 1 && rest % Radix == 0) {
        if (!appendFactor(plan, Radix))
            return false;
        rest /= Radix;
    }
    return true;
}

} // namespace

bool factorizeLength(FftPlan& plan, int32_t n)
{
    plan = FftPlan{};
    if (n < 1)
        return false;
    plan.length = n;
    if (n == 1) {
        appendFactor(plan, 1);
        plan.largestFactor = 1;
        return true;
    }
    int32_t rest = n;
    if (!divideOut<10>(plan, rest) || !divideOut<8>(plan, rest) || !divideOut<5>(plan, rest) ||
        !divideOut<4>(plan, rest) || !divideOut<3>(plan, rest) || !divideOut<2>(plan, rest))
        return false;
    // 8 x 2 becomes 4 x 4: a radix-4 pass in place of a radix-2 one.
    if (plan.factorCount > 0 && plan.factors[plan.factorCount] == 2)
        for (int32_t j = plan.factorCount - 1; j >= 1; --j)
            if (plan.factors[j] == 8) {
                plan.factors[j] = 4;
                plan.factors[plan.factorCount] = 4;
                break;
            }
    if (rest > 1) {
        double root = std::sqrt(static_cast<double>(rest));
        for (int32_t k = 2; k < root + 1.0; ++k)
            while (rest % k == 0) {
                if (!appendFactor(plan, k))
                    return false;
                rest /= k;
                root = std::sqrt(static_cast<double>(rest));
            }
        if (rest > 1 && !appendFactor(plan, rest))
            return false;
    }
    std::reverse(plan.factors + 1, plan.factors + plan.factorCount + 1);
    plan.largestFactor = *std::max_element(plan.factors + 1, plan.factors + plan.factorCount + 1);
    return true;
}

void fillSpans(FftPlan& plan)
{
    const int32_t m = plan.factorCount;
    plan.remaining[0] = plan.length;
    if (m < 1)
        return;
    plan.spans[1] = 1;
    for (int32_t i = 2; i <= m; ++i)
        plan.spans[i] = plan.spans[i - 1] * plan.factors[i - 1];
    // R_i = R_(i-1) / f_i, the same integers built up from R_m = 1 without
    // dividing.
    plan.remaining[m] = 1;
    for (int32_t i = m; i >= 2; --i)
        plan.remaining[i - 1] = plan.remaining[i] * plan.factors[i];
}

bool planFft(FftPlan& plan, int32_t n)
{
    if (!factorizeLength(plan, n))
        return false;
    fillSpans(plan);
    return true;
}

namespace {

// The permutation and every pass, once the working arrays are held.
void runPasses(const FftPlan& plan, FftWorkspace& work, const double* xRe, const double* xIm, double* yRe,
               double* yIm)
{
    const double pi = 4.0 * elementary::atan(1.0);
    // The reversal feeds a dedicated first pass directly; before a generic
    // one it runs on its own.
    int32_t first = 1;
    switch (plan.factors[1]) {
    case 2: firstPass<2, butterfly2<double>>(plan, xRe, xIm, yRe, yIm); break;
    case 3: firstPass<3, butterfly3<double>>(plan, xRe, xIm, yRe, yIm); break;
    case 4: firstPass<4, butterfly4<double>>(plan, xRe, xIm, yRe, yIm); break;
    case 5: firstPass<5, butterfly5<double>>(plan, xRe, xIm, yRe, yIm); break;
    case 8: firstPass<8, butterfly8<double>>(plan, xRe, xIm, yRe, yIm); break;
    case 10: firstPass<10, butterfly10<double>>(plan, xRe, xIm, yRe, yIm); break;
    default:
        permute(plan, xRe, xIm, yRe, yIm);
        first = 0;
        break;
    }
    for (int32_t i = 1 + first; i <= plan.factorCount; ++i) {
        const int32_t r = plan.factors[i];
        const int64_t spanP = plan.spans[i];
        const int64_t groups = plan.remaining[i];
        // The pass twiddles rotate by omega = 2 pi / (P r) per offset; a
        // first pass (P = 1) has none.
        double stepRe = 1.0, stepIm = 0.0;
        if (spanP > 1) {
            const double omega = (pi + pi) / static_cast<double>(spanP * r);
            stepRe = elementary::cos(omega);
            stepIm = -elementary::sin(omega);
        }
        switch (r) {
        case 2: dedicatedPass<2, butterfly2<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        case 3: dedicatedPass<3, butterfly3<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        case 4: dedicatedPass<4, butterfly4<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        case 5: dedicatedPass<5, butterfly5<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        case 8: dedicatedPass<8, butterfly8<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        case 10: dedicatedPass<10, butterfly10<double>>(yRe, yIm, spanP, groups, stepRe, stepIm); break;
        default:
            // Only the generic butterfly reads the root table.
            fillRootTable(work, r, pi);
            oddRadixPass(work, yRe, yIm, spanP, r, groups, stepRe, stepIm);
            break;
        }
    }
}

// Not on 64-bit Windows, whose GCC cannot realign the stack for spilled
// 256-bit registers; the 32-bit build realigns it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && !(defined(_WIN32) && defined(__x86_64__))
#define SIGPLUG_WIDE_PASSES 1
// The same passes compiled for 256-bit registers, taken where the processor
// has them. Vectors only run neighbouring offsets (or groups) side by side,
// each lane with the operations of the plain code, and without fused
// multiply-adds the results are the same bits.
__attribute__((target("avx2,fpmath=sse"), flatten)) void runWidePasses(const FftPlan& plan, FftWorkspace& work,
                                                              const double* xRe, const double* xIm, double* yRe,
                                                              double* yIm)
{
    runPasses(plan, work, xRe, xIm, yRe, yIm);
}
#endif

bool wideAllowed = true;

} // namespace

void allowWideFftPasses(bool allowed) { wideAllowed = allowed; }

bool mixedRadixFft(const double* xRe, const double* xIm, double* yRe, double* yIm, int32_t n)
{
    FftPlan plan;
    if (!planFft(plan, n))
        return false;
    FftWorkspace work;
    if (!work.take(plan.largestFactor))
        return false;
#ifdef SIGPLUG_WIDE_PASSES
    const bool wide = __builtin_cpu_supports("avx2");
    if (wide && wideAllowed) {
        runWidePasses(plan, work, xRe, xIm, yRe, yIm);
        return true;
    }
#endif
    runPasses(plan, work, xRe, xIm, yRe, yIm);
    return true;
}
