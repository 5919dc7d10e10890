/*
 * Checks the cubic spline in three steps: the slope estimate for an end, the solve for the second
 * derivatives at the samples, and the evaluation between and beyond them. Results are held against
 * hand-worked values, the equations themselves, SciPy and a plain reference sweep. Samples lie at
 * 0, h, 2h and so on, and the second derivatives must be solved before a value can be taken. An
 * end slope above 1e30 asks for a natural end, with second derivative 0; any other slope used here
 * clamps the end to it.
 */
#include "resample/cubic_spline.h"

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"

namespace {

// The solver takes working memory that can be made to fail, hence the plugin fixture; the endSlope
// test does without it.
class CubicSpline : public PluginTest {};

// Starts the result at -1 so that an element the solver left unwritten does not pass for a natural
// end's 0. The status check is an EXPECT because a fatal gtest assertion cannot be used in a
// function that returns a value.
std::vector<double> secondDerivatives(const std::vector<double>& y, double h, double s0, double s1)
{
    std::vector<double> m(y.size(), -1.0);
    EXPECT_EQ(splineSecondDerivatives(h, y, s0, s1, m), Success);
    return m;
}

std::vector<double> randomSamples(std::mt19937_64& random, int n)
{
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<double> y(n);
    for (double& v : y)
        v = value(random);
    return y;
}

} // namespace

TEST(EndSlope, IsTheSlopeOfTheParabolaThroughThreeSamples)
{
    // y = 3 + 2 (x - x0) - 0.75 (x - x0)^2 has slope 2 - 1.5 (x - x0).
    for (double x0 : {0.0, -1.5, 4.0})
        for (double h : {1.0, 0.25, 3.0}) {
            auto y = [&](double x) { return 3 + 2 * (x - x0) - 0.75 * (x - x0) * (x - x0); };
            // The slope is asked for at each of the three samples and at a point between samples,
            // so x is not tied to an end.
            for (double x : {x0, x0 + h, x0 + 2 * h, x0 + 0.3})
                EXPECT_NEAR(endSlope(y(x0), y(x0 + h), y(x0 + 2 * h), x, h, x0), 2 - 1.5 * (x - x0), 1e-13)
                    << "x0 " << x0 << " h " << h << " x " << x;
        }
    // Samples of x^3: through 0, 1, 8 goes 3x^2 - 2x, with slope -2 at 0. Through 8, 27, 64,
    // placed at 0, 1, 2, goes 9x^2 + 10x + 8, with slope 46 at 2. These are the end slopes used
    // with the cubic data below.
    EXPECT_EQ(endSlope(0, 1, 8, 0, 1, 0), -2.0);
    EXPECT_EQ(endSlope(8, 27, 64, 2, 1, 0), 46.0);
}

TEST_F(CubicSpline, KnownSecondDerivatives)
{
    EXPECT_EQ(secondDerivatives({0, 1, 2, 3, 4}, 1, 1, 1), std::vector<double>(5, 0.0));
    const auto parabola = secondDerivatives({0, 1, 4, 9, 16}, 1, 0, 8);
    for (double m : parabola)
        EXPECT_NEAR(m, 2.0, 1e-15);
    // The end slopes are not those of x^3, which would be 0 and 48, so the results differ from 6x.
    // The first equation reads 2 m0 + m1 = 6 (1 + 2) = 18, and 96/7 + 30/7 is 18.
    const auto cubic = secondDerivatives({0, 1, 8, 27, 64}, 1, -2, 46);
    const double expected[] = {48.0 / 7, 30.0 / 7, 12, 138.0 / 7, 120.0 / 7};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(cubic[k], expected[k], 1e-14) << k;
}

