#include "filter/designer/design_filter.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter/designer/designer_run.h"
#include "tests/support/python_oracle.h"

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
    EXPECT_EQ(cxMagnitude(designerRecord().coefficients.gainAtNyquist), 0.0);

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
    const CoefficientState& s = designerRecord().coefficients;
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
        EXPECT_EQ(std::memcmp(&before, &designerRecord().result, sizeof before), 0) << f.line;
    }
    // -l changes nothing.
    const DesignerRun listed = runDesigner("-Bu -Lp -o 2 -a 0.1 -l");
    EXPECT_EQ(std::memcmp(&before, listed.result, sizeof before), 0);
}

// Butterworth, Bessel and Chebyshev designs of orders 1 to 10 in all four
// shapes against scipy's digital designs (which pre-warp and map as the
// designer does): the z-plane poles and the normalised magnitude response.
namespace {

struct Case {
    std::string kind, shape;
    int order;
    double alpha1, alpha2, rippleDb;

    std::string line() const
    {
        std::string text = "-";
        text += kind;
        if (kind == "Ch")
            text.append(" ").append(std::to_string(rippleDb));
        text.append(" -").append(shape).append(" -o ").append(std::to_string(order));
        text.append(" -a ").append(std::to_string(alpha1));
        if (shape == "Bp" || shape == "Bs")
            text.append(" ").append(std::to_string(alpha2));
        return text;
    }
    std::string oracleArgument() const
    {
        std::string text = kind;
        for (const std::string& field : {std::to_string(order), shape, std::to_string(alpha1),
                                         std::to_string(alpha2), std::to_string(rippleDb)})
            text.append(":").append(field);
        return text;
    }
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const char* kind : {"Bu", "Be", "Ch"})
        for (int order = 1; order <= 10; ++order) {
            const double ripple = order % 2 != 0 ? -0.5 : -1.0;
            cases.push_back({kind, "Lp", order, 0.1, 0.1, ripple});
            cases.push_back({kind, "Hp", order, 0.15, 0.15, ripple});
            cases.push_back({kind, "Bp", order, 0.1, 0.2, ripple});
            cases.push_back({kind, "Bs", order, 0.12, 0.3, ripple});
        }
    return cases;
}

using Complex = std::complex<long double>;

// |top(z) / bottom(z)| / gain on the unit circle, from the recurrence's own
// coefficients: top = sum x[i] z^i, bottom = z^yCount - sum y[i] z^i.
long double normalisedMagnitude(const DesignResult& r, long double frequency)
{
    const Complex z = std::polar(1.0L, 2 * 3.14159265358979323846264L * frequency);
    Complex top = 0, bottom = 1;
    for (int i = r.xCount - 1; i >= 0; --i)
        top = top * z + static_cast<long double>(r.xCoefficients[i]);
    for (int i = r.yCount - 1; i >= 0; --i)
        bottom = bottom * z - static_cast<long double>(r.yCoefficients[i]);
    return std::abs(top / bottom) / r.gain;
}

// The same from the z-plane roots in product form, free of the rounding of
// high-order coefficients.
long double rootMagnitude(const PoleZeroSet& set, long double gain, long double frequency)
{
    const Complex z = std::polar(1.0L, 2 * 3.14159265358979323846264L * frequency);
    Complex h = 1;
    for (int i = 0; i < set.zeroCount; ++i)
        h *= z - Complex(set.zeros[i].re, set.zeros[i].im);
    for (int i = 0; i < set.poleCount; ++i)
        h /= z - Complex(set.poles[i].re, set.poles[i].im);
    return std::abs(h) / gain;
}

