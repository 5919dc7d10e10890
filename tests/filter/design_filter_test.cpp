#include "filter/designer/design_filter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter/designer_run.h"

namespace {

std::vector<double> xOf(const DesignResult& r) { return {r.xCoefficients, r.xCoefficients + r.xCount}; }
std::vector<double> yOf(const DesignResult& r) { return {r.yCoefficients, r.yCoefficients + r.yCount}; }

void expectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " " << i;
}

} // namespace

// Second-order Butterworth at 0.1 in closed form: with K = tan(0.1 pi) and
// D = 1 + sqrt2 K + K^2 the pole polynomial is
// z^2 - 2 (1 - K^2) / D z + (1 - sqrt2 K + K^2) / D, which is 4 K^2 / D at
// z = 1 and 4 / D at z = -1; the zero polynomial (z +- 1)^2 is 4 there, so
// the low pass has gain D / K^2 and the high pass D.
TEST(DesignFilter, SecondOrderButterworthInClosedForm)
{
    const long double k = tanl(0.1L * 3.14159265358979323846L), q = sqrtl(2.0L) * k;
    const long double d = 1 + q + k * k;
    const DesignerRun run = runDesigner("-Bu -Lp -o 2 -a 0.1");
    ASSERT_NE(run.result, nullptr);
    EXPECT_EQ(run.err, "");
    expectNear(xOf(*run.result), {1, 2, 1}, 0, "x");
    expectNear(yOf(*run.result),
               {static_cast<double>(-(1 - q + k * k) / d), static_cast<double>(2 * (1 - k * k) / d)}, 1e-15,
               "y");
    EXPECT_NEAR(run.result->yCoefficients[0], -0.413, 1e-3);
    EXPECT_NEAR(run.result->yCoefficients[1], 1.143, 1e-3);
    EXPECT_NEAR(run.result->gain, static_cast<double>(d / (k * k)), 1e-12);
    EXPECT_NEAR(run.result->gain, 14.825, 1e-3);
    EXPECT_EQ(cxMagnitude(designerState().coefficients.gainAtNyquist), 0.0);

    const DesignerRun high = runDesigner("-Bu -Hp -o 2 -a 0.1");
    ASSERT_NE(high.result, nullptr);
    expectNear(xOf(*high.result), {1, -2, 1}, 0, "high-pass x");
    expectNear(yOf(*high.result), yOf(*run.result), 1e-15, "high-pass y");
    EXPECT_NEAR(high.result->gain, static_cast<double>(d), 1e-12); // about 1.565 at Nyquist
    EXPECT_NEAR(high.result->gain, 1.565, 1e-3);
}

TEST(DesignFilter, GainsAndCoefficientsOfTheShapes)
{
    const double t1 = std::tan(0.1 * M_PI), t2 = std::tan(0.2 * M_PI);
    const double cosW0 = (1 - t1 * t2) / (1 + t1 * t2); // cos of the band-stop zero angle
    const struct {
        const char* line;
        std::vector<double> x;
        double gain;
    } cases[] = {
        {"-Bu -Bp -o 1 -a 0.1 0.2", {-1, 0, 1}, 4.051},
        {"-Bu -Bs -o 1 -a 0.1 0.2", {1, -2 * cosW0, 1}, 1.325},
        {"-Bu -Hp -o 1 -a 0.25", {-1, 1}, 2},
        {"-Bu -Lp -o 2 -a 0.1 -z", {1}, 0},
    };
    for (const auto& c : cases) {
        const DesignerRun run = runDesigner(c.line);
        ASSERT_NE(run.result, nullptr) << c.line;
        expectNear(xOf(*run.result), c.x, 1e-15, c.line);
        if (c.gain != 0) {
            EXPECT_NEAR(run.result->gain, c.gain, 1e-3) << c.line;
        }
    }
    EXPECT_NEAR(-2 * cosW0, -1.236, 1e-3);

    // The band-pass gain is taken at 0.3 pi, the mean of the raw corners.
    const DesignerRun bandPass = runDesigner("-Bu -Bp -o 1 -a 0.1 0.2");
    const CoefficientState& s = designerState().coefficients;
    EXPECT_EQ(bandPass.result->gain, std::hypot(s.gainAtCentre.im, s.gainAtCentre.re));
    const ComplexValue top[] = {{-1, 0}, {0, 0}, {1, 0}};
    const ComplexValue bottom[] = {
        {-bandPass.result->yCoefficients[0], 0}, {-bandPass.result->yCoefficients[1], 0}, {1, 0}};
    EXPECT_NEAR(bandPass.result->gain, cxMagnitude(ratioAt(top, 2, bottom, 2, unitPhasor(0.3 * M_PI))),
                1e-13);

    // The band-stop gain is the root of the product of the DC and Nyquist gains.
    const DesignerRun bandStop = runDesigner("-Bu -Bs -o 1 -a 0.1 0.2");
    EXPECT_NEAR(bandStop.result->gain, std::sqrt(cxMagnitude(s.gainAtDc) * cxMagnitude(s.gainAtNyquist)),
                1e-14);

    // The first-order high-pass at a quarter: its one y coefficient is the
    // rounding residue of tan(pi/4), not 0.
    const DesignerRun quarter = runDesigner("-Bu -Hp -o 1 -a 0.25");
    ASSERT_EQ(quarter.result->yCount, 1);
    EXPECT_NE(quarter.result->yCoefficients[0], 0.0);
    EXPECT_LT(std::fabs(quarter.result->yCoefficients[0]), 1e-16);
    EXPECT_NEAR(quarter.result->gain, 2.0, 1e-15);

    // Matched z: no zeros, so the input side is the single coefficient 1.
    const DesignerRun matched = runDesigner("-Bu -Lp -o 2 -a 0.1 -z");
    EXPECT_EQ(matched.result->xCount, 1);
    EXPECT_EQ(matched.result->yCount, 2);
}

