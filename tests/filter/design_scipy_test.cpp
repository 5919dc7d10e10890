// Butterworth, Bessel and Chebyshev designs of orders 1 to 10 in all four
// shapes against scipy's digital designs (which pre-warp and map as the
// designer does): the z-plane poles and the normalised magnitude response.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter/designer_run.h"
#include "tests/support/python_oracle.h"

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
    const auto expected = runOracle("filter/design_oracle.py", {frequencies}, arguments);
    ASSERT_EQ(expected.size(), 2 * cases.size() + 10);

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.line());
        const DesignerRun run = runDesigner(c.line());
        ASSERT_NE(run.result, nullptr) << run.err;
        const PoleZeroSet& poles = designerState().zPlaneSet;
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
