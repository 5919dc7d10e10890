// mixedRadixFft against FFTW3 on the same inputs, plans made beforehand:
// time per transform of single transforms and, up to the longest batched
// length, of real segments in batches (the estimators' way: window, then
// the transform, the lanes of the form in use side by side), the ratios to
// FFTW's FFTW_ESTIMATE and FFTW_MEASURE plans, and the relative rms error
// of single transforms and FFTW against a long-double direct DFT up to
// n = 4096 (the counter rms_error).
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "bench/best_of_repetitions.h"
#include "spectral/mixed_radix_fft.h"

namespace {

const int32_t lengths[] = {8, 16, 32, 64, 128, 256, 512, 1000, 1024, 2048, 3072, 4096, 10000, 65536, 1 << 20};
// The direct DFT takes n * n steps: about 17 million at 4096, but 100 million at 10000.
constexpr int32_t longestReference = 4096;

std::string factorText(int32_t n)
{
    // This plans afresh, apart from the plan being timed, and the factors are read from index 1 to
    // factorCount inclusive.
    FftPlan plan;
    planFft(plan, n);
    std::string text;
    for (int32_t i = 1; i <= plan.factorCount; ++i) {
        if (i > 1)
            text += ',';
        text += std::to_string(plan.factors[i]);
    }
    return text;
}

struct Signal {
    std::vector<double> re, im;
};

// Uniform in [-1, 1], the same for every contender of a length.
const Signal& inputOf(int32_t n)
{
    // Filled once per length and kept for the whole run. Map nodes do not move when others are
    // added, so the returned references stay valid.
    static std::map<int32_t, Signal> made;
    auto [at, fresh] = made.try_emplace(n);
    if (fresh) {
        std::mt19937_64 random(n);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        at->second.re.resize(n);
        at->second.im.resize(n);
        for (int32_t j = 0; j < n; ++j) {
            at->second.re[j] = uniform(random);
            at->second.im[j] = uniform(random);
        }
    }
    return at->second;
}

// The DFT of the input straight from the definition, in long double.
const std::vector<std::complex<long double>>& referenceOf(int32_t n)
{
    // The single transforms and both FFTW variants ask for the same lengths, again in each
    // repetition, so the slow sum is kept after its first use.
    static std::map<int32_t, std::vector<std::complex<long double>>> made;
    auto [at, fresh] = made.try_emplace(n);
    if (fresh) {
        const Signal& x = inputOf(n);
        const long double pi = 3.141592653589793238462643383279502884L;
        std::vector<std::complex<long double>> roots(n);
        // The minus sign is that of the forward transform, matching FFTW_FORWARD.
        for (int32_t j = 0; j < n; ++j)
            roots[j] = std::polar(1.0L, -2 * pi * j / n);
        at->second.resize(n);
        for (int64_t k = 0; k < n; ++k) {
            std::complex<long double> sum = 0;
            // The roots repeat every n steps, so j * k is reduced in exact integers before the
            // lookup: for n = 8, j = 3, k = 5 the product 15 picks root 7. No rounding enters
            // through a large angle.
            for (int64_t j = 0; j < n; ++j)
                sum += std::complex<long double>(x.re[j], x.im[j]) * roots[(j * k) % n];
            at->second[k] = sum;
        }
    }
    return at->second;
}

// Relative rms error of y (stride doubles between elements) against the
// long-double DFT; lengths past longestReference are not checked.
void countError(benchmark::State& state, int32_t n, const double* re, const double* im, int stride)
{
    if (n > longestReference)
        return;
    const auto& reference = referenceOf(n);
    long double error = 0, norm = 0;
    for (int32_t k = 0; k < n; ++k) {
        // With stride 1, re and im are separate arrays; with stride 2 they point at the first real
        // and first imaginary part of interleaved complex values.
        const std::complex<long double> y(re[k * stride], im[k * stride]);
        error += std::norm(y - reference[k]);
        norm += std::norm(reference[k]);
    }
    // Both sums hold squared magnitudes over the same n bins, so the count cancels and the root is
    // the ratio of the two rms values.
    state.counters["rms_error"] = static_cast<double>(std::sqrt(error / norm));
}

void single(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const Signal& x = inputOf(n);
    std::vector<double> yRe(n), yIm(n);
    FftWork work;
    if (takeFftWork(work, n, false) != Success) {
        state.SkipWithError("no working storage");
        return;
    }
    for (auto _ : state) {
        runFft(work, x.re.data(), x.im.data(), yRe.data(), yIm.data());
        benchmark::ClobberMemory();
    }
    // The label and the error are worked out after the timed loop, from the output of its last
    // transform.
    state.SetLabel(factorText(n));
    countError(state, n, yRe.data(), yIm.data(), 1);
}

// Seconds per iteration of a batch; the summary divides by its lanes.
void batched(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    FftWork work;
    // With fewer than two lanes nothing runs side by side. Returning here leaves the lanes counter
    // unset, and the summary then shows "-" in the batched columns.
    if (takeFftWork(work, n, true) != Success || work.lanes < 2) {
        state.SkipWithError("no batches here");
        return;
    }
    const int32_t lanes = work.lanes;
    // Each lane's segment starts one sample after the previous one, so the input must be longer
    // than n: with n = 64 and 4 lanes the last segment covers samples 3 to 66 of 68.
    const Signal& x = inputOf(n + lanes);
    std::vector<double> window(n), in(fftBatchPoints(n) * lanes), yRe(in.size()), yIm(in.size());
    // The periodic Hann window: 0 at j = 0, 1 at j = n / 2, and the second zero, at j = n, is left
    // out.
    for (int32_t j = 0; j < n; ++j)
        window[j] = 0.5 - 0.5 * std::cos(2 * M_PI * j / n);
    // Sized for the largest lane count; only the first lanes entries are set.
    const double* segments[fftMostLanes];
    for (int32_t l = 0; l < lanes; ++l)
        segments[l] = x.re.data() + l;
    for (auto _ : state) {
        runRealFftBatch(work, segments, window.data(), in.data(), yRe.data(), yIm.data());
        benchmark::ClobberMemory();
    }
    // Carries the lane count to main, which needs it to turn the time of a batch into the time of
    // one transform.
    state.counters["lanes"] = lanes;
}

void fftw(benchmark::State& state, unsigned flags)
{
    const auto n = static_cast<int32_t>(state.range(0));
    fftw_complex* in = fftw_alloc_complex(n);
    fftw_complex* out = fftw_alloc_complex(n);
    // Planning again is quick: FFTW keeps what it measured as wisdom.
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, flags);
    const Signal& x = inputOf(n);
    for (int32_t j = 0; j < n; ++j) { // after planning: FFTW_MEASURE overwrites its arrays
        in[j][0] = x.re[j];
        in[j][1] = x.im[j];
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    // FFTW stores each bin as a real, imaginary pair, hence the two start addresses and the stride
    // of 2.
    countError(state, n, &out[0][0], &out[0][1], 2);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

// run must not be null; main skips a length before it gets here. The counter is absent for lengths
// past longestReference, which print as "-".
std::string counterText(const BestOfRepetitions::Run* run)
{
    const auto found = run->counters.find("rms_error");
    if (found == run->counters.end())
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2e", found->second.value);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    for (int32_t n : lengths) {
        benchmark::RegisterBenchmark("mixedRadixFft", single)->Arg(n);
        // Longer lengths have no batched entry, so best() gives null for them and the summary must
        // cope.
        if (n <= fftLongestBatched)
            benchmark::RegisterBenchmark("batched", batched)->Arg(n);
        benchmark::RegisterBenchmark("FFTW_ESTIMATE", fftw, FFTW_ESTIMATE)->Arg(n);
        benchmark::RegisterBenchmark("FFTW_MEASURE", fftw, FFTW_MEASURE)->Arg(n);
    }
    BestOfRepetitions reporter;
    if (!runBenchmarks(argc, argv, 5, 0.05, reporter))
        return 1;

    std::printf("\nfastest of the repetitions, time per transform\n%8s %-16s %11s %11s %11s %11s %8s %8s %8s %10s "
                "%10s\n",
                "n", "factors", "single ns", "batched ns", "estimate ns", "measure ns", "single/e", "batch/e",
                "single/m", "rms ours", "rms fftw");
    for (int32_t n : lengths) {
        const std::string arg = "/" + std::to_string(n);
        const BestOfRepetitions::Run* one = reporter.best("mixedRadixFft" + arg);
        const BestOfRepetitions::Run* batch = reporter.best("batched" + arg);
        const BestOfRepetitions::Run* estimate = reporter.best("FFTW_ESTIMATE" + arg);
        const BestOfRepetitions::Run* measure = reporter.best("FFTW_MEASURE" + arg);
        // A command line filter can leave some benchmarks out. A row needs these three times; the
        // batched one is optional.
        if (one == nullptr || estimate == nullptr || measure == nullptr)
            continue;
        const double tOne = reporter.seconds("mixedRadixFft" + arg), tEstimate = reporter.seconds("FFTW_ESTIMATE" + arg),
                     tMeasure = reporter.seconds("FFTW_MEASURE" + arg);
        // Stays 0 when there is no usable batched run, which the formatting below takes as the
        // sign to print "-".
        double tBatch = 0;
        if (batch != nullptr) {
            const auto lanes = batch->counters.find("lanes");
            // A batch of 4 lanes taking 800 ns counts as 200 ns per transform.
            if (lanes != batch->counters.end() && lanes->second.value > 0)
                tBatch = reporter.seconds("batched" + arg) / lanes->second.value;
        }
        char batchText[16] = "-", batchRatio[16] = "-";
        if (tBatch > 0) {
            std::snprintf(batchText, sizeof batchText, "%.0f", tBatch * 1e9);
            // This sets a windowed transform of real input against FFTW's complex transform of the
            // same length, which has no windowing in its timed loop.
            std::snprintf(batchRatio, sizeof batchRatio, "%.2f", tBatch / tEstimate);
        }
        std::printf("%8d %-16s %11.0f %11s %11.0f %11.0f %8.2f %8s %8.2f %10s %10s\n", n, factorText(n).c_str(),
                    tOne * 1e9, batchText, tEstimate * 1e9, tMeasure * 1e9, tOne / tEstimate, batchRatio,
                    tOne / tMeasure, counterText(one).c_str(), counterText(estimate).c_str());
    }
    // Meant to be read against the batch/e column; the exit code does not depend on whether it is
    // met.
    std::printf("target: batched transforms within 1.3x of FFTW_ESTIMATE from 64 to 4096\n");
    return 0;
}
