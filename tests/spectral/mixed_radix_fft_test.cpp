#include "spectral/mixed_radix_fft.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/spectral/fft_paths.h"
#include "tests/spectral/mixed_radix_fft_literal.h"
#include "tests/support/plugin_test.h"

namespace {

std::string factorText(const FftPlan& plan)
{
    std::ostringstream text;
    for (int32_t i = 1; i <= plan.factorCount; ++i)
        text << (i > 1 ? ", " : "") << plan.factors[i];
    return text.str();
}

struct Signal {
    std::vector<double> re, im;
};

Signal randomSignal(int32_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Signal s{std::vector<double>(n), std::vector<double>(n)};
    for (int32_t j = 0; j < n; ++j) {
        s.re[j] = uniform(random);
        s.im[j] = uniform(random);
    }
    return s;
}

Signal transform(const Signal& x)
{
    const auto n = static_cast<int32_t>(x.re.size());
    Signal y{std::vector<double>(n), std::vector<double>(n)};
    EXPECT_TRUE(mixedRadixFft(x.re.data(), x.im.data(), y.re.data(), y.im.data(), n)) << "n " << n;
    return y;
}

// e^(-2 pi i j / n) for j = 0 .. n - 1 in long double, each from its own angle.
std::vector<std::complex<long double>> rootsOfUnity(int64_t n)
{
    const long double step = -2.0L * 3.141592653589793238462643383279502884L / n;
    std::vector<std::complex<long double>> roots(n);
    for (int64_t j = 0; j < n; ++j)
        roots[j] = std::polar(1.0L, step * j);
    return roots;
}

// Bin k of the definition in long double, the angles reduced exactly.
std::complex<long double> directBin(const Signal& x, const std::vector<std::complex<long double>>& roots, int64_t k)
{
    const auto n = static_cast<int64_t>(x.re.size());
    std::complex<long double> sum = 0;
    for (int64_t j = 0; j < n; ++j)
        sum += std::complex<long double>(x.re[j], x.im[j]) * roots[(j * k) % n];
    return sum;
}

struct Accuracy {
    double relativeRms = 0; // sqrt(sum |Y - ref|^2 / sum |ref|^2)
    double maxOverN = 0;    // max |Y - ref| / n, inputs within [-1, 1]
};

Accuracy compareWithDirect(const Signal& x, const Signal& y, const std::vector<int64_t>& bins)
{
    const auto roots = rootsOfUnity(static_cast<int64_t>(x.re.size()));
    long double error = 0, reference = 0, largest = 0;
    for (int64_t k : bins) {
        const auto expected = directBin(x, roots, k);
        const long double e = std::abs(std::complex<long double>(y.re[k], y.im[k]) - expected);
        error += e * e;
        reference += std::norm(expected);
        largest = std::max(largest, e);
    }
    return {static_cast<double>(std::sqrt(error / reference)), static_cast<double>(largest / x.re.size())};
}

std::vector<int64_t> everyBin(int64_t n)
{
    std::vector<int64_t> bins(n);
    for (int64_t k = 0; k < n; ++k)
        bins[k] = k;
    return bins;
}

// The decimal butterfly constants carry relative errors up to 1.8e-14
// (radix 5's c4) and the twiddles come from rotation recurrences whose error
// grows with the number of rotations (about 2e-14 rms at 4096), so the
// bounds sit above that yet far below any wrong index, sign or twiddle,
// which shows as errors of order 1.
constexpr double rmsTolerance = 1e-13; // relative rms over the bins
constexpr double maxTolerance = 2e-14; // max |Y - reference| / n, inputs in [-1, 1]

} // namespace

TEST(MixedRadixFft, MatchesTheDirectTransformInLongDouble)
{
    std::vector<int32_t> lengths;
    for (int32_t n = 1; n <= 100; ++n)
        lengths.push_back(n);
    // Primes, every radix at a later pass, odd factors mixed with 8 and 10,
    // rows a multiple of 4 KiB apart (1536, 4096).
    for (int32_t n : {97, 101, 509, 1000, 1001, 1536, 2310, 3072, 4096, 4840, 6000})
        lengths.push_back(n);
    for (int32_t n : lengths) {
        const Signal x = randomSignal(n, 17 + n);
        const Signal y = transform(x);
        const Accuracy a = compareWithDirect(x, y, everyBin(n));
        FftPlan plan;
        planFft(plan, n);
        EXPECT_LT(a.relativeRms, rmsTolerance) << "n " << n << " factors " << factorText(plan);
        EXPECT_LT(a.maxOverN, maxTolerance) << "n " << n << " factors " << factorText(plan);
    }
}

