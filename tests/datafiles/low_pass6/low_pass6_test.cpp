#include "datafiles/low_pass6/low_pass6.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datafiles/low_pass6/low_pass6_run.h"
#include "datafiles/low_pass6/round_to_int16.h"
#include "tests/support/python_oracle.h"

TEST(LowPass6, CoefficientsForAFactorOfTwo)
{
    const LowPass6 f = lowPass6(1.0 / 6.0);
    EXPECT_NEAR(f.b[0], 4.31e-3, 0.005e-3);
    EXPECT_NEAR(f.b[3], 8.62e-2, 0.005e-2);
    EXPECT_NEAR(f.c[1], 1.982, 0.0005);
    EXPECT_NEAR(f.c[6], -1.36e-2, 0.005e-2);
    EXPECT_EQ(f.b[0], f.b[6]);
    EXPECT_EQ(f.b[0] * 20.0, f.b[3]);
}

// The bilinear transform with pre-warping, as scipy designs it (its cutoff
// is a fraction of the Nyquist rate); c1..c6 are the negated denominator.
TEST(LowPass6, AgreesWithScipyButterworth)
{
    const double cutoffs[] = {1.0 / 6.0, 1.0 / 9.0, 1.0 / 21.0, 1.0 / 96.0, 1.0 / 3000.0};
    std::vector<std::string> arguments;
    for (const double fc : cutoffs) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", fc);
        arguments.push_back(text);
    }
    const auto designs = runOracle("datafiles/low_pass6/low_pass6_oracle.py", {}, arguments);
    ASSERT_EQ(designs.size(), 2 * std::size(cutoffs));
    for (std::size_t d = 0; d < std::size(cutoffs); ++d) {
        const double fc = cutoffs[d];
        const std::vector<double> expected[2] = {designs[2 * d], designs[2 * d + 1]};
        const LowPass6 f = lowPass6(fc);
        double dc = 0.0, feedback = 0.0;
        for (int k = 0; k <= 6; ++k) {
            EXPECT_NEAR(f.b[k], expected[0][k], 1e-9 * expected[0][k]) << "fc " << fc << " b" << k;
            dc += f.b[k];
            if (k > 0) {
                EXPECT_NEAR(f.c[k], -expected[1][k], 1e-11) << "fc " << fc << " c" << k;
                feedback += f.c[k];
            }
        }
        // c0 = 4 D0, with D0 the product of the sections' leading terms.
        const double t = std::tan(M_PI * fc);
        const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
        const double d0 = (1 + r2 * (r3 - 1) / 2 * t + t * t) * (1 + r2 * t + t * t) * (1 + r2 * (r3 + 1) / 2 * t + t * t);
        EXPECT_NEAR(f.c[0], 4 * d0, 1e-13 * d0) << "fc " << fc;
        if (fc > 0.01) {
            // 1 - sum c cancels: good to about 1e-16 / (2 pi fc)^6 only.
            EXPECT_NEAR(dc / (1.0 - feedback), 1.0, 1e-7) << "unit gain at zero frequency, fc " << fc;
        }
    }
}

// Priming leaves the filter short of x0 (the ramp does not settle it), and a
// constant input then settles: the filter passes zero frequency unchanged.
TEST(LowPass6, PrimedFilterFollowsAConstant)
{
    const LowPass6 f = lowPass6(1.0 / 9.0);
    LowPass6History h;
    const double primed = primeLowPass6(f, h, 1000);
    EXPECT_GT(primed, 500.0);
    EXPECT_LT(primed, 1000.0);
    // The inputs of the last six ramp steps, k = 13 ... 18, with the
    // single-precision 1/18 widened, not rounded again.
    const double phi = static_cast<double>(1.0f / 18.0f);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(h.x[k], (13 + k) * 1000 * phi) << k;
    EXPECT_GT(h.x[5], 1000.0) << "18 phi exceeds 1";
    EXPECT_EQ(h.y[5], primed);
    double y = primed;
    for (int n = 0; n < 2000; ++n)
        y = lowPass6Step(f, h, 1000.0);
    EXPECT_NEAR(y, 1000.0, 1e-9);

    LowPass6History zero;
    EXPECT_EQ(primeLowPass6(f, zero, 0), 0.0);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(zero.x[k] + zero.y[k], 0.0);
}

// Every unrounded output, bit for bit, against the numpy model: the order of
// the additions and the ramp's rounding show in the last bits long before
// they show in rounded samples.
TEST(LowPass6, PrimingAndStepsMatchTheModelBitForBit)
{
    std::vector<double> samples;
    for (int n = 0; n < 400; ++n)
        samples.push_back(static_cast<double>(static_cast<int16_t>((n * 7919 + 12345) * 2654435761u >> 16)));
    samples[0] = -31111;
    for (const char* fc : {"0.16666666666666666", "0.037037037037037035"}) {
        const auto model = runOracle("datafiles/decimate_model.py", {samples}, {"filter", fc});
        ASSERT_EQ(model.size(), 2u);
        ASSERT_EQ(model[0].size(), samples.size());
        const LowPass6 f = lowPass6(std::strtod(fc, nullptr));
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(f.b[k], model[1][k]) << fc << " b" << k;
            EXPECT_EQ(f.c[k], model[1][7 + k]) << fc << " c" << k;
        }
        LowPass6History h;
        EXPECT_EQ(primeLowPass6(f, h, static_cast<int16_t>(samples[0])), model[0][0]) << fc;
        for (std::size_t n = 1; n < samples.size(); ++n)
            ASSERT_EQ(lowPass6Step(f, h, samples[n]), model[0][n]) << fc << " step " << n;
    }
}

TEST(RoundToInt16, HalvesAwayFromZeroAndClipsAtFullScale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        int16_t expected;
    } cases[] = {
        {0.0, 0},          {-0.0, 0},        {nan, 0},
        {2.5, 3},          {-2.5, -3},       {-1.0, -1},
        {1.4999999, 1},    {-1.5000001, -2}, {0.49999999999999994, 0},
        {-0.49999999999999994, 0}, {0.5, 1}, {-0.5, -1},
        {32766.4, 32766},  {32766.5, 32767}, {32767.0, 32767},
        {40000.0, 32767},  {inf, 32767},     {-32766.5, -32767},
        {-32768.0, -32767}, {-1e300, -32767}, {-inf, -32767},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt16(c.v), c.expected) << c.v;
        int16_t pair[2];
        roundPairToInt16(c.v, -c.v, pair);
        EXPECT_EQ(pair[0], c.expected) << "packed " << c.v;
        EXPECT_EQ(pair[1], roundToInt16(-c.v)) << "packed " << -c.v;
    }
}

// Quarters across the whole range and beyond, and the neighbours of every
// half: the scalar rounding against the defining one, the packed against
// the scalar.
TEST(RoundToInt16, AgreesWithTheDefinitionAndThePackedRounding)
{
    const auto expected = [](double v) {
        return static_cast<int16_t>(std::fabs(v) >= 32767.0 ? std::copysign(32767.0, v) : std::round(v));
    };
    for (int k = -140000; k <= 140000; ++k)
        for (const double v : {k / 4.0, std::nextafter(k / 4.0, 0.0), std::nextafter(k / 4.0, 1e9)}) {
            ASSERT_EQ(roundToInt16(v), expected(v)) << v;
            int16_t pair[2];
            roundPairToInt16(v, std::nextafter(v, -1e9), pair);
            ASSERT_EQ(pair[0], roundToInt16(v)) << v;
            ASSERT_EQ(pair[1], roundToInt16(std::nextafter(v, -1e9))) << v;
        }
}
