/*
 * Checks cross-spectrum, transfer function and coherence against values that follow from their
 * formulas, without an outside reference. The tests build one or two columns, pass them through
 * the fixture's estimate and compare single bins or whole vectors. estimate also checks the return
 * code and whether the result is complex, so the tests look only at numbers. Signals are
 * deterministic, which makes a failing bin reproducible.
 */
#include "spectral/two_channel_spectra.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/spectral/spectrum_calls.h"

namespace {

class TwoChannelSpectra : public PluginTest {
protected:
    struct Bins {
        std::vector<double> re, im;
    };

    // Segment count d, length n and window kind w go straight to the estimator; the rate keeps its
    // default, as none of the three uses it.
    Bins estimate(Estimator e, HostArray& x, HostArray& z, double d, double n, double w)
    {
        HostArray result;
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(callEstimator(e, result, x, z, d, n, w), Success) << estimatorName(e);
        // Coherence is a real quantity, so its im comes back as an empty vector and must not be
        // indexed.
        EXPECT_EQ(result.isComplex(), e != Estimator::Coherence) << estimatorName(e);
        return {result.real(), result.imag()};
    }
};

// A sine of quadratic phase: irregular enough to put power in many bins, bounded by 1, and the
// same on each run for a given seed.
std::vector<double> noise(int rows, unsigned seed)
{
    std::vector<double> v(rows);
    for (int j = 0; j < rows; ++j)
        v[j] = std::sin(seed * 1.7 + 0.61 * j * j + 0.3 * j);
    return v;
}

} // namespace

// With a forward transform of negative exponent, bin 1 has X = 4 and Z = -4i, so X conj(Z) = 16i.
// Scaled by 2 / 8² this gives 0.5i, and divided by |X|² = 16 it gives i. Bin 7 holds the
// conjugate, as for any pair of real signals.
TEST_F(TwoChannelSpectra, CosineAgainstSine)
{
    std::vector<double> c(8), s(8);
    for (int j = 0; j < 8; ++j) {
        c[j] = std::cos(2 * M_PI * j / 8);
        s[j] = std::sin(2 * M_PI * j / 8);
    }
    HostArray x = HostArray::column(c), z = HostArray::column(s);
    const Bins cross = estimate(Estimator::CrossSpectrum, x, z, 1, 8, 0);
    // Radix 8's decimal constant h is good to 3.4e-15.
    EXPECT_NEAR(cross.re[1], 0.0, 1e-14);
    EXPECT_NEAR(cross.im[1], 0.5, 1e-14); // X conj(Z), not conj(X) Z
    EXPECT_NEAR(cross.im[7], -0.5, 1e-14);
    const Bins transfer = estimate(Estimator::TransferFunction, x, z, 1, 8, 0);
    EXPECT_NEAR(transfer.re[1], 0.0, 1e-14);
    EXPECT_NEAR(transfer.im[1], 1.0, 1e-14);
}

// In bin 0, X = 8 and Z = 16: the product 128 times 2 / 8² is 4, the gain is 128 / 64 = 2 and the
// coherence 128² / (64 * 256) = 1.
TEST_F(TwoChannelSpectra, OnesAgainstTwos)
{
    HostArray x = HostArray::column(std::vector<double>(8, 1.0)), z = HostArray::column(std::vector<double>(8, 2.0));
    const Bins cross = estimate(Estimator::CrossSpectrum, x, z, 1, 8, 0);
    EXPECT_DOUBLE_EQ(cross.re[0], 4.0);
    EXPECT_EQ(cross.im[0], 0.0);
    const Bins transfer = estimate(Estimator::TransferFunction, x, z, 1, 8, 0);
    const Bins coherence = estimate(Estimator::Coherence, x, z, 1, 8, 0);
    EXPECT_DOUBLE_EQ(transfer.re[0], 2.0);
    EXPECT_EQ(transfer.im[0], 0.0);
    EXPECT_DOUBLE_EQ(coherence.re[0], 1.0);
    EXPECT_TRUE(coherence.im.empty());
    // No power of X elsewhere: 0 / 0.
    for (int k = 1; k < 8; ++k) {
        EXPECT_TRUE(std::isnan(transfer.re[k]) && std::isnan(transfer.im[k])) << k;
        EXPECT_TRUE(std::isnan(coherence.re[k])) << k;
    }
}