// Long transforms take their twiddles in runs and work aliasing rows in
// blocks (20480 ends on radix 10 with a partial block); spot bins stand in
// for all.
// The twiddle recurrence of the last pass runs through P rotations, and its
// error grows with them: the bound allows 2e-16 per rotation.
TEST(MixedRadixFft, LongTransformsMatchTheDirectTransformAtSpotBins)
{
    for (int32_t n : {20000, 20480, 65536, 196608, 1 << 20}) {
        const Signal x = randomSignal(n, 5);
        const Signal y = transform(x);
        std::vector<int64_t> bins;
        for (int64_t k = 0; k < 24; ++k)
            bins.push_back((k * 7919 * 104729 + k * k) % n);
        bins.push_back(n - 1);
        bins.push_back(n / 2);
        FftPlan plan;
        planFft(plan, n);
        const double rotations = plan.spans[plan.factorCount];
        const Accuracy a = compareWithDirect(x, y, bins);
        EXPECT_LT(a.relativeRms, rmsTolerance + 2e-16 * rotations) << "n " << n << " factors " << factorText(plan);
        EXPECT_LT(a.maxOverN, 5 * maxTolerance) << "n " << n << " factors " << factorText(plan);
    }
}

// The forward transform of conj(Y) is n conj(x): every length to 1024 comes
// back.
TEST(MixedRadixFft, RoundTripThroughConjugationForEveryLengthTo1024)
{
    for (int32_t n = 1; n <= 1024; ++n) {
        const Signal x = randomSignal(n, n);
        Signal y = transform(x);
        for (double& v : y.im)
            v = -v;
        const Signal back = transform(y);
        double error = 0, norm = 0;
        for (int32_t j = 0; j < n; ++j) {
            const double dr = back.re[j] / n - x.re[j], di = -back.im[j] / n - x.im[j];
            error += dr * dr + di * di;
            norm += x.re[j] * x.re[j] + x.im[j] * x.im[j];
        }
        EXPECT_LT(std::sqrt(error / norm), rmsTolerance) << "n " << n;
    }
}

TEST(MixedRadixFft, ShortLengthsImpulseAndConstant)
{
    {
        const Signal y = transform({{2.5}, {-1.25}});
        EXPECT_EQ(y.re[0], 2.5);
        EXPECT_EQ(y.im[0], -1.25);
    }
    {
        const Signal y = transform({{3, 5}, {1, -2}});
        EXPECT_EQ(y.re, (std::vector<double>{8, -2}));
        EXPECT_EQ(y.im, (std::vector<double>{-1, 3}));
    }
    for (int32_t n : {3, 8, 10, 12, 49, 360, 1024, 3072}) {
        Signal impulse{std::vector<double>(n), std::vector<double>(n)};
        impulse.re[0] = 1;
        const Signal y = transform(impulse);
        for (int32_t k = 0; k < n; ++k) {
            EXPECT_NEAR(y.re[k], 1.0, 1e-15) << "impulse n " << n << " k " << k;
            EXPECT_NEAR(y.im[k], 0.0, 1e-15) << "impulse n " << n << " k " << k;
        }
        const Signal constant{std::vector<double>(n, 0.75), std::vector<double>(n, -0.5)};
        const Signal c = transform(constant);
        EXPECT_NEAR(c.re[0], 0.75 * n, 1e-15 * n) << "constant n " << n;
        EXPECT_NEAR(c.im[0], -0.5 * n, 1e-15 * n) << "constant n " << n;
        for (int32_t k = 1; k < n; ++k) {
            EXPECT_NEAR(c.re[k], 0.0, 1e-13) << "constant n " << n << " k " << k;
            EXPECT_NEAR(c.im[k], 0.0, 1e-13) << "constant n " << n << " k " << k;
        }
    }
}

TEST(MixedRadixFft, RealInputGivesConjugateSymmetryAndTheInputStays)
{
    for (int32_t n : {15, 64, 77, 1000}) {
        Signal x = randomSignal(n, 3);
        std::fill(x.im.begin(), x.im.end(), 0.0);
        const Signal kept = x;
        const Signal y = transform(x);
        EXPECT_EQ(x.re, kept.re);
        EXPECT_EQ(x.im, kept.im);
        for (int32_t k = 1; k < n; ++k) {
            EXPECT_NEAR(y.re[n - k], y.re[k], rmsTolerance * n) << "n " << n << " k " << k;
            EXPECT_NEAR(y.im[n - k], -y.im[k], rmsTolerance * n) << "n " << n << " k " << k;
        }
    }
}

class MixedRadixFftStorage : public PluginTest {};

// Each of the ten working arrays, when it cannot be had, fails the transform
// with its own diagnostic and leaves nothing allocated.
TEST_F(MixedRadixFftStorage, EachWorkingArrayFailureIsReportedAndReleased)
{
    const char* messages[] = {
        "\nUnable to allocate twiddleRe array\n",
        "\nUnable to allocate twiddleIm array\n",
        "\nUnable to allocate trigRe array\n",
        "", // trigIm has no message of its own
        "\nUnable to allocate zRe array\n",
        "\nUnable to allocate zIm array\n",
        "\nUnable to allocate vRe array\n",
        "\nUnable to allocate vIm array\n",
        "\nUnable to allocate wRe array\n",
        "\nUnable to allocate wIm array\n",
    };
    for (int32_t n : {1, 64, 77}) {
        const Signal x = randomSignal(n, 1);
        Signal y{std::vector<double>(n), std::vector<double>(n)};
        for (int k = 1; k <= 10; ++k) {
            sigplugFailAllocationAt(k);
            testing::internal::CaptureStderr();
            const bool ok = mixedRadixFft(x.re.data(), x.im.data(), y.re.data(), y.im.data(), n);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(ok) << "n " << n << " array " << k;
            EXPECT_EQ(sigplugAllocationFailurePending(), 0) << "n " << n << " array " << k;
            EXPECT_EQ(err, messages[k - 1]) << "n " << n << " array " << k;
            EXPECT_EQ(sigplugLiveAllocations(), 0) << "n " << n << " array " << k;
        }
        // Exactly ten: an eleventh failure is never reached.
        sigplugFailAllocationAt(11);
        EXPECT_TRUE(mixedRadixFft(x.re.data(), x.im.data(), y.re.data(), y.im.data(), n));
        EXPECT_NE(sigplugAllocationFailurePending(), 0);
        sigplugFailAllocationAt(0);
    }
}

