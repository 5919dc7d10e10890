// The elementary functions against glibc's, per call, on random arguments
// in the ranges the library and the sheets use them: 4096 arguments a
// batch, calls independent of each other. Prints a table of both times and
// their ratio (target: within 2x).
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/best_of_repetitions.h"
#include "elementary/elementary.h"

namespace {

constexpr int batch = 4096;

// The name is the key that ties a row together: main registers the pair as "ours/" and "glibc/"
// plus the name and later looks up their times by the same strings, so it must be unique. With
// logarithmic set, lo and hi are decimal exponents.
struct Unary {
    const char* name;
    double (*ours)(double);
    double (*glibc)(double);
    double lo, hi;
    bool logarithmic; // arguments spread over magnitudes rather than values
};

struct Binary {
    const char* name;
    double (*ours)(double, double);
    double (*glibc)(double, double);
    double lo, hi;
};

// The baseline of the exp10 row is therefore pow with base 10, and its ratio is to be read against
// that.
double glibcExp10(double x) { return std::pow(10.0, x); }

// The log rows need positive arguments: exponents from -10 to 10 give 1e-10 to 1e10. The tan range
// stops at 1.5, just short of the pole at pi/2 (about 1.571).
const Unary unary[] = {
    {"exp", elementary::exp, ::exp, -20, 20, false},
    {"exp10", elementary::exp10, glibcExp10, -20, 20, false},
    {"log", elementary::log, ::log, -10, 10, true},
    {"log10", elementary::log10, ::log10, -10, 10, true},
    {"sin", elementary::sin, ::sin, -10, 10, false},
    {"cos", elementary::cos, ::cos, -10, 10, false},
    // Phases of long signals in the sheets, 10^3 to 10^9 radians.
    {"sin_big", elementary::sin, ::sin, 3, 9, true},
    {"cos_big", elementary::cos, ::cos, 3, 9, true},
    {"tan", elementary::tan, ::tan, 0, 1.5, false},
    {"atan", elementary::atan, ::atan, -10, 10, false},
    {"sinh", elementary::sinh, ::sinh, 0, 5, false},
    {"cosh", elementary::cosh, ::cosh, 0, 5, false},
};
const Binary binary[] = {
    {"atan2", elementary::atan2, ::atan2, -10, 10},
    {"hypot", elementary::hypot, ::hypot, -10, 10},
};

std::vector<double> arguments(double lo, double hi, bool logarithmic, unsigned seed)
{
    // The fixed seed gives the same arguments on every run, so times from separate runs compare
    // like with like.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> xs(batch);
    for (double& x : xs)
        x = logarithmic ? std::pow(10.0, u(rng)) : u(rng);
    return xs;
}

void runUnary(benchmark::State& state, double (*f)(double), const std::vector<double>* xs)
{
    // One iteration is a whole batch, so the measured time covers 4096 calls. DoNotOptimize keeps
    // each result alive, or the compiler could drop the calls.
    for (auto _ : state)
        for (double x : *xs)
            benchmark::DoNotOptimize(f(x));
    state.SetItemsProcessed(state.iterations() * batch);
}

void runBinary(benchmark::State& state, double (*f)(double, double), const std::vector<double>* ys,
               const std::vector<double>* xs)
{
    // ys supplies the first argument, the order atan2(y, x) expects.
    for (auto _ : state)
        for (int i = 0; i < batch; ++i)
            benchmark::DoNotOptimize(f((*ys)[i], (*xs)[i]));
    state.SetItemsProcessed(state.iterations() * batch);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::vector<double>> data;
    // The benchmarks keep pointers to the vectors in data, so it must not reallocate while they
    // are registered. Two slots per function is enough: 28 are reserved and 16 filled.
    data.reserve(2 * (std::size(unary) + std::size(binary)));
    for (const Unary& f : unary) {
        data.push_back(arguments(f.lo, f.hi, f.logarithmic, 1));
        benchmark::RegisterBenchmark((std::string("ours/") + f.name).c_str(), runUnary, f.ours, &data.back());
        benchmark::RegisterBenchmark((std::string("glibc/") + f.name).c_str(), runUnary, f.glibc, &data.back());
    }
    for (const Binary& f : binary) {
        data.push_back(arguments(f.lo, f.hi, false, 2));
        data.push_back(arguments(f.lo, f.hi, false, 3));
        const std::vector<double>* ys = &data[data.size() - 2];
        const std::vector<double>* xs = &data.back();
        benchmark::RegisterBenchmark((std::string("ours/") + f.name).c_str(), runBinary, f.ours, ys, xs);
        benchmark::RegisterBenchmark((std::string("glibc/") + f.name).c_str(), runBinary, f.glibc, ys, xs);
    }
    BestOfRepetitions reporter;
    if (!runBenchmarks(argc, argv, 5, 0.05, reporter))
        return 1;
    std::printf("\nfastest of the repetitions, ns per call\n%-8s %8s %8s %8s\n", "function", "ours", "glibc", "ratio");
    auto row = [&](const char* name) {
        // The time is per batch, hence the division: 40.96 us per iteration is 10 ns per call.
        const double ours = reporter.seconds(std::string("ours/") + name) / batch * 1e9;
        const double glibc = reporter.seconds(std::string("glibc/") + name) / batch * 1e9;
        std::printf("%-8s %8.2f %8.2f %8.2f\n", name, ours, glibc, ours / glibc);
    };
    for (const Unary& f : unary)
        row(f.name);
    for (const Binary& f : binary)
        row(f.name);
    return 0;
}