// The solve satisfies the tridiagonal system on random data for every
// combination of clamped and natural ends; each end decides by its own slope.
TEST_F(CubicSpline, SecondDerivativesSolveTheSystemWithEachEndItsOwn)
{
    std::mt19937_64 random(11);
    // Has to lie above 1e30, as the limit itself still counts as a slope; the pair {1e30, -1e30}
    // covers that border.
    const double natural = 2e30;
    for (int n : {2, 3, 4, 9, 200})
        for (double h : {1.0, 0.3, 7.0})
            for (auto [s0, s1] :
                 {std::pair{0.4, -1.2}, {natural, -1.2}, {0.4, natural}, {natural, natural}, {1e30, -1e30}}) {
                const auto y = randomSamples(random, n);
                const auto m = secondDerivatives(y, h, s0, s1);
                SCOPED_TRACE("n " + std::to_string(n) + " h " + std::to_string(h) + " s0 " +
                             std::to_string(s0) + " s1 " + std::to_string(s1));
                // The right-hand sides grow with the end slopes and with 1/h^2, and the rounding
                // error with them, so the tolerance does too. A natural end brings no slope and
                // counts as 0.
                const double scale =
                    1e-12 * (1 + std::fabs(s0 < natural ? s0 : 0) + std::fabs(s1 < natural ? s1 : 0)) /
                    (h * h) * 6;
                // Interior equations only; with n = 2 there are none and the two end equations
                // decide alone.
                for (int k = 1; k + 1 < n; ++k)
                    EXPECT_NEAR(m[k - 1] + 4 * m[k] + m[k + 1],
                                6 * (y[k + 1] - 2 * y[k] + y[k - 1]) / (h * h),
                                std::max(scale, 1e-12 * std::fabs(m[k])));
                if (s0 > 1e30)
                    EXPECT_EQ(m[0], 0.0);
                else
                    EXPECT_NEAR(2 * m[0] + m[1], 6 * ((y[1] - y[0]) / h - s0) / h,
                                1e-12 * std::fabs(6 * s0 / h) + scale);
                if (s1 > 1e30)
                    EXPECT_EQ(m[n - 1], 0.0);
                else
                    EXPECT_NEAR(m[n - 2] + 2 * m[n - 1], 6 * (s1 - (y[n - 1] - y[n - 2]) / h) / h,
                                1e-12 * std::fabs(6 * s1 / h) + scale);
            }
}

TEST_F(CubicSpline, AgreesWithScipyClampedAndNaturalSplines)
{
    std::mt19937_64 random(3);
    struct Case {
        std::vector<double> y;
        double h, s0, s1;
        std::vector<double> positions;
    };
    std::vector<Case> cases;
    for (int n : {3, 4, 25, 500})
        for (double h : {1.0, 0.125, 3.3})
            for (auto [s0, s1] : {std::pair{0.7, -2.0}, {2e30, 1.5}, {-0.5, 5e30}, {2e30, 2e30}}) {
                Case c{randomSamples(random, n), h, s0, s1, {}};
                // Inside, on the samples, and up to a whole interval past the last one.
                std::uniform_real_distribution<double> where(0.0, n * h);
                for (int i = 0; i < 40; ++i)
                    c.positions.push_back(where(random));
                for (int k = 0; k < n; ++k)
                    c.positions.push_back(k * h);
                cases.push_back(std::move(c));
            }
    // Each case becomes two input rows: the samples, then h, both slopes and the positions. The
    // oracle answers with two rows as well, the values at 2k and the second derivatives at 2k + 1.
    std::vector<std::vector<double>> inputs;
    for (const Case& c : cases) {
        inputs.push_back(c.y);
        std::vector<double> extra{c.h, c.s0, c.s1};
        extra.insert(extra.end(), c.positions.begin(), c.positions.end());
        inputs.push_back(extra);
    }
    const auto expected = runOracle("resample/cubic_spline_oracle.py", inputs);
    ASSERT_EQ(expected.size(), 2 * cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("n " + std::to_string(c.y.size()) + " h " + std::to_string(c.h) + " s0 " +
                     std::to_string(c.s0) + " s1 " + std::to_string(c.s1));
        const auto m = secondDerivatives(c.y, c.h, c.s0, c.s1);
        // Second derivatives scale with 1/h^2, so the tolerance follows: 6.4e-11 for h = 0.125.
        for (std::size_t i = 0; i < m.size(); ++i)
            EXPECT_NEAR(m[i], expected[2 * k + 1][i], 1e-12 / (c.h * c.h)) << "sample " << i;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_NEAR(splineValue(c.h, c.y, m, c.positions[i]), expected[2 * k][i], 1e-12)
                << "at " << c.positions[i];
    }
}

