// The passes of a batch of transforms of one length side by side, one in
// each lane of the vector type V (spectral/fft_lanes.h): point j of lane l
// at [fftBatchPoint(j) * V::count + l]. Every lane runs the operations of
// the transform done alone, in their order, with the same twiddles, so each
// lane's bits are those of its transform alone. The twiddles of every pass come ready
// from the plan's table (fillBatchTwiddles).
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectral/fft_butterflies.h"
#include "spectral/fft_passes.h"
#include "spectral/fft_plan.h"
#include "spectral/fft_scratch.h"

// Internal to every file that includes it, like the butterflies.
namespace {

// Point j of an array of the batch, padding skipped.
template <class V>
inline V loadPoint(const double* a, std::ptrdiff_t j)
{
    return V::load(a + fftBatchPoint(j) * V::count);
}

template <class V>
inline void storePoint(double* a, std::ptrdiff_t j, V v)
{
    v.store(a + fftBatchPoint(j) * V::count);
}

// Point j of the generic butterfly's scratch arrays, which have no padding.
template <class V>
inline V loadScratch(const double* a, std::ptrdiff_t j)
{
    return V::load(a + j * V::count);
}

template <class V>
inline void storeScratch(double* a, std::ptrdiff_t j, V v)
{
    v.store(a + j * V::count);
}

// z = z w for the points b = 1 .. r - 1 of one offset, w the offset's
// twiddles from entry 1 on.
template <class V>
inline void turnPoints(V* zr, V* zi, int32_t r, const double* wRe, const double* wIm)
{
    for (int32_t b = 1; b < r; ++b) {
        const V wr = wRe[b - 1], wi = wIm[b - 1];
        const V t = zr[b] * wr - zi[b] * wi;
        zi[b] = zr[b] * wi + zi[b] * wr;
        zr[b] = t;
    }
}

// Points of a batch in place, with a zero imaginary part.
template <class V>
struct RealPoints {
    const double* x;

