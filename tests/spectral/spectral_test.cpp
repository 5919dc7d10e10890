#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "spectral/mixed_radix_fft.h"
#include "spectral/window.h"
#include "tests/spectral/fft_paths.h"
#include "tests/spectral/spectrum_calls.h"
#include "tests/support/python_oracle.h"
#include "tests/support/result_bits.h"

namespace {

class SpectraAgainstScipy : public PluginTest {};

struct Case {
    int estimate; // Estimator, or 5 for PowerSpectrum at starts of any spacing
    int rows, n, d, window;
    double rate;
};

// Segments that scipy lays out the same way: rows - n divisible by d - 1.
const Case cases[] = {
    {0, 1000, 100, 10, 1, 1.0},   {0, 512, 64, 15, 0, 1.0},      {0, 300, 96, 18, 6, 1.0},
    {1, 1000, 100, 10, 1, 250.0}, {1, 4096, 256, 31, 2, 48000.0}, {1, 777, 77, 11, 4, 3.0},
    {1, 1200, 120, 1, 5, 1.0},    {1, 2000, 1000, 5, 3, 8.0},     {1, 999, 999, 1, 1, 2.0},
    {2, 1000, 100, 10, 1, 1.0},   {2, 800, 125, 28, 2, 1.0},      {2, 640, 64, 10, 6, 1.0},
    {3, 1000, 100, 10, 1, 1.0},   {3, 729, 81, 9, 4, 1.0},        {3, 2100, 210, 10, 0, 1.0},
    {4, 1000, 100, 10, 1, 1.0},   {4, 1500, 150, 19, 5, 1.0},     {4, 1024, 128, 8, 2, 1.0},
    // starts rounded down, spacing below one row included
    {5, 1000, 100, 7, 1, 1.0},    {5, 101, 90, 4, 2, 1.0},        {5, 60, 50, 25, 0, 1.0},
};

} // namespace

TEST_F(SpectraAgainstScipy, WelchCsdAndCoherenceOnRandomSignals)
{
    std::mt19937_64 random(2024);
    std::normal_distribution<double> gauss;
    std::vector<double> table, xs, zs;
    std::vector<std::vector<double>> oursRe, oursIm;
    for (const Case& c : cases) {
        std::vector<double> x(c.rows), z(c.rows);
        // Z a smoothed, noisy copy of X, so that the two-channel values mean something.
        double state = 0;
        for (int j = 0; j < c.rows; ++j) {
            x[j] = gauss(random);
            state = 0.6 * state + x[j];
            z[j] = state + 0.5 * gauss(random);
        }
        const auto e = static_cast<Estimator>(c.estimate == 5 ? 0 : c.estimate);
        HostArray xa = HostArray::column(x), za = HostArray::column(z), result;
        EXPECT_EQ(callEstimator(e, result, xa, za, c.d, c.n, c.window, c.rate), Success);
        oursRe.push_back(result.real());
        oursIm.push_back(result.isComplex() ? result.imag() : std::vector<double>(c.n, 0.0));
        table.insert(table.end(), {double(c.estimate), double(c.rows), double(c.n), double(c.d),
                                   double(c.window), c.rate});
        xs.insert(xs.end(), x.begin(), x.end());
        zs.insert(zs.end(), z.begin(), z.end());
    }
    const auto expected = runOracle("spectral/spectral_oracle.py", {table, xs, zs});
    ASSERT_EQ(expected.size(), 1u);
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_LE(at + 2 * c.n, expected[0].size());
        const double* re = expected[0].data() + at;
        const double* im = re + c.n;
        at += 2 * c.n;
        double largest = 0;
        for (int k = 0; k < c.n; ++k)
            largest = std::max(largest, std::hypot(re[k], im[k]));
        // Relative to the case's largest bin: the transform's own error is
        // below 1e-13 at these lengths.
        const double tolerance = 1e-12 * largest;
        for (int k = 0; k < c.n; ++k) {
            EXPECT_NEAR(oursRe[i][k], re[k], tolerance) << "case " << i << " bin " << k;
            EXPECT_NEAR(oursIm[i][k], im[k], tolerance) << "case " << i << " bin " << k;
        }
    }
    EXPECT_EQ(at, expected[0].size());
}

