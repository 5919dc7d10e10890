#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/spectral/spectrum_calls.h"
#include "tests/support/python_oracle.h"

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
