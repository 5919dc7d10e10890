#include "spectral/auto_spectra.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/spectral/spectrum_calls.h"

namespace {

class AutoSpectra : public PluginTest {
protected:
    std::vector<double> power(HostArray& x, double d, double n, double w)
    {
        HostArray result;
        const ComplexScalar ds = scalar(d), ns = scalar(n), ws = scalar(w);
        EXPECT_EQ(PowerSpectrum(result.get(), x.get(), &ds, &ns, &ws), Success);
        EXPECT_FALSE(result.isComplex());
        EXPECT_EQ(result.cols(), 1);
        return result.real();
    }

    std::vector<double> density(HostArray& x, double r, double d, double n, double w)
    {
        HostArray result;
        const ComplexScalar rs = scalar(r), ds = scalar(d), ns = scalar(n), ws = scalar(w);
        EXPECT_EQ(PSD(result.get(), x.get(), &rs, &ds, &ns, &ws), Success);
        EXPECT_FALSE(result.isComplex());
        EXPECT_EQ(result.cols(), 1);
        return result.real();
    }
};

std::vector<double> wave(int rows)
{
    std::vector<double> v(rows);
    for (int j = 0; j < rows; ++j)
        v[j] = std::cos(0.9 * j) + 0.25 * std::sin(2.1 * j + 0.3);
    return v;
}

} // namespace

TEST_F(AutoSpectra, ConstantSignalWithTheBoxWindow)
{
    HostArray x = HostArray::column({1, 1, 1, 1, 1, 1, 1, 1});
    const auto p = power(x, 1, 8, 0);
    const auto s = density(x, 1, 1, 8, 0);
    ASSERT_EQ(p.size(), 8u);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_DOUBLE_EQ(p[0], 2.0);
    EXPECT_DOUBLE_EQ(s[0], 16.0);
    for (int k = 1; k < 8; ++k) {
        EXPECT_NEAR(p[k], 0.0, 1e-30) << k;
        EXPECT_NEAR(s[k], 0.0, 1e-29) << k;
    }
    // The density divides by the rate: r = 4 gives a quarter.
    EXPECT_DOUBLE_EQ(density(x, 4, 1, 8, 0)[0], 4.0);
}

// A tone on bin 3 of 16 points: the power spectrum puts A^2 / 2 into each
// of bins 3 and 13 (two-sided, doubled), whatever the number of segments.
TEST_F(AutoSpectra, ToneOnABinGivesItsPowerInBothMirrorBins)
{
    const double amplitude = 3.0;
    std::vector<double> v(64);
    for (int j = 0; j < 64; ++j)
        v[j] = amplitude * std::cos(2 * M_PI * 3 * j / 16);
    HostArray x = HostArray::column(v);
    for (double d : {1.0, 4.0, 5.0}) { // 5 segments of 16 in 64 rows start every 12 rows
        const auto p = power(x, d, 16, 0);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(p[k], (k == 3 || k == 13) ? amplitude * amplitude / 2 : 0.0, 1e-12) << "d " << d << " k " << k;
    }
}

TEST_F(AutoSpectra, DegenerateNormalisersFollowFloatingPointDivision)
{
    HostArray x = HostArray::column(wave(20));
    // No segment: 0 / 0.
    for (double v : power(x, 0, 8, 1))
        EXPECT_TRUE(std::isnan(v));
    for (double v : density(x, 1, 0, 8, 1))
        EXPECT_TRUE(std::isnan(v));
    // A negative count transforms nothing and divides 0 by a negative N.
    for (double v : power(x, -2, 8, 1)) {
        EXPECT_EQ(v, 0.0);
        EXPECT_TRUE(std::signbit(v));
    }
    // The one-point Hanning window is 0: the normaliser and the sums vanish.
    for (double v : power(x, 3, 1, 1))
        EXPECT_TRUE(std::isnan(v));
    // A rate of 0 makes the density's normaliser 0 / inf = 0.
    for (double v : density(x, 0, 2, 8, 1))
        EXPECT_TRUE(std::isinf(v));
}

// With n' = rows every segment starts at row 0, so the average is one
// segment's spectrum.
TEST_F(AutoSpectra, SegmentsAsLongAsTheSignalAllCoincide)
{
    HostArray x = HostArray::column(wave(30));
    const auto one = power(x, 1, 30, 2);
    const auto seven = power(x, 7, 30, 2);
    ASSERT_EQ(one.size(), seven.size());
    const double peak = *std::max_element(one.begin(), one.end());
    for (std::size_t k = 0; k < one.size(); ++k)
        EXPECT_NEAR(seven[k], one[k], 1e-14 * peak) << k;
    // Only the first column is used.
    HostArray wide = HostArray::matrix({{1, 5}, {2, 6}, {3, 7}, {4, 8}});
    HostArray narrow = HostArray::column({1, 2, 3, 4});
    EXPECT_EQ(density(wide, 2, 2, 3, 3), density(narrow, 2, 2, 3, 3));
}

TEST_F(AutoSpectra, OverlapOfTheSegments)
{
    const struct {
        double nt, d, n, overlap;
    } cases[] = {
        {1000, 4, 400, 0.5},
        {1000, 1.7, 400, 0.0}, // d truncates to 1: one segment
        {1000, 2, 400, 0.0},   // -0.5 clamped
        {300, 3, 400, 1.125},  // no upper clamp
        {1000, 5, 0, 0.0},     // -inf clamped
        {1000, 2.5, 400, 0.0}, // d is used untruncated: 1 - 1.5 / 1.5
        {1000, 3.5, 400, 0.4}, // 1 - 1.5 / 2.5
        {NAN, 4, 400, 0.0},    // NaN clamped
        {400, 1, 400, 0.0},
    };
    for (const auto& c : cases) {
        ComplexScalar result = scalar(-7, 42);
        const ComplexScalar nt = scalar(c.nt, 9), d = scalar(c.d, 9), n = scalar(c.n, 9);
        EXPECT_EQ(Overlap(&result, &nt, &d, &n), Success);
        EXPECT_NEAR(result.real, c.overlap, 1e-15) << c.nt << " " << c.d << " " << c.n;
        EXPECT_EQ(result.imag, 42.0) << "the imaginary part is left alone";
    }
}

class SpectraThroughTheEntry : public PluginTest {};

// By name, as a host calls them: the registered rows call the estimators,
// and an error code has its registered message.
TEST_F(SpectraThroughTheEntry, PsdOfAConstantAndTheMessageOfACode)
{
    const Called psd = callByName("PSD", {HostArray::column({1, 1, 1, 1}), 2, 1, 4, 0});
    EXPECT_EQ(psd.code, Success);
    EXPECT_FALSE(psd.array.isComplex());
    EXPECT_EQ(psd.array.cols(), 1);
    EXPECT_EQ(bitsOf(psd.array.real()), bitsOf({4, 0, 0, 0}));
    EXPECT_STREQ(sigplugCallNote()->warning, "");
    const Called overlap = callByName("Overlap", {1000, 4, 400});
    EXPECT_EQ(overlap.code, Success);
    EXPECT_EQ(overlap.scalar.real, 0.5);
    EXPECT_EQ(overlap.scalar.imag, 0.0);
    EXPECT_STREQ(sigplugCallNote()->warning, "");

    const HostArray x = HostArray::column({1, 2});
    const Called refused = callByName("CrossSpectrum", {x, x, 1, 3, 0});
    EXPECT_NE(refused.code, Success);
    EXPECT_EQ(refused.message, "CrossSpectrum: wrong array size: n = 3 points a segment, and X has 2 rows");
}
