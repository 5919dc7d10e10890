// mixedRadixFft against FFTW3 on the same inputs, plans made beforehand:
// time per transform, the ratio to FFTW's FFTW_ESTIMATE and FFTW_MEASURE
// plans, and the relative rms error of both against a long-double direct DFT
// up to n = 4096 (the counter rms_error).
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

// Registration and summary both walk this list, and the summary finds its runs by names built from
// it.
const int32_t lengths[] = {64, 256, 1000, 1024, 3072, 4096, 10000, 65536, 1 << 20};
constexpr int32_t longestReference = 4096;

std::string factorText(int32_t n)
{
    FftPlan plan;
    planFft(plan, n);
    std::string text;
    // Entries 1 to factorCount are read; index 0 is left out.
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
    // The benchmark functions are entered many times, so a length's signal is made once and kept.
    // Adding a length to a std::map leaves references to the others valid, so callers can hold on
    // to the result.
    static std::map<int32_t, Signal> made;
    auto [at, fresh] = made.try_emplace(n);
    if (fresh) {
        // Seed and drawing order are those of bench/fft_vs_fftw.cpp, so both programs transform
        // the same numbers.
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
    // Kept per length because three benchmarks and their repetitions ask for it, and the sums take
    // n squared terms. countError asks after the timed loop, so this work is not in the measured
    // time.
    static std::map<int32_t, std::vector<std::complex<long double>>> made;
    auto [at, fresh] = made.try_emplace(n);
    if (fresh) {
        const Signal& x = inputOf(n);
        const long double pi = 3.141592653589793238462643383279502884L;
        // The negative angle is the forward transform's sign, matching FFTW_FORWARD. The table is
        // indexed modulo n below: for n = 256, j = 20, k = 13 the product 260 picks roots[4].
        std::vector<std::complex<long double>> roots(n);
        for (int32_t j = 0; j < n; ++j)
            roots[j] = std::polar(1.0L, -2 * pi * j / n);
        at->second.resize(n);
        for (int64_t k = 0; k < n; ++k) {
            std::complex<long double> sum = 0;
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
    // No counter is set then, and counterText shows "-" for the run.
    if (n > longestReference)
        return;
    const auto& reference = referenceOf(n);
    long double error = 0, norm = 0;
    for (int32_t k = 0; k < n; ++k) {
        const std::complex<long double> y(re[k * stride], im[k * stride]);
        error += std::norm(y - reference[k]);
        norm += std::norm(reference[k]);
    }
    state.counters["rms_error"] = static_cast<double>(std::sqrt(error / norm));
}

void ours(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    // Fetched before the loop, so that making the signal is not timed.
    const Signal& x = inputOf(n);
    std::vector<double> yRe(n), yIm(n);
    for (auto _ : state) {
        mixedRadixFft(x.re.data(), x.im.data(), yRe.data(), yIm.data(), n);
        // The compiler must treat memory as used here, so it cannot put off the transform's writes
        // past the iteration.
        benchmark::ClobberMemory();
    }
    state.SetLabel(factorText(n));
    // Checks what the last iteration left in yRe and yIm.
    countError(state, n, yRe.data(), yIm.data(), 1);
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
        // An out-of-place complex transform leaves in as it was, so every iteration works on the
        // same input.
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    countError(state, n, &out[0][0], &out[0][1], 2);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

// run must not be null; main skips such rows before calling this.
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
        // Arg(n) reaches the function as state.range(0) and ends the run's name, as in
        // "FFTW_ESTIMATE/64", the form the summary looks up.
        benchmark::RegisterBenchmark("mixedRadixFft", ours)->Arg(n);
        benchmark::RegisterBenchmark("FFTW_ESTIMATE", fftw, FFTW_ESTIMATE)->Arg(n);
        benchmark::RegisterBenchmark("FFTW_MEASURE", fftw, FFTW_MEASURE)->Arg(n);
    }
    BestOfRepetitions reporter;
    if (!runBenchmarks(argc, argv, 5, 0.05, reporter))
        return 1;

    std::printf("\nfastest of the repetitions\n%8s %-16s %11s %11s %11s %8s %8s %10s %10s\n", "n", "factors",
                "ours ns", "estimate ns", "measure ns", "/est", "/meas", "rms ours", "rms fftw");
    for (int32_t n : lengths) {
        const char* contenders[3] = {"mixedRadixFft", "FFTW_ESTIMATE", "FFTW_MEASURE"};
        const BestOfRepetitions::Run* runs[3];
        double t[3];
        for (int k = 0; k < 3; ++k) {
            std::string name = contenders[k];
            name += '/';
            name += std::to_string(n);
            runs[k] = reporter.best(name);
            t[k] = reporter.seconds(name);
        }
        // An option such as --benchmark_filter can leave a contender out, or all its repetitions
        // can fail. seconds then gives 0, which the ratios would divide by, so the whole length is
        // skipped.
        if (runs[0] == nullptr || runs[1] == nullptr || runs[2] == nullptr)
            continue;
        // The fftw error column is the FFTW_ESTIMATE run's; the one for FFTW_MEASURE is not in
        // this table.
        std::printf("%8d %-16s %11.0f %11.0f %11.0f %8.2f %8.2f %10s %10s\n", n, factorText(n).c_str(),
                    t[0] * 1e9, t[1] * 1e9, t[2] * 1e9, t[0] / t[1], t[0] / t[2], counterText(runs[0]).c_str(),
                    counterText(runs[1]).c_str());
    }
    return 0;
}