namespace {

struct Input {
    const char* kind;
    std::vector<double> re, im;
};

// Random complex values, and a sparse real signal whose zeros carry both
// signs, so that the sign of every zero result is compared as well.
std::vector<Input> inputsOfLength(int32_t n)
{
    std::mt19937_64 random(1000003u * static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Input dense{"random", std::vector<double>(n), std::vector<double>(n)};
    Input sparse{"sparse real", std::vector<double>(n), std::vector<double>(n)};
    for (int32_t j = 0; j < n; ++j) {
        dense.re[j] = uniform(random);
        dense.im[j] = uniform(random);
        const double u = uniform(random);
        sparse.re[j] = u > 0.8 ? u : (u < 0 ? -0.0 : 0.0);
        sparse.im[j] = j % 3 == 0 ? -0.0 : 0.0;
    }
    return {dense, sparse};
}

std::string factorText(int32_t n)
{
    std::ostringstream text;
    const std::vector<int64_t> factors = literalFactors(n);
    for (std::size_t i = 0; i < factors.size(); ++i)
        text << (i > 0 ? "," : "") << factors[i];
    return text.str();
}

// The index of the first value whose bits differ, or -1.
int64_t firstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0)
            return static_cast<int64_t>(k);
    return -1;
}

} // namespace

// Every bit of every output equals that of the literal transform: the fast
// transform may lay out and order its work as it likes, but not its
// arithmetic.
TEST(MixedRadixFftExact, EveryOutputBitEqualsTheLiteralTransform)
{
    std::vector<int32_t> lengths;
    for (int32_t n = 1; n <= 300; ++n)
        lengths.push_back(n);
    // Powers of two and mixed lengths whose rows alias or whose twiddles
    // come in several runs, primes, and composites mixing the generic
    // butterfly with the dedicated ones.
    for (int32_t n : {1000, 1024, 1536, 2048, 3072, 4096, 10000, 20480, 65536, 196608})
        lengths.push_back(n);
    for (int32_t n : {317, 509, 2 * 3 * 5 * 7 * 11, 4 * 7 * 7, 3 * 3 * 3 * 3 * 3 * 3 * 3, 7 * 64, 13 * 1000,
                      11 * 11 * 8})
        lengths.push_back(n);

    for (int32_t n : lengths)
        for (const Input& x : inputsOfLength(n)) {
            std::vector<double> wantRe, wantIm;
            literalFft(x.re, x.im, wantRe, wantIm);
            // Every form of the transform the processor can run.
            for (FftPath path : allFftPaths) {
                if (!forceFftPath(path))
                    continue;
                const double garbage = std::numeric_limits<double>::quiet_NaN();
                std::vector<double> gotRe(n, garbage), gotIm(n, garbage);
                const bool done = mixedRadixFft(x.re.data(), x.im.data(), gotRe.data(), gotIm.data(), n);
                unforceFftPath();
                ASSERT_TRUE(done) << n;
                const std::string where = "n " + std::to_string(n) + " (" + factorText(n) + "), " + x.kind + ", " +
                                          fftPathName(path) + " transform";
                const int64_t re = firstDifference(gotRe, wantRe), im = firstDifference(gotIm, wantIm);
                EXPECT_EQ(re, -1) << where << ": Re Y[" << re << "] = " << (re < 0 ? 0 : gotRe[re]) << ", literal "
                                  << (re < 0 ? 0 : wantRe[re]);
                EXPECT_EQ(im, -1) << where << ": Im Y[" << im << "] = " << (im < 0 ? 0 : gotIm[im]) << ", literal "
                                  << (im < 0 ? 0 : wantIm[im]);
            }
        }
}

// The literal factorisation agrees with the plan, so that the comparison
// above checks the passes and not only the factor order.
TEST(MixedRadixFftExact, LiteralFactorsMatchThePlan)
{
    for (int32_t n : {1, 2, 16, 20, 32, 48, 128, 1000, 14, 77, 98, 3072, 65536, 2310, 2187, 49 * 121 * 13}) {
        FftPlan plan;
        ASSERT_TRUE(planFft(plan, n));
        const std::vector<int64_t> planned(plan.factors + 1, plan.factors + plan.factorCount + 1);
        EXPECT_EQ(literalFactors(n), planned) << n;
    }
}