TEST(DesignFilter, ExtraZeroPairAddsTwoCoefficientsEachSide)
{
    const DesignerRun run = runDesigner("-Bu -Lp -o 2 -a 0.1 -Z 0.3");
    ASSERT_NE(run.result, nullptr);
    EXPECT_EQ(run.result->xCount, 5);
    EXPECT_EQ(run.result->yCount, 4);
    EXPECT_EQ(run.result->yCoefficients[0], 0.0); // poles at the origin
    EXPECT_EQ(run.result->yCoefficients[1], 0.0);
    // (z + 1)^2 (z^2 - 2 cos(0.6 pi) z + 1)
    const double c = -2 * std::cos(0.6 * M_PI);
    expectNear(xOf(*run.result), {1, 2 + c, 2 + 2 * c, 2 + c, 1}, 1e-15, "x");

    const DesignerRun resonator = runDesigner("-Re 10 -Bp -Z 0.3 -a 0.1");
    ASSERT_NE(resonator.result, nullptr);
    EXPECT_EQ(resonator.result->xCount, 5);
    EXPECT_EQ(resonator.result->yCount, 4);
}

TEST(DesignFilter, ResonatorCoefficients)
{
    const DesignerRun run = runDesigner("-Re 10 -Bp -a 0.1");
    ASSERT_NE(run.result, nullptr);
    expectNear(xOf(*run.result), {-1, 0, 1}, 0, "x");
    expectNear(yOf(*run.result), {-0.939, 1.569}, 1e-3, "y");
    // The pole radius r gives y0 = -r^2 exactly as the expansion rounds it.
    const double r = std::exp(-(6.283185307179586 * 0.1 / 20));
    EXPECT_NEAR(run.result->yCoefficients[0], -r * r, 1e-15);
}

TEST(DesignFilter, AFailedRunKeepsThePreviousResult)
{
    const DesignerRun good = runDesigner("-Bu -Lp -o 2 -a 0.1");
    ASSERT_NE(good.result, nullptr);
    DesignResult before;
    std::memcpy(&before, good.result, sizeof before);
    const struct {
        const char* line;
        const char* err;
    } failures[] = {
        {"-Bu -Lp -o 4 -p 0 1 -a 0.1",
         "vorkel: coeff of z^0 is not real; poles/zeros are not complex conjugates\n"},
        {"-Ch 1 -Bp -o 3 -a 0.1 0.2", "vorkel: Chebyshev ripple is 1 dB; must be .lt. 0.0\n"},
        {"-Re 100 -Bp -a 0.001", "vorkel: can't construct resonator: perhaps Q is too low?\n"},
        {"-Bu -Lp -o 3", "vorkel: must specify -a\n"},
    };
    for (const auto& f : failures) {
        const DesignerRun failed = runDesigner(f.line);
        EXPECT_EQ(failed.result, nullptr) << f.line;
        EXPECT_EQ(failed.err, f.err) << f.line;
        EXPECT_EQ(std::memcmp(&before, &designerState().result, sizeof before), 0) << f.line;
    }
    // -l changes nothing.
    const DesignerRun listed = runDesigner("-Bu -Lp -o 2 -a 0.1 -l");
    EXPECT_EQ(std::memcmp(&before, listed.result, sizeof before), 0);
}