// The sweep as stated, every division by h carried out: the solve must give
// exactly these values, for spacings that are powers of two (where it may
// multiply by 1/h instead) and others, and with multipliers that settle.
TEST_F(CubicSpline, SecondDerivativesEqualTheStatedSweepBitForBit)
{
    std::mt19937_64 random(17);
    for (double h : {1.0, 0.5, 0.125, 4.0, std::ldexp(1.0, -20), std::ldexp(1.0, 600), 0.1, 0.37, 3.0})
        for (int n : {2, 3, 5, 40, 1000})
            for (auto [s0, s1] : {std::pair{0.25, -3.0}, {2e30, 1.0}, {-1.0, 2e30}}) {
                auto y = randomSamples(random, n);
                for (double& v : y)
                    v *= h; // keeps the second derivatives near 1 / h
                std::vector<double> expected(n), u(n);
                if (s0 > 1e30) {
                    expected[0] = u[0] = 0;
                } else {
                    // Half the clamped end equation, solved for the first unknown: m0 = -0.5 m1 +
                    // u0.
                    expected[0] = -0.5;
                    u[0] = ((y[1] - y[0]) / h - s0) * (3 / h);
                }
                // Forward elimination: expected holds the multipliers for now and u the reduced
                // right-hand sides. From a clamped start p is 1.75 and the multiplier -0.2857;
                // along the row it settles near -0.2679, which the long inputs reach.
                for (int i = 1; i + 1 < n; ++i) {
                    const double p = 0.5 * expected[i - 1] + 2;
                    expected[i] = -0.5 / p;
                    // Divides by h twice because h * h overflows for h = 2^600. The grouping is
                    // part of the expectation, since another order of operations can change the
                    // last bits.
                    u[i] = (((y[i + 1] - y[i]) - (y[i] - y[i - 1])) * 3 / h / h - 0.5 * u[i - 1]) / p;
                }
                // Left at 0 for a natural end, which makes the last second derivative 0.
                double qn = 0, un = 0;
                if (!(s1 > 1e30)) {
                    qn = 0.5;
                    un = (s1 - (y[n - 1] - y[n - 2]) / h) * (3 / h);
                }
                expected[n - 1] = (un - qn * u[n - 2]) / (qn * expected[n - 2] + 1);
                // Runs downwards because expected[k + 1] must already be final while expected[k]
                // still holds its multiplier.
                for (int k = n - 2; k >= 0; --k)
                    expected[k] = expected[k] * expected[k + 1] + u[k];
                EXPECT_EQ(secondDerivatives(y, h, s0, s1), expected)
                    << "h " << h << " n " << n << " s0 " << s0 << " s1 " << s1;
            }
}

// Along a running sum of positions, every value is splineValue's at that
// position bit for bit, past the last sample too.
TEST_F(CubicSpline, ValuesAlongARunningSumAreSplineValues)
{
    std::mt19937_64 random(23);
    for (double h : {1.0, 0.25, 0.3, 7.0})
        for (int n : {3, 10, 1500})
            for (double step : {0.5, 0.37, 1.0, 2.9}) {
                const auto y = randomSamples(random, n);
                const auto m = secondDerivatives(y, h, 0.1, -0.2);
                // About n / step + 3 positions, enough to pass the last sample: n = 3 and step 0.5
                // give 9 values, reaching 4h while the last sample is at 2h.
                const auto count = static_cast<std::size_t>(n * h / (step * h) + 3);
                std::vector<double> values(count);
                splineValuesAlong(h, y, m, step * h, values);
                double x = 0;
                // x is summed up and not computed as i * step * h, whose rounding could differ and
                // break the exact comparison.
                for (std::size_t i = 0; i < count; ++i, x += step * h)
                    ASSERT_EQ(values[i], splineValue(h, y, m, x)) << "h " << h << " n " << n << " i " << i;
            }
}

TEST_F(CubicSpline, ValueStaysInsideTheDataAndHitsEverySample)
{
    const std::vector<double> y{0, 1, 8, 27, 64};
    const auto m = secondDerivatives(y, 1, -2, 46);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(splineValue(1, y, m, k), y[k]) << k;
    // Midway in an interval the value is the mean of both samples less (m0 + m1) / 16 for h = 1:
    // 0.5 - (78/7) / 16 = -11/56.
    EXPECT_NEAR(splineValue(1, y, m, 0.5), -11.0 / 56, 1e-15);
    EXPECT_NEAR(splineValue(1, y, m, 1.5), 195.0 / 56, 1e-14);
    // Past the last sample the last interval's cubic goes on; before the
    // first, the first interval's.
    EXPECT_NEAR(splineValue(1, y, m, 4.5), 14967.0 / 168, 1e-12);
    EXPECT_TRUE(std::isfinite(splineValue(1, y, m, 1e6)));
    EXPECT_NEAR(splineValue(1, y, m, -0.5), 80.25 / 42, 1e-14);
    // A NaN position must come out as NaN; C++ leaves its conversion to an integer index
    // undefined.
    EXPECT_TRUE(std::isnan(splineValue(1, y, m, NAN)));
}

TEST_F(CubicSpline, EliminationStoreFailureAndTooFewSamples)
{
    const std::vector<double> y{1, 2, 3, 4};
    std::vector<double> m(4);
    sigplugFailAllocationAt(1);
    EXPECT_EQ(splineSecondDerivatives(1, y, 0, 0, m), InsufficientMemory);
    // Switched off again before the next calls, which are to report a wrong size and not a lack of
    // memory.
    sigplugFailAllocationAt(0);
    std::vector<double> one{1}, mOne(1);
    EXPECT_EQ(splineSecondDerivatives(1, one, 0, 0, mOne), WrongArraySize);
    // The result must have room for each sample; three places for four samples are refused.
    EXPECT_EQ(splineSecondDerivatives(1, y, 0, 0, std::span<double>(m).first(3)), WrongArraySize);
}
