// MakeFilter on 10^7 samples through an order-10 band-pass design (21 input
// and 20 output coefficients), beside the bound the recurrence's fixed order
// of additions sets: each output is one chain of xCount + yCount dependent
// adds, so a sample cannot take less than that many add latencies. Also the
// time of the design alone, and the largest difference of MakeFilter's
// output from the same recurrence run in long double. bench/filter.sh times
// it against scipy as whole processes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/best_of_repetitions.h"
#include "filter/designer/design_filter.h"
#include "filter/make_filter.h"
#include "standin_host/standin_host.h"

namespace {

constexpr int32_t samples = 10'000'000;
constexpr int64_t addChain = 1'000'000;
const char* const designVector[] = {"vorkel", "-Bu", "-Bp", "-o", "10", "-a", "0.1", "0.2", nullptr, nullptr};
const ComplexScalar ft{2, 0}, p{0, 0}, pt{3, 0}, order{10, 0}, f1{0.1, 0}, f2{0.2, 0};

volatile double addend = 1e-9;

// A chain of adds, each waiting for the last.
void addLatency(benchmark::State& state)
{
    for (auto _ : state) {
        const double d = addend;
        double sum = 0.0;
        for (int64_t i = 0; i < addChain; ++i)
            sum = sum + d;
        benchmark::DoNotOptimize(sum);
    }
}

// The design alone, as MakeFilter hands it over.
void design(benchmark::State& state)
{
    DesignerState designer;
    for (auto _ : state)
        benchmark::DoNotOptimize(designFilter(designVector, designer));
}

void makeFilter(benchmark::State& state, const ComplexArray* x)
{
    for (auto _ : state) {
        ComplexArray y{};
        if (MakeFilter(&y, x, &ft, &p, &pt, &order, &f1, &f2) != 0) {
            state.SkipWithError("MakeFilter failed");
            break;
        }
        state.PauseTiming();
        standinReleaseArray(&y);
        state.ResumeTiming();
    }
}

// max |y - reference| / max |reference|, the reference the recurrence of the
// design's coefficients in long double:
//   w[n] = sum over i < yCount of y[i] w[n - (yCount - i)]
//        + sum over i < xCount of x[i] x[n - (xCount - 1 - i)],  output w[n] / gain.
double differenceFromLongDouble(const ComplexArray& x, const DesignResult& d)
{
    ComplexArray y{};
    if (MakeFilter(&y, &x, &ft, &p, &pt, &order, &f1, &f2) != 0)
        return NAN;
    std::vector<long double> w(samples);
    long double largest = 0, peak = 0;
    for (int32_t n = 0; n < samples; ++n) {
        long double sum = 0;
        for (int32_t i = 0; i < d.yCount; ++i)
            if (n - (d.yCount - i) >= 0)
                sum += d.yCoefficients[i] * w[n - (d.yCount - i)];
        for (int32_t i = 0; i < d.xCount; ++i)
            if (n - (d.xCount - 1 - i) >= 0)
                sum += d.xCoefficients[i] * static_cast<long double>(x.realColumns[0][n - (d.xCount - 1 - i)]);
        w[n] = sum;
        const long double reference = sum / d.gain;
        largest = std::max(largest, std::fabs(y.realColumns[0][n] - reference));
        peak = std::max(peak, std::fabs(reference));
    }
    standinReleaseArray(&y);
    return static_cast<double>(largest / peak);
}

} // namespace

int main(int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "sigplug-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::filesystem::path dir = pattern;
    std::filesystem::current_path(dir); // MakeFilter's logs land here

    ComplexArray x{};
    if (standinCreateArray(&x, samples, 1, 0) == 0)
        return 1;
    uint64_t state = 88172645463325252ull;
    for (int32_t n = 0; n < samples; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        x.realColumns[0][n] = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
    }

    benchmark::RegisterBenchmark("addLatency", addLatency);
    benchmark::RegisterBenchmark("design", design)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("MakeFilter", makeFilter, &x)->Unit(benchmark::kMillisecond);
    BestOfRepetitions reporter;
    const bool ran = runBenchmarks(argc, argv, 5, 0.1, reporter);

    DesignerState designer;
    const DesignResult* d = designFilter(designVector, designer);
    const double difference = ran && d != nullptr ? differenceFromLongDouble(x, *d) : NAN;
    standinReleaseArray(&x);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    if (!ran || d == nullptr)
        return 1;

    const double latency = reporter.seconds("addLatency") / addChain;
    const double ours = reporter.seconds("MakeFilter");
    const int32_t chain = d->xCount + d->yCount;
    const double bound = chain * latency * samples;
    auto line = [](const char* what, const char* value) { std::printf("%-44s %s\n", what, value); };
    char text[64], what[64];
    std::printf("\nfastest of the repetitions\n");
    if (reporter.best("design") != nullptr) {
        std::snprintf(text, sizeof text, "%8.1f us", reporter.seconds("design") * 1e6);
        line("design (-Bu -Bp -o 10 -a 0.1 0.2)", text);
    }
    if (latency > 0 && ours > 0) {
        std::snprintf(text, sizeof text, "%8.3f ns", latency * 1e9);
        line("add latency", text);
        std::snprintf(what, sizeof what, "MakeFilter, 10^7 samples, %d + %d terms", d->xCount, d->yCount);
        std::snprintf(text, sizeof text, "%8.3f s  (%.2f ns/sample)", ours, ours / samples * 1e9);
        line(what, text);
        std::snprintf(what, sizeof what, "bound: %d dependent adds per sample", chain);
        std::snprintf(text, sizeof text, "%8.3f s", bound);
        line(what, text);
        std::snprintf(text, sizeof text, "%8.3f    (target <= 1.25)", ours / bound);
        line("MakeFilter / bound", text);
    }
    std::snprintf(text, sizeof text, "%8.2g", difference);
    line("largest difference from long double / peak", text);
    return 0;
}
