#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "spectral/mixed_radix_fft.h"
#include "tests/spectral/fft_literal_reference.h"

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
            // Where the processor has wide registers the plain passes must
            // agree as well.
            for (bool wide : {true, false}) {
                allowWideFftPasses(wide);
                const double garbage = std::numeric_limits<double>::quiet_NaN();
                std::vector<double> gotRe(n, garbage), gotIm(n, garbage);
                const bool done = mixedRadixFft(x.re.data(), x.im.data(), gotRe.data(), gotIm.data(), n);
                allowWideFftPasses(true);
                ASSERT_TRUE(done) << n;
                const std::string where = "n " + std::to_string(n) + " (" + factorText(n) + "), " + x.kind +
                                          (wide ? "" : ", plain passes");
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