// Every expected pole matched to a distinct designed pole.
double worstPoleDistance(const PoleZeroSet& set, const std::vector<double>& expected)
{
    std::vector<bool> used(set.poleCount, false);
    double worst = 0;
    for (std::size_t k = 0; k + 1 < expected.size(); k += 2) {
        const std::complex<double> e(expected[k], expected[k + 1]);
        int best = -1;
        double bestDistance = INFINITY;
        for (int i = 0; i < set.poleCount; ++i) {
            const double d = std::abs(std::complex<double>(set.poles[i].re, set.poles[i].im) - e);
            if (!used[i] && d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        if (best < 0)
            return INFINITY;
        used[best] = true;
        worst = std::max(worst, bestDistance);
    }
    return worst;
}

} // namespace

TEST(DesignAgainstScipy, PolesAndNormalisedMagnitudeOfEveryKindOrderAndShape)
{
    const auto cases = allCases();
    std::vector<double> frequencies;
    for (int k = 0; k <= 40; ++k)
        frequencies.push_back(0.005 + 0.49 * k / 40);
    std::vector<std::string> arguments;
    for (const auto& c : cases)
        arguments.push_back(c.oracleArgument());
    const auto expected = runOracle("filter/designer/design_filter_oracle.py", {frequencies}, arguments);
    ASSERT_EQ(expected.size(), 2 * cases.size() + 10);

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.line());
        const DesignerRun run = runDesigner(c.line());
        ASSERT_NE(run.result, nullptr) << run.err;
        const PoleZeroSet& poles = designerRecord().zPlaneSet;
        const std::vector<double>& expectedPoles = expected[2 * k];
        ASSERT_EQ(static_cast<std::size_t>(2 * poles.poleCount), expectedPoles.size());
        // The Bessel table holds twelve significant digits; its order-10
        // entries stand 1.4e-10 off scipy's.
        EXPECT_LT(worstPoleDistance(poles, expectedPoles), c.kind == "Be" ? 1e-10 : 1e-13);

        const std::vector<double>& expectedMagnitude = expected[2 * k + 1];
        ASSERT_EQ(expectedMagnitude.size(), frequencies.size());
        // The roots against scipy's, normalised at the same reference.
        long double reference = 0;
        if (c.shape == "Lp")
            reference = rootMagnitude(poles, 1, 0);
        else if (c.shape == "Hp")
            reference = rootMagnitude(poles, 1, 0.5);
        else if (c.shape == "Bp")
            reference = rootMagnitude(poles, 1, (c.alpha1 + c.alpha2) / 2);
        else
            reference = sqrtl(rootMagnitude(poles, 1, 0) * rootMagnitude(poles, 1, 0.5));
        // The recurrence itself, scaled by the design's gain: expanded to
        // degree 20, the polynomials lose digits near clustered poles.
        const double coefficientTolerance = c.order <= 6 ? 1e-9 : 1e-5;
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            const double e = expectedMagnitude[i];
            EXPECT_NEAR(static_cast<double>(rootMagnitude(poles, 1, frequencies[i]) / reference), e, 1e-10)
                << "roots at " << frequencies[i];
            EXPECT_NEAR(static_cast<double>(normalisedMagnitude(*run.result, frequencies[i])), e,
                        coefficientTolerance * std::max(1.0, e))
                << "recurrence at " << frequencies[i];
        }
    }

    // The pole table is scipy's magnitude-normalised Bessel prototype to
    // within its twelve digits (order 10 to 1.4e-10).
    for (int n = 1; n <= 10; ++n) {
        const std::vector<double>& prototype = expected[2 * cases.size() + n - 1];
        ASSERT_EQ(prototype.size(), static_cast<std::size_t>(2 * n));
        const int first = n * n / 4;
        for (int i = 0; i < (n + 1) / 2; ++i) {
            const ComplexValue stored = besselPoleTable[first + i];
            double nearest = INFINITY;
            for (int k = 0; k < n; ++k)
                nearest = std::min(
                    nearest, std::hypot(stored.re - prototype[2 * k], stored.im - prototype[2 * k + 1]));
            EXPECT_LT(nearest, 2e-10) << "order " << n << " entry " << i;
        }
    }
}