// The bits of the transform, of the five estimators and of the windows,
// kept as hashes in spectral_bits.txt beside this file
// (tests/support/result_bits.h): every way the library may run them must
// give these bits. Where the arithmetic is meant to change (other cosines in
// the root tables or the windows), the file is written anew by
//   SIGPLUG_WRITE_BITS=1 build/bin/spectral_tests --gtest_filter='SpectralBits.*'
// and the change is reviewed like any other.
namespace {

// About 430 lengths: every one to 300, then powers of two, primes, and
// composites mixing every radix, rows that alias and long runs of twiddles.
std::vector<int32_t> fftLengths()
{
    std::vector<int32_t> n;
    for (int32_t k = 1; k <= 300; ++k)
        n.push_back(k);
    for (int32_t p = 9; p <= 20; ++p)
        n.push_back(1 << p);
    for (int32_t k : {317, 331, 509, 521, 1009, 2003, 4093, 8191})
        n.push_back(k);
    for (int32_t k : {320, 324, 336, 343, 360, 375, 384, 400, 441, 448, 480, 486, 500, 576, 600, 625, 640, 648,
                      700, 720, 729, 768, 800, 864, 900, 960, 1000, 1080, 1200, 1280, 1296, 1331, 1440, 1500, 1536,
                      1600, 1728, 1920, 2000, 2048 * 3, 2187, 2310, 2400, 2500, 2560, 2880, 3000, 3072, 3125, 3200,
                      3456, 3600, 3840, 4000, 4320, 4800, 4840, 5000, 5120, 6000, 6144, 6561, 7200, 7680, 8000,
                      9000, 9600, 10000, 10240, 11025, 12000, 12288, 13000, 14400, 15625, 16000, 16807, 19200,
                      20000, 20480, 24000, 24576, 30000, 32000, 40960, 48000, 50000, 60000, 61440, 72000, 96000,
                      98304, 100000, 120000, 131072 * 3 / 2, 196608, 200000, 250000, 4 * 7 * 7, 7 * 64,
                      11 * 11 * 8, 13 * 1000, 17 * 17 * 4, 19 * 16, 23 * 10, 29 * 8, 31 * 32, 37 * 27, 41 * 25,
                      43 * 100, 47 * 64, 53 * 81, 59 * 128, 61 * 3 * 5, 67 * 49, 71 * 72, 73 * 1024})
        n.push_back(k);
    return n;
}

// Segment lengths, counts and signal lengths of the estimators: counts that
// fill batches of transforms and counts that leave the last one short.
struct Walk {
    int32_t n, d, rows;
};
const Walk walks[] = {
    {1, 3, 5},        {2, 4, 9},        {7, 5, 30},       {8, 9, 40},       {12, 3, 30},
    {16, 17, 144},    {16, 1, 16},      {24, 2, 40},      {64, 7, 256},     {64, 8, 300},
    {77, 6, 300},     {100, 11, 600},   {128, 5, 384},    {256, 9, 1280},   {256, 16, 2100},
    {1000, 3, 2000},  {1024, 15, 8192}, {3072, 3, 6144},  {4096, 5, 12288}, {10000, 2, 15000},
    {65536, 3, 131072},
};

std::string walkKey(Estimator e, const Walk& w, int kind)
{
    std::ostringstream key;
    key << estimatorName(e) << " n " << w.n << " d " << w.d << " rows " << w.rows << " window " << kind;
    return key.str();
}

std::string fftKey(int32_t n) { return "fft n " + std::to_string(n); }

class SpectralBits : public PluginTest {
protected:
    // key -> hash of every value the library computes now.
    ResultBits computeAll()
    {
        ResultBits hashes;
        for (int32_t n : fftLengths()) {
            const std::vector<double> re = noise(n, n), im = noise(n, n + 7);
            std::vector<double> yRe(n), yIm(n);
            EXPECT_TRUE(mixedRadixFft(re.data(), im.data(), yRe.data(), yIm.data(), n)) << n;
            BitHash h;
            h.add(yRe);
            h.add(yIm);
            hashes[fftKey(n)] = h.text();
        }
        for (const Walk& w : walks) {
            HostArray x = HostArray::column(noise(w.rows, 3 * w.n + w.d));
            HostArray z = HostArray::column(noise(w.rows, 5 * w.n + w.d));
            for (Estimator e : allEstimators)
                for (int kind = 0; kind <= 6; ++kind) {
                    HostArray result;
                    EXPECT_EQ(callEstimator(e, result, x, z, w.d, w.n, kind, 48000.0), Success)
                        << walkKey(e, w, kind);
                    BitHash h;
                    h.add(result.real());
                    if (result.isComplex())
                        h.add(result.imag());
                    hashes[walkKey(e, w, kind)] = h.text();
                }
        }
        // Every kind, at lengths even and odd, short and long.
        for (int kind = 0; kind <= 6; ++kind)
            for (int32_t n : {1, 2, 3, 7, 8, 64, 1000, 1001, 4096, 65537}) {
                HostArray result;
                const ComplexScalar w = scalar(kind), points = scalar(n);
                EXPECT_EQ(Window(result.get(), &w, &points), Success);
                BitHash h;
                h.add(result.real());
                hashes["Window kind " + std::to_string(kind) + " n " + std::to_string(n)] = h.text();
            }
        return hashes;
    }
};

} // namespace

TEST_F(SpectralBits, EveryResultHasItsRecordedBits)
{
    for (FftPath path : allFftPaths) {
        SCOPED_TRACE(fftPathName(path));
        if (!forceFftPath(path)) {
            std::printf("the %s transform is not available here\n", fftPathName(path));
            continue;
        }
        checkRecordedBits("spectral/spectral_bits.txt", "tests/spectral/spectral_test.cpp",
                          [this] { return computeAll(); });
        unforceFftPath();
    }
}
