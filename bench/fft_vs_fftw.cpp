// mixedRadixFft against FFTW3 on the same inputs, plans made beforehand:
// time per transform (best of interleaved rounds), the ratio to FFTW's
// FFTW_ESTIMATE and FFTW_MEASURE plans, and the relative rms error of both
// against a long-double direct DFT up to n = 4096.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <fftw3.h>

#include "spectral/mixed_radix_fft.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string factorText(int32_t n)
{
    FftPlan plan;
    planFft(plan, n);
    std::string text;
    // The factors are read from index 1, so the last one is at factorCount itself.
    for (int32_t i = 1; i <= plan.factorCount; ++i) {
        if (i > 1)
            text += ',';
        text += std::to_string(plan.factors[i]);
    }
    return text;
}

// Seconds per call of f, best of the timed batches it is given.
template <class F>
double secondsPerCall(F&& f, int calls)
{
    // One batch yields one mean; main takes the minimum over the batches. calls is the divisor, so
    // it must be at least 1.
    const auto start = Clock::now();
    for (int k = 0; k < calls; ++k)
        f();
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

double relativeRms(const std::vector<std::complex<long double>>& reference, const double* re, const double* im,
                   int stride)
{
    // std::norm is the squared magnitude, so the result is sqrt(sum |y - ref|^2 / sum |ref|^2).
    // stride counts doubles: with 2, element 3 of FFTW's interleaved output is re[6] and im[6], im
    // starting one double later.
    long double error = 0, norm = 0;
    for (std::size_t k = 0; k < reference.size(); ++k) {
        const std::complex<long double> y(re[k * stride], im[k * stride]);
        error += std::norm(y - reference[k]);
        norm += std::norm(reference[k]);
    }
    return static_cast<double>(std::sqrt(error / norm));
}

} // namespace

int main()
{
    const int32_t lengths[] = {64, 256, 1000, 1024, 3072, 4096, 10000, 65536, 1 << 20};
    std::printf("%8s %-16s %11s %11s %11s %8s %8s %10s %10s\n", "n", "factors", "ours ns", "estimate ns",
                "measure ns", "/est", "/meas", "rms ours", "rms fftw");
    for (int32_t n : lengths) {
        std::mt19937_64 random(n);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        std::vector<double> xRe(n), xIm(n), yRe(n), yIm(n);
        for (int32_t j = 0; j < n; ++j) {
            xRe[j] = uniform(random);
            xIm[j] = uniform(random);
        }
        auto* in = fftw_alloc_complex(n);
        auto* out = fftw_alloc_complex(n);
        // Both plans are bound to the same in and out, so executing one overwrites the other's
        // result.
        fftw_plan estimate = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
        fftw_plan measure = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
        for (int32_t j = 0; j < n; ++j) { // after planning: MEASURE overwrites its arrays
            in[j][0] = xRe[j];
            in[j][1] = xIm[j];
        }

        auto ours = [&] { mixedRadixFft(xRe.data(), xIm.data(), yRe.data(), yIm.data(), n); };
        auto withEstimate = [&] { fftw_execute(estimate); };
        auto withMeasure = [&] { fftw_execute(measure); };
        // About 20 ms per batch; seven interleaved rounds, best of each.
        const double once = std::max(secondsPerCall(ours, 1), 1e-9);
        // A first call of 1 us gives about 20000 calls per batch; one of 50 ms gives 0, raised to
        // 1. FFTW's batches use the same count, whatever their own speed.
        const int calls = std::max(1, static_cast<int>(0.02 / once));
        double best[3] = {1e30, 1e30, 1e30};
        // Taking turns within a round spreads a slow spell of the machine over all three instead
        // of charging it to one.
        for (int round = 0; round < 7; ++round) {
            best[0] = std::min(best[0], secondsPerCall(ours, calls));
            best[1] = std::min(best[1], secondsPerCall(withEstimate, calls));
            best[2] = std::min(best[2], secondsPerCall(withMeasure, calls));
        }

        std::string rmsOurs = "-", rmsFftw = "-";
        if (n <= 4096) {
            const long double pi = 3.141592653589793238462643383279502884L;
            std::vector<std::complex<long double>> roots(n), reference(n);
            for (int32_t j = 0; j < n; ++j)
                roots[j] = std::polar(1.0L, -2 * pi * j / n);
            // The roots repeat after n steps, so the exponent is reduced modulo n: n = 64, j = 10,
            // k = 13 gives 130 % 64 = 2. The work grows as n squared, about 16.8 million terms at
            // 4096.
            for (int64_t k = 0; k < n; ++k) {
                std::complex<long double> sum = 0;
                for (int64_t j = 0; j < n; ++j)
                    sum += std::complex<long double>(xRe[j], xIm[j]) * roots[(j * k) % n];
                reference[k] = sum;
            }
            ours();
            // The last timed round left the FFTW_MEASURE result in out; running the estimate plan
            // again makes the fftw error that plan's.
            fftw_execute(estimate);
            char text[32];
            std::snprintf(text, sizeof text, "%.2e", relativeRms(reference, yRe.data(), yIm.data(), 1));
            rmsOurs = text;
            std::snprintf(text, sizeof text, "%.2e", relativeRms(reference, &out[0][0], &out[0][1], 2));
            rmsFftw = text;
        }
        // Ratios above 1 mean mixedRadixFft is slower: 1200 ns against 1000 ns prints 1.20.
        std::printf("%8d %-16s %11.0f %11.0f %11.0f %8.2f %8.2f %10s %10s\n", n, factorText(n).c_str(),
                    best[0] * 1e9, best[1] * 1e9, best[2] * 1e9, best[0] / best[1], best[0] / best[2],
                    rmsOurs.c_str(), rmsFftw.c_str());
        // Shows each finished row at once, even through a pipe, while the longer lengths still
        // run.
        std::fflush(stdout);
        fftw_destroy_plan(estimate);
        fftw_destroy_plan(measure);
        fftw_free(in);
        fftw_free(out);
    }
    return 0;
}