// For a single segment |X conj(Z)|² equals |X|² |Z|², so the ratio is 1 whatever the signals are;
// only averaging over segments can lower it.
TEST_F(TwoChannelSpectra, OneSegmentIsFullyCoherentAndNoSegmentIsNaN)
{
    HostArray x = HostArray::column(noise(50, 1)), z = HostArray::column(noise(50, 2));
    for (double w : {0.0, 1.0, 5.0}) {
        const Bins one = estimate(Estimator::Coherence, x, z, 1, 50, w);
        for (double v : one.re)
            EXPECT_NEAR(v, 1.0, 1e-12) << "window " << w;
    }
    // Several segments of unrelated signals are not.
    const Bins several = estimate(Estimator::Coherence, x, z, 6, 10, 1);
    // Six segments of 10 in 50 rows start 40 / 5 = 8 rows apart. Unrelated signals may still agree
    // in some bin by chance, so only the smallest value is tested.
    EXPECT_LT(*std::min_element(several.re.begin(), several.re.end()), 0.9);
    for (Estimator e : {Estimator::CrossSpectrum, Estimator::TransferFunction, Estimator::Coherence}) {
        // With d = 0 there is nothing to average. estimate still expects Success, so NaN in the
        // bins is the defined answer and not an error code.
        const Bins none = estimate(e, x, z, 0, 10, 1);
        for (std::size_t k = 0; k < none.re.size(); ++k) {
            EXPECT_TRUE(std::isnan(none.re[k])) << estimatorName(e) << " " << k;
            if (e != Estimator::Coherence) {
                EXPECT_TRUE(std::isnan(none.im[k])) << estimatorName(e) << " " << k;
            }
        }
    }
}

// Z's imaginary part is never read: a complex Z gives what its real part gives.
TEST_F(TwoChannelSpectra, ComplexZIsAcceptedAndOnlyItsRealPartEnters)
{
    const auto re = noise(40, 3), im = noise(40, 4);
    HostArray x = HostArray::column(noise(40, 5));
    HostArray realZ = HostArray::column(re), complexZ = HostArray::complexColumn(re, im);
    for (Estimator e : {Estimator::CrossSpectrum, Estimator::TransferFunction, Estimator::Coherence}) {
        // Compared exactly, without tolerance: both calls must do the same arithmetic on the same
        // numbers.
        const Bins a = estimate(e, x, realZ, 4, 16, 2), b = estimate(e, x, complexZ, 4, 16, 2);
        EXPECT_EQ(a.re, b.re) << estimatorName(e);
        EXPECT_EQ(a.im, b.im) << estimatorName(e);
    }
}

// With Z = g X the transfer function is g in every bin and the coherence 1.
TEST_F(TwoChannelSpectra, ScaledCopyGivesItsGain)
{
    // Noise rather than a pure tone, since a bin without power in X would give 0 / 0.
    auto v = noise(64, 6);
    std::vector<double> scaled(v.size());
    for (std::size_t j = 0; j < v.size(); ++j)
        scaled[j] = -2.5 * v[j];
    HostArray x = HostArray::column(v), z = HostArray::column(scaled);
    // The negative gain shows that the sign survives in the transfer function, while coherence
    // squares it away: g²P² / (P * g²P) = 1.
    const Bins transfer = estimate(Estimator::TransferFunction, x, z, 5, 24, 4);
    const Bins coherence = estimate(Estimator::Coherence, x, z, 5, 24, 4);
    for (std::size_t k = 0; k < 24; ++k) {
        EXPECT_NEAR(transfer.re[k], -2.5, 1e-12) << k;
        EXPECT_NEAR(transfer.im[k], 0.0, 1e-12) << k;
        EXPECT_NEAR(coherence.re[k], 1.0, 1e-12) << k;
    }
}
