// MakeFilter on 10^7 samples through an order-10 band-pass design (21 input
// and 20 output coefficients) against scipy.signal.lfilter on the same
// coefficients and data, beside the bound the recurrence's fixed order of
// additions sets: each output is one chain of xCount + yCount dependent
// adds, so a sample cannot take less than that many add latencies. Also the
// time of the design alone. Best of interleaved rounds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "filter/designer/design_filter.h"
#include "filter/make_filter.h"
#include "standin_host/standin_host.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile double addend = 1e-9;

// Seconds per floating-point add in a chain where each add waits for the last.
double addLatency()
{
    constexpr int64_t chain = 200'000'000;
    double best = INFINITY;
    for (int round = 0; round < 5; ++round) {
        const double d = addend;
        double sum = 0.0;
        const auto start = Clock::now();
        for (int64_t i = 0; i < chain; ++i)
            sum = sum + d;
        const double seconds = secondsSince(start);
        if (sum < 0)
            std::puts("");
        best = std::min(best, seconds / chain);
    }
    return best;
}

void writeDoubles(const std::string& path, const double* values, std::size_t count)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(values, sizeof(double), count, file) != count) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

// One lfilter run in a fresh interpreter; its time, and its largest
// difference from ours.
bool timeLfilter(const std::string& dir, double& seconds, double& difference)
{
    const std::string script =
        "import sys, time, numpy as np\n"
        "from scipy import signal\n"
        "d = sys.argv[1]\n"
        "x = np.fromfile(d + '/x.f64'); b = np.fromfile(d + '/b.f64'); a = np.fromfile(d + '/a.f64')\n"
        "ours = np.fromfile(d + '/y.f64')\n"
        "t = time.perf_counter(); y = signal.lfilter(b, a, x); t = time.perf_counter() - t\n"
        "print(t, np.max(np.abs(y - ours)) / np.max(np.abs(y)))\n";
    std::FILE* file = std::fopen((dir + "/lfilter.py").c_str(), "w");
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const std::string command = std::string(SIGPLUG_PYTHON) + " " + dir + "/lfilter.py " + dir;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    const bool read = std::fscanf(pipe, "%lf %lf", &seconds, &difference) == 2;
    return pclose(pipe) == 0 && read;
}

} // namespace

int main()
{
    constexpr int32_t samples = 10'000'000;
    std::string pattern = (std::filesystem::temp_directory_path() / "sigplug-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const std::string dir = pattern;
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
    const ComplexScalar ft{2, 0}, p{0, 0}, pt{3, 0}, order{10, 0}, f1{0.1, 0}, f2{0.2, 0};

    // The design alone, as MakeFilter hands it over.
    const char* vector[] = {"vorkel", "-Bu", "-Bp", "-o", "10", "-a", "0.1", "0.2", nullptr, nullptr};
    constexpr int designs = 2000;
    const auto designStart = Clock::now();
    for (int k = 0; k < designs; ++k)
        if (designFilter(vector) == nullptr)
            return 1;
    const double designSeconds = secondsSince(designStart) / designs;
    const DesignResult& design = *designFilter(vector);
    std::vector<double> b(design.xCount), a(design.yCount + 1);
    for (int32_t k = 0; k < design.xCount; ++k)
        b[k] = design.xCoefficients[design.xCount - 1 - k] / design.gain;
    a[0] = 1;
    for (int32_t k = 1; k <= design.yCount; ++k)
        a[k] = -design.yCoefficients[design.yCount - k];
    writeDoubles(dir + "/x.f64", x.realColumns[0], samples);
    writeDoubles(dir + "/b.f64", b.data(), b.size());
    writeDoubles(dir + "/a.f64", a.data(), a.size());

    const double latency = addLatency();
    double ours = INFINITY, theirs = INFINITY, difference = 0;
    for (int round = 0; round < 3; ++round) {
        ComplexArray y{};
        const auto start = Clock::now();
        if (MakeFilter(&y, &x, &ft, &p, &pt, &order, &f1, &f2) != 0)
            return 1;
        ours = std::min(ours, secondsSince(start));
        if (round == 0)
            writeDoubles(dir + "/y.f64", y.realColumns[0], samples);
        standinReleaseArray(&y);
        double seconds = 0;
        if (!timeLfilter(dir, seconds, difference)) {
            std::fprintf(stderr, "lfilter run failed\n");
            return 1;
        }
        theirs = std::min(theirs, seconds);
    }
    standinReleaseArray(&x);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);

    const int32_t chain = design.xCount + design.yCount;
    const double bound = chain * latency * samples;
    std::printf("design (-Bu -Bp -o 10 -a 0.1 0.2)      %8.1f us\n", designSeconds * 1e6);
    std::printf("add latency                             %8.3f ns\n", latency * 1e9);
    std::printf("MakeFilter, 10^7 samples, %d + %d terms %8.3f s  (%.2f ns/sample)\n", design.xCount,
                design.yCount, ours, ours / samples * 1e9);
    std::printf("bound: %d dependent adds per sample    %8.3f s\n", chain, bound);
    std::printf("MakeFilter / bound                      %8.3f   (target <= 1.25)\n", ours / bound);
    std::printf("scipy.signal.lfilter                    %8.3f s\n", theirs);
    std::printf("MakeFilter / lfilter                    %8.3f\n", ours / theirs);
    std::printf("largest difference / peak               %8.2g\n", difference);
    return 0;
}
