// The passes of one transform, for the element type double: the digit
// reversal fused with the first pass, the later passes of the dedicated
// radices in runs of offsets, and the generic odd radix. Each wide file
// compiles them for its own instruction set (spectral/fft_dispatch.h); the
// compiler may run neighbouring offsets or groups side by side, each with
// the operations of the plain code, so every path gives the same bits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "spectral/fft_butterflies.h"
#include "spectral/fft_plan.h"
#include "spectral/fft_scratch.h"

// Internal to every file that includes it, like the butterflies.
namespace {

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

    // The middle digits c_3 .. c_(m-1), c_3 fastest: with groupWeights the
    // weights P_j / f_1 (g), else R_j (k). Two such counters step in
    // lockstep.
    static DigitCounter middleDigits(const FftPlan& plan, bool groupWeights)
    {
        DigitCounter counter;
        for (int32_t j = 3; j < plan.factorCount; ++j)
            counter.add(plan.factors[j], groupWeights ? plan.spans[j] / plan.factors[1] : plan.remaining[j]);
        counter.finish();
        return counter;
    }

    // The sum after one up on the fastest digit, carrying as far as it
    // goes; value is the sum before, 0 at the start.
    std::ptrdiff_t next(std::ptrdiff_t value)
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
    void add(int32_t base, std::ptrdiff_t weight)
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
        std::ptrdiff_t step; // what counting it up adds to the sum
    };
    int32_t top_ = -1;                // the slowest digit, which never wraps
    Digit digits_[fftFactorCapacity]; // those past top_ are never read
    std::ptrdiff_t lastSpan_ = 0;     // base times weight of the digit added last
};

// The input of one transform, point j of x as the first pass reads it.
struct ComplexInput {
    const double* re;
    const double* im;

    double real(std::ptrdiff_t j) const { return re[j]; }
    double imag(std::ptrdiff_t j) const { return im[j]; }
};

// A real segment, each point times the window as it is read, with a zero
// imaginary part: the same values as the product taken beforehand.
struct WindowedInput {
    const double* x;
    const double* window;

    double real(std::ptrdiff_t j) const { return x[j] * window[j]; }
    double imag(std::ptrdiff_t) const { return 0.0; }
};