    V re(std::ptrdiff_t j) const { return loadPoint<V>(x, j); }
    V im(std::ptrdiff_t) const { return V(0.0); }
};

// The first pass of a dedicated radix fused with the digit reversal: group g
// takes x[k + b R_1].
template <class V, int R, void (*Butterfly)(V*, V*), class Input>
void batchFirstPass(const FftPlan& plan, const Input& x, double* yRe, double* yIm)
{
    const std::ptrdiff_t stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (std::ptrdiff_t g = 0, k = 0; g < groups; ++g, k = offset.next(k)) {
        V zr[R], zi[R];
        for (int c = 0; c < R; ++c) {
            zr[c] = x.re(k + c * stride);
            zi[c] = x.im(k + c * stride);
        }
        Butterfly(zr, zi);
        for (int c = 0; c < R; ++c) {
            storePoint(yRe, g * R + c, zr[c]);
            storePoint(yIm, g * R + c, zi[c]);
        }
    }
}

// The digit reversal alone, before a generic first pass.
template <class V, class Input>
void batchPermute(const FftPlan& plan, const Input& x, double* yRe, double* yIm)
{
    const std::ptrdiff_t f1 = plan.factors[1], stride = plan.remaining[1], groups = plan.remaining[1];
    DigitCounter offset = DigitCounter::offsetOfGroup(plan);
    for (std::ptrdiff_t g = 0, k = 0; g < groups; ++g, k = offset.next(k))
        for (std::ptrdiff_t c = 0; c < f1; ++c) {
            storePoint(yRe, g * f1 + c, x.re(k + c * stride));
            storePoint(yIm, g * f1 + c, x.im(k + c * stride));
        }
}

// A later pass (P > 1) of a dedicated radix R. Groups and offsets are
// independent: the groups go one after another, each offset of a group
// with its twiddles tw[d (R - 1) + b - 1]; offset 0 is not turned.
template <class V, int R, void (*Butterfly)(V*, V*)>
void batchPass(double* yRe, double* yIm, std::ptrdiff_t spanP, std::ptrdiff_t groups, const double* twRe,
               const double* twIm)
{
    for (std::ptrdiff_t g = 0; g < groups; ++g)
        for (std::ptrdiff_t d = 0; d < spanP; ++d) {
            const std::ptrdiff_t a = d + g * spanP * R;
            V zr[R], zi[R];
            for (int b = 0; b < R; ++b) {
                zr[b] = loadPoint<V>(yRe, a + b * spanP);
                zi[b] = loadPoint<V>(yIm, a + b * spanP);
            }
            if (d > 0)
                turnPoints(zr, zi, R, twRe + d * (R - 1), twIm + d * (R - 1));
            Butterfly(zr, zi);
            for (int b = 0; b < R; ++b) {
                storePoint(yRe, a + b * spanP, zr[b]);
                storePoint(yIm, a + b * spanP, zi[b]);
            }
        }
}

// The generic odd radix r on the points in s.zRe/s.zIm, V::count lanes a
// point, as oddButterfly does it for one transform.
template <class V>
void batchOddButterfly(const FftScratch& s, int32_t r)
{
    double* zr = s.zRe;
    double* zi = s.zIm;
    const double* c = s.trigRe;
    const double* sn = s.trigIm;
    const int32_t h = (r + 1) / 2;
    for (int32_t j = 1; j < h; ++j) {
        const V a = loadScratch<V>(zr, j), b = loadScratch<V>(zr, r - j);
        const V ai = loadScratch<V>(zi, j), bi = loadScratch<V>(zi, r - j);
        storeScratch(s.vRe, j, a + b);
        storeScratch(s.vIm, j, ai - bi);
        storeScratch(s.wRe, j, a - b);
        storeScratch(s.wIm, j, ai + bi);
    }
    const V z0r = loadScratch<V>(zr, 0), z0i = loadScratch<V>(zi, 0);
    for (int32_t j = 1; j < h; ++j) {
        V ar = z0r, ai = z0i, br = z0r, bi = z0i; // Z_j and Z_(r-j)
        int32_t k = j;
        for (int32_t l = 1; l < h; ++l) {
            const V ck = c[k], sk = sn[k];
            const V A = ck * loadScratch<V>(s.vRe, l), B = sk * loadScratch<V>(s.vIm, l);
            const V C = ck * loadScratch<V>(s.wIm, l), D = sk * loadScratch<V>(s.wRe, l);
            ar = ar + (A - B);
            ai = ai + (C + D);
            br = br + (A + B);
            bi = bi + (C - D);
            k += j;
            if (k >= r)
                k -= r;
        }
        storeScratch(zr, j, ar);
        storeScratch(zi, j, ai);
        storeScratch(zr, r - j, br);
        storeScratch(zi, r - j, bi);
    }
    V sr = z0r, si = z0i;
    for (int32_t j = 1; j < h; ++j) {
        sr = sr + loadScratch<V>(s.vRe, j);
        si = si + loadScratch<V>(s.wIm, j);
    }
    storeScratch(zr, 0, sr);
    storeScratch(zi, 0, si);
}

// A pass of a generic odd radix r, the first one included (P = 1, no
// twiddles).
template <class V>
void batchOddPass(const FftScratch& s, double* yRe, double* yIm, std::ptrdiff_t spanP, int32_t r, std::ptrdiff_t groups,
                  const double* twRe, const double* twIm)
{
    for (std::ptrdiff_t g = 0; g < groups; ++g)
        for (std::ptrdiff_t d = 0; d < spanP; ++d) {
            const std::ptrdiff_t a = d + g * spanP * r;
            for (int32_t b = 0; b < r; ++b) {
                V zr = loadPoint<V>(yRe, a + b * spanP), zi = loadPoint<V>(yIm, a + b * spanP);
                if (b > 0 && d > 0) {
                    const V wr = twRe[d * (r - 1) + b - 1], wi = twIm[d * (r - 1) + b - 1];
                    const V t = zr * wr - zi * wi;
                    zi = zr * wi + zi * wr;
                    zr = t;
                }
                storeScratch(s.zRe, b, zr);
                storeScratch(s.zIm, b, zi);
            }
            batchOddButterfly<V>(s, r);
            for (int32_t b = 0; b < r; ++b) {
                storePoint(yRe, a + b * spanP, loadScratch<V>(s.zRe, b));
                storePoint(yIm, a + b * spanP, loadScratch<V>(s.zIm, b));
            }
        }
}

// Every pass of a batch: x to y, V::count lanes a point; the pass twiddles
// from s.twiddleRe/s.twiddleIm as fillBatchTwiddles lays them out.
template <class V, class Input>
void runBatchPasses(const FftPlan& plan, const FftScratch& s, const Input& x, double* yRe, double* yIm)
{
    int32_t first = 1;
    switch (plan.factors[1]) {
    case 2: batchFirstPass<V, 2, butterfly2<V>>(plan, x, yRe, yIm); break;
    case 3: batchFirstPass<V, 3, butterfly3<V>>(plan, x, yRe, yIm); break;
    case 4: batchFirstPass<V, 4, butterfly4<V>>(plan, x, yRe, yIm); break;
    case 5: batchFirstPass<V, 5, butterfly5<V>>(plan, x, yRe, yIm); break;
    case 8: batchFirstPass<V, 8, butterfly8<V>>(plan, x, yRe, yIm); break;
    case 10: batchFirstPass<V, 10, butterfly10<V>>(plan, x, yRe, yIm); break;
    default:
        batchPermute<V>(plan, x, yRe, yIm);
        first = 0;
        break;
    }
    const double* twRe = s.twiddleRe;
    const double* twIm = s.twiddleIm;
    for (int32_t i = 1 + first; i <= plan.factorCount; ++i) {
        const int32_t r = plan.factors[i];
        const std::ptrdiff_t spanP = plan.spans[i];
        const std::ptrdiff_t groups = plan.remaining[i];
        switch (r) {
        case 2: batchPass<V, 2, butterfly2<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        case 3: batchPass<V, 3, butterfly3<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        case 4: batchPass<V, 4, butterfly4<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        case 5: batchPass<V, 5, butterfly5<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        case 8: batchPass<V, 8, butterfly8<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        case 10: batchPass<V, 10, butterfly10<V>>(yRe, yIm, spanP, groups, twRe, twIm); break;
        default:
            fillRootTable(s, r, plan.root[i]);
            batchOddPass<V>(s, yRe, yIm, spanP, r, groups, twRe, twIm);
            break;
        }
        if (spanP > 1) {
            twRe += spanP * (r - 1);
            twIm += spanP * (r - 1);
        }
    }
}

// A batch of real segments: x_l[j] = segment_l[j] window[j] put in place
// in `in`, V::count points at a time turned from segments into lanes, then
// every pass; y gets the bins.
template <class V>
void realBatch(const FftPlan& plan, const FftScratch& s, const double* const* segments, const double* window,
               double* in, double* yRe, double* yIm)
{
    constexpr int lanes = V::count;
    const std::ptrdiff_t n = plan.length, whole = n - n % lanes;
    for (std::ptrdiff_t j = 0; j < whole; j += lanes) {
        V block[lanes];
        const V w = V::load(window + j);
        for (int l = 0; l < lanes; ++l)
            block[l] = V::load(segments[l] + j) * w;
        V::transpose(block);
        for (int q = 0; q < lanes; ++q)
            storePoint(in, j + q, block[q]);
    }
    for (std::ptrdiff_t j = whole; j < n; ++j)
        for (int l = 0; l < lanes; ++l)
            in[fftBatchPoint(j) * lanes + l] = segments[l][j] * window[j];
    runBatchPasses<V>(plan, s, RealPoints<V>{in}, yRe, yIm);
}

// The bins of a batch added to sums, each bin taking the first count
// segments in their order, V::count bins at a time turned from lanes into
// bins: sum[k] += |Y_l[k]|^2 for l = 0 .. count - 1.
template <class V>
void addPowers(const double* yRe, const double* yIm, std::ptrdiff_t n, int count, double* sum)
{
    constexpr int lanes = V::count;
    const std::ptrdiff_t whole = n - n % lanes;
    for (std::ptrdiff_t k = 0; k < whole; k += lanes) {
        V re[lanes], im[lanes];
        for (int q = 0; q < lanes; ++q) {
            re[q] = loadPoint<V>(yRe, k + q);
            im[q] = loadPoint<V>(yIm, k + q);
        }
        V::transpose(re);
        V::transpose(im);
        V s = V::load(sum + k);
        for (int l = 0; l < count; ++l)
            s = s + (re[l] * re[l] + im[l] * im[l]);
        s.store(sum + k);
    }
    for (std::ptrdiff_t k = whole; k < n; ++k) {
        const double* re = yRe + fftBatchPoint(k) * lanes;
        const double* im = yIm + fftBatchPoint(k) * lanes;
        double s = sum[k];
        for (int l = 0; l < count; ++l)
            s = s + (re[l] * re[l] + im[l] * im[l]);
        sum[k] = s;
    }
}

// The same for two signals, X = a + ib and Z = c + ie: cross += X conj(Z) =
// (ac + be) + i (bc - ae), powerX += a^2 + b^2 and powerZ += c^2 + e^2,
// each where given.
template <class V>
void addCross(const double* xRe, const double* xIm, const double* zRe, const double* zIm, std::ptrdiff_t n, int count,
              double* crossRe, double* crossIm, double* powerX, double* powerZ)
{
    constexpr int lanes = V::count;
    const std::ptrdiff_t whole = n - n % lanes;
    for (std::ptrdiff_t k = 0; k < whole; k += lanes) {
        V a[lanes], b[lanes], c[lanes], e[lanes];
        for (int q = 0; q < lanes; ++q) {
            a[q] = loadPoint<V>(xRe, k + q);
            b[q] = loadPoint<V>(xIm, k + q);
            c[q] = loadPoint<V>(zRe, k + q);
            e[q] = loadPoint<V>(zIm, k + q);
        }
        V::transpose(a);
        V::transpose(b);
        V::transpose(c);
        V::transpose(e);
        V re = V::load(crossRe + k), im = V::load(crossIm + k);
        for (int l = 0; l < count; ++l) {
            re = re + (a[l] * c[l] + b[l] * e[l]);
            im = im + (b[l] * c[l] - a[l] * e[l]);
        }
        re.store(crossRe + k);
        im.store(crossIm + k);
        if (powerX != nullptr) {
            V p = V::load(powerX + k);
            for (int l = 0; l < count; ++l)
                p = p + (a[l] * a[l] + b[l] * b[l]);
            p.store(powerX + k);
        }
        if (powerZ != nullptr) {
            V p = V::load(powerZ + k);
            for (int l = 0; l < count; ++l)
                p = p + (c[l] * c[l] + e[l] * e[l]);
            p.store(powerZ + k);
        }
    }
    for (std::ptrdiff_t k = whole; k < n; ++k)
        for (int l = 0; l < count; ++l) {
            const std::ptrdiff_t at = fftBatchPoint(k) * lanes + l;
            const double ar = xRe[at], bi = xIm[at], cr = zRe[at], ei = zIm[at];
            crossRe[k] = crossRe[k] + (ar * cr + bi * ei);
            crossIm[k] = crossIm[k] + (bi * cr - ar * ei);
            if (powerX != nullptr)
                powerX[k] = powerX[k] + (ar * ar + bi * bi);
            if (powerZ != nullptr)
                powerZ[k] = powerZ[k] + (cr * cr + ei * ei);
        }
}

} // namespace
