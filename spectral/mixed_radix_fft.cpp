/*
 * Prepares the plan and working arrays for one transform length and hands each transform to the
 * kernels in use. takeFftWork must succeed before a run: it factors the length, sets the lane
 * count, reserves the arrays and, with more than one lane, fills the twiddle table once. The run
 * functions then pass the plan, raw pointers into those arrays and the caller's data to a kernel.
 * mixedRadixFft goes through the whole sequence for a single transform.
 */
#include "spectral/mixed_radix_fft.h"

#include <algorithm>
#include <cstdio>

#include "host/workspace.h"

namespace {

// Every pass twiddle of a batched length, pass after pass from pass 2:
// entries b = 1 .. r - 1 of offset d at [d (r - 1) + b - 1], made by the
// recurrences of the transform alone (entry 1 = t, entry b = t entry
// (b - 1), t advanced by the pass's step once per offset).
void fillBatchTwiddles(const FftPlan& plan, double* twRe, double* twIm)
{
    // The passes together store the sum of P_i (f_i - 1) = n - f_1 values, below 4096 for a
    // batched length, so they fit fftTwiddleCapacity. For n = 16 the factors are 4 and 4: pass 2
    // alone is stored, 4 offsets of 3 entries, 12 values.
    for (int32_t i = 2; i <= plan.factorCount; ++i) {
        const int32_t r = plan.factors[i];
        const int64_t spanP = plan.spans[i];
        const UnitRoot step = plan.step[i];
        double tRe = 1.0, tIm = 0.0;
        for (int64_t d = 0; d < spanP; ++d) {
            double* wr = twRe + d * (r - 1);
            double* wi = twIm + d * (r - 1);
            wr[0] = tRe;
            wi[0] = tIm;
            for (int32_t b = 2; b < r; ++b) {
                wr[b - 1] = tRe * wr[b - 2] - tIm * wi[b - 2];
                wi[b - 1] = tRe * wi[b - 2] + tIm * wr[b - 2];
            }
            // The line for tIm still needs the old tRe, so the new real part waits in re.
            const double re = tRe * step.re - tIm * step.im;
            tIm = tRe * step.im + tIm * step.re;
            tRe = re;
        }
        twRe += spanP * (r - 1);
        twIm += spanP * (r - 1);
    }
}

} // namespace

// The pointers stay writable though the work is const, so transforms that overlap in time need a
// work each.
FftScratch FftWork::scratch() const
{
    return {twiddleRe.get(), twiddleIm.get(), trigRe.get(), trigIm.get(), zRe.get(),
            zIm.get(),       vRe.get(),       vIm.get(),    wRe.get(),    wIm.get()};
}

int32_t fftBatchLanes(int32_t n)
{
    const FftKernels& kernels = fftKernels();
    return kernels.realBatch != nullptr && n <= fftLongestBatched ? kernels.lanes : 1;
}

ErrorCode takeFftWork(FftWork& work, int32_t n, bool batches)
{
    if (!planFft(work.plan, n))
        return InsufficientMemory;
    work.kernels = &fftKernels();
    work.lanes = batches ? fftBatchLanes(n) : 1;
    const int64_t largest = work.plan.largestFactor;
    const int64_t twiddles = std::max(largest, fftTwiddleCapacity);
    // The halving comes before the lanes: F = 7 on 4 lanes gives full = 28 and half = 4 * 4 = 16.
    const int64_t full = largest * work.lanes, half = (largest + 1) / 2 * work.lanes;
    // Keeps the order of the requests below, because refused indexes it.
    static const char* const names[] = {"twiddleRe", "twiddleIm", "trigRe", nullptr, "zRe",
                                        "zIm",       "vRe",       "vIm",    "wRe",   "wIm"};
    std::size_t refused = 0;
    if (takeWorkspace({{work.twiddleRe, twiddles},
                       {work.twiddleIm, twiddles},
                       {work.trigRe, largest},
                       {work.trigIm, largest},
                       {work.zRe, full},
                       {work.zIm, full},
                       {work.vRe, half},
                       {work.vIm, half},
                       {work.wRe, half},
                       {work.wIm, half}},
                      &refused) != Success) {
        if (names[refused] != nullptr)
            std::fprintf(stderr, "\nUnable to allocate %s array\n", names[refused]);
        return InsufficientMemory;
    }
    if (work.lanes > 1)
        fillBatchTwiddles(work.plan, work.twiddleRe.get(), work.twiddleIm.get());
    return Success;
}

void runFft(const FftWork& work, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    work.kernels->transform(work.plan, work.scratch(), xRe, xIm, yRe, yIm);
}

void runRealFft(const FftWork& work, const double* x, const double* window, double* yRe, double* yIm)
{
    work.kernels->realTransform(work.plan, work.scratch(), x, window, yRe, yIm);
}

void runRealFftBatch(const FftWork& work, const double* const* segments, const double* window, double* in, double* yRe,
                     double* yIm)
{
    work.kernels->realBatch(work.plan, work.scratch(), segments, window, in, yRe, yIm);
}

bool mixedRadixFft(const double* xRe, const double* xIm, double* yRe, double* yIm, int32_t n)
{
    FftWork work;
    if (takeFftWork(work, n, false) != Success)
        return false;
    runFft(work, xRe, xIm, yRe, yIm);
    return true;
}