// Mixed-radix digit reversal: y[i] = x[k] with i = c_1 + f_1 (c_2 + f_2 (...))
// and k = c_1 R_1 + c_2 R_2 + ...; the f_1 points of one group are R_1
// apart in x.
template <class In>
inline void permute(const FftPlan& plan, const In& x, double* yRe, double* yIm)
{
    const std::ptrdiff_t f1 = plan.factors[1], stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (std::ptrdiff_t g = 0, k = 0; g < groups; ++g, k = offset.next(k)) {
        for (std::ptrdiff_t c = 0; c < f1; ++c) {
            yRe[g * f1 + c] = x.real(k + c * stride);
            yIm[g * f1 + c] = x.imag(k + c * stride);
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
constexpr std::ptrdiff_t blockValues = 128;
constexpr std::ptrdiff_t aliasingRows = 512;
constexpr bool rowsAlias(std::ptrdiff_t distance) { return distance % aliasingRows == 0; }

// Twiddle factors of one pass for a run of consecutive offsets d0 ..: entry
// b of offset d0 + e sits at [b * stride + e] of the twiddle arrays, the
// stride padded off powers of two so that the rows do not share cache sets.
// The values are those of the per-offset table: entry 0 = 1, entry 1 = t,
// entry b = t entry (b - 1), with t advanced by the step factor once per
// offset.
constexpr std::ptrdiff_t twiddleRunCapacity = 4096;
constexpr std::ptrdiff_t twiddleRunPadding = 4;
static_assert(twiddleRunCapacity + 10 * twiddleRunPadding <= fftTwiddleCapacity);

// Combines count groups without twiddles, from rows in one place to rows in
// another: point b of group e at in[b * inStride + e]. The groups are
// independent and run side by side.
template <int R, void (*Butterfly)(double*, double*), class In>
inline void combineUnturnedInto(const In& in, std::ptrdiff_t base, std::ptrdiff_t inStride, double* __restrict outRe,
                                double* __restrict outIm, std::ptrdiff_t outStride, std::ptrdiff_t count)
{
#pragma GCC ivdep
    for (std::ptrdiff_t e = 0; e < count; ++e) {
        double zr[R], zi[R];
        for (int b = 0; b < R; ++b) {
            zr[b] = in.real(base + b * inStride + e);
            zi[b] = in.imag(base + b * inStride + e);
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
template <int R, void (*Butterfly)(double*, double*), class In>
inline void directFirstPass(const FftPlan& plan, const In& x, double* yRe, double* yIm)
{
    const std::ptrdiff_t stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (std::ptrdiff_t g = 0, k = 0; g < groups; ++g, k = offset.next(k)) {
        double zr[R], zi[R];
        for (int c = 0; c < R; ++c) {
            zr[c] = x.real(k + c * stride);
            zi[c] = x.imag(k + c * stride);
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
template <int R, void (*Butterfly)(double*, double*), bool CopyRows, class In>
inline void reversedFirstPass(const FftPlan& plan, const In& x, double* yRe, double* yIm)
{
    const std::ptrdiff_t stride = plan.remaining[1];
    DigitCounter group = DigitCounter::groupOfOffset(plan, plan.factorCount);
    std::ptrdiff_t g = 0;
    // Where the R rows of x lie a multiple of 4 KiB apart, they are
    // copied in a block at a time first; the block's groups are combined
    // side by side, and each group goes to its place.
    for (std::ptrdiff_t k0 = 0; k0 < stride; k0 += blockValues) {
        const std::ptrdiff_t count = std::min(blockValues, stride - k0);
        double blockRe[R * blockValues], blockIm[R * blockValues];
        if (CopyRows) {
            double rowsRe[R * blockValues], rowsIm[R * blockValues];
            for (int b = 0; b < R; ++b)
                for (std::ptrdiff_t q = 0; q < count; ++q) {
                    rowsRe[b * blockValues + q] = x.real(k0 + q + b * stride);
                    rowsIm[b * blockValues + q] = x.imag(k0 + q + b * stride);
                }
            combineUnturnedInto<R, Butterfly>(ComplexInput{rowsRe, rowsIm}, 0, blockValues, blockRe, blockIm,
                                              blockValues, count);
        } else {
            combineUnturnedInto<R, Butterfly>(x, k0, stride, blockRe, blockIm, blockValues, count);
        }
        for (std::ptrdiff_t q = 0; q < count; ++q, g = group.next(g)) {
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
template <int R, void (*Butterfly)(double*, double*), class In>
inline void lastDigitFirstPass(const FftPlan& plan, const In& x, double* __restrict yRe, double* __restrict yIm)
{
    const int32_t m = plan.factorCount;
    const std::ptrdiff_t stride = plan.remaining[1], lanes = plan.factors[m], laneStep = plan.spans[m];
    // k0 + f_m: c_(m-1) counts first.
    DigitCounter group = DigitCounter::groupOfOffset(plan, m - 1);
    for (std::ptrdiff_t k0 = 0, g = 0; k0 < stride; k0 += lanes, g = group.next(g)) {
#pragma GCC ivdep
        for (std::ptrdiff_t e = 0; e < lanes; ++e) {
            double zr[R], zi[R];
            for (int b = 0; b < R; ++b) {
                zr[b] = x.real(k0 + e + b * stride);
                zi[b] = x.imag(k0 + e + b * stride);
            }
            Butterfly(zr, zi);
            for (int b = 0; b < R; ++b) {
                yRe[g * R + e * laneStep + b] = zr[b];
                yIm[g * R + e * laneStep + b] = zi[b];
            }
        }
    }
}

// The same for long transforms (three factors or more), a tile at a time:
// for one value of the middle digits c_3 .. c_(m-1), every c_2 and c_m.
// Along c_m the points are neighbours in x, along c_2 the groups are
// neighbours in y, so the tile reads whole rows of x and writes whole runs
// of y, f_2 R values long, where the orders above scatter one of the two
// over the caches.
template <int R, void (*Butterfly)(double*, double*), class In>
inline void tiledFirstPass(const FftPlan& plan, const In& x, double* __restrict yRe, double* __restrict yIm)
{
    constexpr std::ptrdiff_t most = 10; // the largest dedicated radix
    const int32_t m = plan.factorCount;
    const std::ptrdiff_t stride = plan.remaining[1], f2 = plan.factors[2], fm = plan.factors[m];
    const std::ptrdiff_t kStep2 = plan.remaining[2], yStepM = plan.spans[m];
    const std::ptrdiff_t tiles = stride / (f2 * fm);
    DigitCounter offset = DigitCounter::middleDigits(plan, false);
    DigitCounter group = DigitCounter::middleDigits(plan, true);
    double tileRe[most * R * most], tileIm[most * R * most]; // point (c_2, b) of c_m = e at [(c_2 R + b) f_m + e]
    for (std::ptrdiff_t t = 0, k = 0, g = 0; t < tiles; ++t, k = offset.next(k), g = group.next(g)) {
        for (std::ptrdiff_t a = 0; a < f2; ++a) {
            const std::ptrdiff_t k0 = k + a * kStep2;
#pragma GCC ivdep
            for (std::ptrdiff_t e = 0; e < fm; ++e) {
                double zr[R], zi[R];
                for (int b = 0; b < R; ++b) {
                    zr[b] = x.real(k0 + e + b * stride);
                    zi[b] = x.imag(k0 + e + b * stride);
                }
                Butterfly(zr, zi);
                for (int b = 0; b < R; ++b) {
                    tileRe[(a * R + b) * fm + e] = zr[b];
                    tileIm[(a * R + b) * fm + e] = zi[b];
                }
            }
        }
        for (std::ptrdiff_t e = 0; e < fm; ++e) {
            double* outRe = yRe + g * R + e * yStepM;
            double* outIm = yIm + g * R + e * yStepM;
            for (std::ptrdiff_t q = 0; q < f2 * R; ++q) {
                outRe[q] = tileRe[q * fm + e];
                outIm[q] = tileIm[q * fm + e];
            }
        }
    }
}

constexpr std::ptrdiff_t l1Values = 2048; // x of that length, both parts, fills 32 KiB

template <int R, void (*Butterfly)(double*, double*), class In>
inline void firstPass(const FftPlan& plan, const In& x, double* yRe, double* yIm)
{
    // The longer butterflies gain from running neighbouring groups side by
    // side; the short ones, and few groups, do better one group at a time
    // unless x is too long to stay in the first-level cache while its rows
    // are visited out of order: then radix 4 reads it in order, f_m groups
    // side by side (a multiple of 4 fills whole vectors).
    if (plan.length > l1Values && plan.factorCount >= 3 && plan.factors[2] <= 10 &&
        plan.factors[plan.factorCount] <= 10)
        tiledFirstPass<R, Butterfly>(plan, x, yRe, yIm);
    else if (rowsAlias(plan.remaining[1]))
        reversedFirstPass<R, Butterfly, true>(plan, x, yRe, yIm);
    else if (R >= 5 && plan.remaining[1] >= 16)
        reversedFirstPass<R, Butterfly, false>(plan, x, yRe, yIm);
    else if (R == 4 && plan.length > l1Values && plan.factors[plan.factorCount] % 4 == 0)
        lastDigitFirstPass<R, Butterfly>(plan, x, yRe, yIm);
    else
        directFirstPass<R, Butterfly>(plan, x, yRe, yIm);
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
inline void turnAndCombine(double* __restrict re, double* __restrict im, std::ptrdiff_t rowStride,
                           const double* __restrict twr, const double* __restrict twi, std::ptrdiff_t twStride,
                           std::ptrdiff_t count, bool firstUnturned)
{
    double keptRe[R] = {}, keptIm[R] = {};
    if (firstUnturned)
        for (int b = 0; b < R; ++b) {
            keptRe[b] = re[b * rowStride];
            keptIm[b] = im[b * rowStride];
        }
#pragma GCC ivdep
    for (std::ptrdiff_t e = 0; e < count; ++e) {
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
constexpr std::ptrdiff_t chainChunk = 32; // offsets whose t is formed ahead of combining them

template <int R, void (*Butterfly)(double*, double*)>
inline void dedicatedPass(double* yRe, double* yIm, std::ptrdiff_t spanP, std::ptrdiff_t groups, UnitRoot step,
                          double* runTwiddleRe, double* runTwiddleIm)
{
    const double stepRe = step.re, stepIm = step.im;
    const std::ptrdiff_t groupSpan = spanP * R;
    const std::ptrdiff_t run = std::min<std::ptrdiff_t>(spanP, twiddleRunCapacity / R);
    const std::ptrdiff_t stride = run + twiddleRunPadding;
    double tRe = 1.0, tIm = 0.0;
    for (std::ptrdiff_t d0 = 0; d0 < spanP; d0 += run) {
        const std::ptrdiff_t count = std::min(run, spanP - d0);
        // A single group uses each entry once: it forms them itself, and
        // takes t a few offsets at a time, so that the chain of t, which
        // waits on each product in turn, overlaps with combining the offsets
        // before.
        const bool ownTwiddles = groups == 1 && !rowsAlias(spanP);
        if (ownTwiddles) {
            for (std::ptrdiff_t c0 = 0; c0 < count; c0 += chainChunk) {
                const std::ptrdiff_t chunk = std::min(chainChunk, count - c0);
                for (std::ptrdiff_t e = c0; e < c0 + chunk; ++e) {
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
        for (std::ptrdiff_t e = 0; e < count; ++e) {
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
            for (std::ptrdiff_t e = 0; e < count; ++e) {
                wr[e] = tr[e] * pr[e] - ti[e] * pim[e];
                wi[e] = tr[e] * pim[e] + ti[e] * pr[e];
            }
        }
        for (std::ptrdiff_t g = 0; g < groups; ++g) {
            double* baseRe = yRe + g * groupSpan + d0;
            double* baseIm = yIm + g * groupSpan + d0;
            if (!rowsAlias(spanP)) {
                turnAndCombine<R, Butterfly>(baseRe, baseIm, spanP, runTwiddleRe, runTwiddleIm, stride, count, d0 == 0);
                continue;
            }
            // Aliasing rows are worked on a block at a time, as in the
            // first pass.
            for (std::ptrdiff_t e0 = 0; e0 < count; e0 += blockValues) {
                const std::ptrdiff_t q = std::min(blockValues, count - e0);
                double blockRe[R * blockValues], blockIm[R * blockValues];
                for (int b = 0; b < R; ++b)
                    for (std::ptrdiff_t j = 0; j < q; ++j) {
                        blockRe[b * blockValues + j] = baseRe[b * spanP + e0 + j];
                        blockIm[b * blockValues + j] = baseIm[b * spanP + e0 + j];
                    }
                turnAndCombine<R, Butterfly>(blockRe, blockIm, blockValues, runTwiddleRe + e0, runTwiddleIm + e0,
                                             stride, q, d0 == 0 && e0 == 0);
                for (int b = 0; b < R; ++b)
                    for (std::ptrdiff_t j = 0; j < q; ++j) {
                        baseRe[b * spanP + e0 + j] = blockRe[b * blockValues + j];
                        baseIm[b * spanP + e0 + j] = blockIm[b * blockValues + j];
                    }
            }
        }
    }
}

// Roots of unity for radix r: entry j = e^(-2 pi i j / r), entries from 2 on
// by rotation from the previous one.
inline void fillRootTable(const FftScratch& s, int32_t r, UnitRoot root)
{
    s.trigRe[0] = 1.0;
    s.trigIm[0] = 0.0;
    if (r < 2)
        return;
    const double c = root.re, sn = root.im;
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
inline void oddButterfly(const FftScratch& s, int32_t r)
{
    double* zr = s.zRe;
    double* zi = s.zIm;
    const double* c = s.trigRe;
    const double* sn = s.trigIm;
    double* vr = s.vRe;
    double* vi = s.vIm;
    double* wr = s.wRe;
    double* wi = s.wIm;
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

inline void oddRadixPass(const FftScratch& s, double* yRe, double* yIm, std::ptrdiff_t spanP, int32_t r,
                         std::ptrdiff_t groups, UnitRoot step)
{
    const double stepRe = step.re, stepIm = step.im;
    double* tr = s.twiddleRe;
    double* ti = s.twiddleIm;
    double* zr = s.zRe;
    double* zi = s.zIm;
    double tRe = 1.0, tIm = 0.0;
    for (std::ptrdiff_t d = 0; d < spanP; ++d) {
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
        for (std::ptrdiff_t g = 0; g < groups; ++g) {
            const std::ptrdiff_t a = d + g * spanP * r;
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

// The permutation and every pass of one transform.
template <class In>
inline void runPasses(const FftPlan& plan, const FftScratch& work, const In& x, double* yRe, double* yIm)
{
    // The reversal feeds a dedicated first pass directly; before a generic
    // one it runs on its own.
    int32_t first = 1;
    switch (plan.factors[1]) {
    case 2: firstPass<2, butterfly2<double>>(plan, x, yRe, yIm); break;
    case 3: firstPass<3, butterfly3<double>>(plan, x, yRe, yIm); break;
    case 4: firstPass<4, butterfly4<double>>(plan, x, yRe, yIm); break;
    case 5: firstPass<5, butterfly5<double>>(plan, x, yRe, yIm); break;
    case 8: firstPass<8, butterfly8<double>>(plan, x, yRe, yIm); break;
    case 10: firstPass<10, butterfly10<double>>(plan, x, yRe, yIm); break;
    default:
        permute(plan, x, yRe, yIm);
        first = 0;
        break;
    }
    double* const twRe = work.twiddleRe;
    double* const twIm = work.twiddleIm;
    for (int32_t i = 1 + first; i <= plan.factorCount; ++i) {
        const int32_t r = plan.factors[i];
        const std::ptrdiff_t spanP = plan.spans[i];
        const std::ptrdiff_t groups = plan.remaining[i];
        const UnitRoot step = plan.step[i];
        switch (r) {
        case 2: dedicatedPass<2, butterfly2<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        case 3: dedicatedPass<3, butterfly3<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        case 4: dedicatedPass<4, butterfly4<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        case 5: dedicatedPass<5, butterfly5<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        case 8: dedicatedPass<8, butterfly8<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        case 10: dedicatedPass<10, butterfly10<double>>(yRe, yIm, spanP, groups, step, twRe, twIm); break;
        default:
            // Only the generic butterfly reads the root table.
            fillRootTable(work, r, plan.root[i]);
            oddRadixPass(work, yRe, yIm, spanP, r, groups, step);
            break;
        }
    }
}

} // namespace
