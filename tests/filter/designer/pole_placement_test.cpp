/*
 * Compares s-plane poles and zeros with values worked out from the filter formulas. Prototype
 * tests rebuild the poles from the parsed options before a band transform is applied, while the
 * band tests read the finished s-plane set from the shared record after a full run. Order matters
 * throughout, because poles are compared index by index. The closing test fills a table by hand to
 * reach its capacity limit.
 */
#include "filter/designer/pole_placement.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter/designer/designer_run.h"

namespace {

// Refers to the set of the latest run; copy it to compare two runs.
const PoleZeroSet& sPlane() { return designerRecord().sPlane.sPlaneSet; }

// The ASSERT on the count leaves this helper before the loop, so a short set isn't read beyond its
// count, but the calling test goes on.
void expectPoles(const std::vector<ComplexValue>& expected, double tolerance, const std::string& what)
{
    ASSERT_EQ(sPlane().poleCount, static_cast<int32_t>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(sPlane().poles[i].re, expected[i].re, tolerance) << what << " pole " << i;
        EXPECT_NEAR(sPlane().poles[i].im, expected[i].im, tolerance) << what << " pole " << i;
    }
}

// The prototype alone, before any band transform.
std::vector<ComplexValue> prototype(const std::string& line)
{
    // The run is needed for its parsed options alone; its own s-plane set has already been through
    // the band transform and can't serve as the prototype. Defaults are then applied to a copy,
    // which leaves the record as the run left it.
    const DesignerRun run = runDesigner(line); // sets up the options
    DesignOptions options = designerRecord().options;
    applyOptionDefaults(options);
    // Starts from zero counts, so the poles found afterwards come from this one call.
    SPlaneState state{};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(placePrototypePoles(options, state)) << line;
    testing::internal::GetCapturedStderr();
    // Copies the filled part of the table, as state ends with this function.
    return {state.sPlaneSet.poles, state.sPlaneSet.poles + state.sPlaneSet.poleCount};
}

// A tolerance of 0 asks for equal values; it is used for the Bessel poles, which must come out as
// the very constants written below.
void expectSame(const std::vector<ComplexValue>& actual, const std::vector<ComplexValue>& expected,
                double tolerance, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].re, expected[i].re, tolerance) << what << " pole " << i;
        EXPECT_NEAR(actual[i].im, expected[i].im, tolerance) << what << " pole " << i;
    }
}

// The cosine of 45 degrees, about 0.7071: the Butterworth poles of order 2 lie on the unit circle
// at 135 and 225 degrees.
const double s2 = std::sqrt(0.5);

} // namespace

TEST(PolePlacement, PrototypePolesInTheirOrder)
{
    expectSame(prototype("-Bu -Lp -o 2 -a 0.1"), {{-s2, s2}, {-s2, -s2}}, 2.3e-16, "Butterworth 2");
    // Order 3 puts the poles at 120, 180 and 240 degrees, in that order.
    const auto third = prototype("-Bu -Lp -o 3 -a 0.1");
    expectSame(third, {{-0.5, std::sqrt(0.75)}, {-1, 0}, {-0.5, -std::sqrt(0.75)}}, 1e-15, "Butterworth 3");
    EXPECT_EQ(third[1].im, std::sin(3.141592653589793)); // the residue of sin pi, not 0
    EXPECT_NE(third[1].im, 0.0);
    expectSame(prototype("-Be -Lp -o 3 -a 0.1"),
               {{-1.32267579991, 0}, {-1.04740916101, 0.999264436281}, {-1.04740916101, -0.999264436281}}, 0,
               "Bessel 3");
    // Candidate 0 is the real pole, so the conjugate pair is dropped.
    expectSame(prototype("-Be -Lp -o 3 -p 0 -a 0.1"), {{-1.32267579991, 0}}, 0, "Bessel 3, -p 0");
    expectSame(prototype("-Be -Lp -o 1 -a 0.1"), {{-1, 0}}, 0, "Bessel 1");

    // Chebyshev: the circle squeezed onto the ellipse sinh y, cosh y.
    const double eps = std::sqrt(std::pow(10.0, 0.05) - 1);
    // The 2 is the filter order. For 0.5 dB eps is about 0.349, so 1 / eps is 2.863, its asinh
    // 1.774 and y 0.887; sinh y is then 1.008 and cosh y 1.420.
    const double y = std::asinh(1 / eps) / 2;
    expectSame(prototype("-Ch -0.5 -Lp -o 2 -a 0.1"),
               {{-std::sinh(y) * s2, std::cosh(y) * s2}, {-std::sinh(y) * s2, -std::cosh(y) * s2}}, 1e-15,
               "Chebyshev 2");
    // Rounded figures that don't go through sinh and cosh here, as a check on the formula above:
    // 1.008 * 0.7071 = 0.713 and 1.420 * 0.7071 = 1.004.
    EXPECT_NEAR(prototype("-Ch -0.5 -Lp -o 2 -a 0.1")[0].re, -0.713, 1e-3);
    EXPECT_NEAR(prototype("-Ch -0.5 -Lp -o 2 -a 0.1")[0].im, 1.004, 1e-3);

    // Selection counts left-half-plane candidates only.
    const double c = std::cos(112.5 * M_PI / 180), s = std::sin(112.5 * M_PI / 180);
    // The four candidates lie at 112.5, 157.5, 202.5 and 247.5 degrees. Numbers 0 and 3 form a
    // conjugate pair; 0 and 1 do not, and the missing conjugates are not added.
    expectSame(prototype("-Bu -Lp -o 4 -p 0 3 -a 0.1"), {{c, s}, {c, -s}}, 1e-15, "-p 0 3");
    expectSame(prototype("-Bu -Lp -o 4 -p 0 1 -a 0.1"),
               {{c, s}, {std::cos(157.5 * M_PI / 180), std::sin(157.5 * M_PI / 180)}}, 1e-15, "-p 0 1");
    EXPECT_TRUE(prototype("-Bu -Lp -o 4 -p -a 0.1").empty()); // an empty list keeps nothing
}

TEST(PolePlacement, ChebyshevRefusals)
{
    // The ripple has to be below zero, which nan is not, so it is refused like 0 and 1. At -400 dB
    // the sign is fine, but eps is about 1e20 and 1 / eps so small that y comes out as 0, which
    // would flatten the ellipse.
    const struct {
        const char* line;
        const char* err;
    } cases[] = {
        {"-Ch 0 -Lp -o 2 -a 0.1", "vorkel: Chebyshev ripple is 0 dB; must be .lt. 0.0\n"},
        {"-Ch 1 -Lp -o 2 -a 0.1", "vorkel: Chebyshev ripple is 1 dB; must be .lt. 0.0\n"},
        {"-Ch nan -Lp -o 2 -a 0.1", "vorkel: Chebyshev ripple is nan dB; must be .lt. 0.0\n"},
        {"-Ch -400 -Lp -o 2 -a 0.1", "vorkel: bug: Chebyshev y=0; must be .gt. 0.0\n"},
    };
    for (const auto& c : cases) {
        const DesignerRun run = runDesigner(c.line);
        EXPECT_EQ(run.result, nullptr) << c.line;
        EXPECT_EQ(run.err, c.err) << c.line;
    }
}

TEST(PolePlacement, LowPassIsScaledByThePrewarpedCorner)
{
    runDesigner("-Bu -Lp -o 2 -a 0.1");
    // The corner is bent so that the bilinear transform brings it back to 0.1: tan(0.1 pi) is
    // 0.325, and divided by pi gives 0.103. Multiplying by 2 pi then gives the omega below, 0.650.
    const double prewarped = std::tan(0.1 * M_PI) / M_PI;
    EXPECT_NEAR(designerRecord().sPlane.prewarpedAlpha1, prewarped, 1e-16);
    EXPECT_NEAR(prewarped, 0.103, 1e-3);
    const double omega = 2 * std::tan(0.1 * M_PI); // about 0.650
    expectPoles({{-omega * s2, omega * s2}, {-omega * s2, -omega * s2}}, 1e-15, "pre-warped");
    EXPECT_EQ(sPlane().zeroCount, 0);

    runDesigner("-Bu -Lp -o 2 -a 0.1 -w");
    EXPECT_EQ(designerRecord().sPlane.prewarpedAlpha1, 0.1);
    // Without pre-warping the scale is simply 2 pi * 0.1, about 0.628.
    const double raw = 0.2 * M_PI;
    expectPoles({{-raw * s2, raw * s2}, {-raw * s2, -raw * s2}}, 1e-15, "-w");
}

TEST(PolePlacement, BandTransformsDoubleThePolesInTheirOrder)
{
    // About 0.650 and 1.453, which make w0 0.972 and bw 0.803.
    const double w1 = 2 * std::tan(0.1 * M_PI), w2 = 2 * std::tan(0.2 * M_PI);
    const double w0 = std::sqrt(w1 * w2), bw = w2 - w1;
    // Band-pass of the pole -1: the roots of s^2 + bw s + w0^2.
    const double re = -bw / 2, im = std::sqrt(w0 * w0 - bw * bw / 4);
    runDesigner("-Bu -Bp -o 1 -a 0.1 0.2");
    expectPoles({{re, im}, {re, -im}}, 1e-15, "band-pass");
    EXPECT_NEAR(re, -0.402, 1e-3);
    EXPECT_NEAR(im, 0.885, 1e-3);
    // One zero at s = 0 per prototype pole, half as many as there are poles.
    ASSERT_EQ(sPlane().zeroCount, 1);
    EXPECT_EQ(sPlane().zeros[0].re, 0.0);
    EXPECT_EQ(sPlane().zeros[0].im, 0.0);

    // Band-stop: the same two poles, the - one first, zeros at +-j w0.
    runDesigner("-Bu -Bs -o 1 -a 0.1 0.2");
    // The pole -1 is its own reciprocal, which is why the inverted shape has the same roots.
    expectPoles({{re, -im}, {re, im}}, 1e-15, "band-stop");
    ASSERT_EQ(sPlane().zeroCount, 2);
    EXPECT_NEAR(sPlane().zeros[0].im, w0, 1e-15);
    EXPECT_NEAR(sPlane().zeros[1].im, -w0, 1e-15);
    EXPECT_NEAR(w0, 2 * std::sqrt(std::tan(0.1 * M_PI) * std::tan(0.2 * M_PI)), 1e-15);

    // High-pass inverts and adds a zero at 0 per pole.
    runDesigner("-Bu -Hp -o 2 -a 0.1");
    // Each pole becomes w1 / p. The reciprocal of a pole on the unit circle is its conjugate, so
    // the pair appears in the opposite order to low-pass.
    expectPoles({{-w1 * s2, -w1 * s2}, {-w1 * s2, w1 * s2}}, 1e-15, "high-pass");
    EXPECT_EQ(sPlane().zeroCount, 2);

    // Band shapes keep the prototype order: the 1 + t poles, then the 1 - t ones.
    runDesigner("-Bu -Bp -o 3 -a 0.1 0.2");
    EXPECT_EQ(sPlane().poleCount, 6);
    EXPECT_EQ(sPlane().zeroCount, 3);
    runDesigner("-Bu -Bs -o 3 -a 0.1 0.2");
    EXPECT_EQ(sPlane().poleCount, 6);
    EXPECT_EQ(sPlane().zeroCount, 6);
}

TEST(PolePlacement, DegenerateAndReversedBands)
{
    // Equal corners: zero bandwidth puts every pole at s = 0, silently.
    const DesignerRun equal = runDesigner("-Bu -Bp -o 2 -a 0.1");
    EXPECT_NE(equal.result, nullptr);
    EXPECT_EQ(equal.err, "");
    for (int32_t i = 0; i < sPlane().poleCount; ++i) {
        EXPECT_EQ(sPlane().poles[i].re, 0.0);
        EXPECT_EQ(sPlane().poles[i].im, 0.0);
    }
    // Decreasing corners are used as given.
    runDesigner("-Bu -Bp -o 2 -a 0.2 0.1");
    // Has to be a copy: a reference would show the second run's poles and compare them with
    // themselves.
    const PoleZeroSet reversed = sPlane();
    runDesigner("-Bu -Bp -o 2 -a 0.1 0.2");
    EXPECT_NE(reversed.poles[0].re, sPlane().poles[0].re);
}

TEST(PolePlacement, AppendingToAFullTableIsRefused)
{
    static PoleZeroSet set{};
    // Leaves one free slot for poles and none for zeros, so the first append succeeds and the next
    // two must fail.
    set.poleCount = poleZeroCapacity - 1;
    set.zeroCount = poleZeroCapacity;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(appendPole(set, {1, 2}));
    EXPECT_FALSE(appendPole(set, {3, 4}));
    EXPECT_FALSE(appendZero(set, {3, 4}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(set.poleCount, poleZeroCapacity);
    EXPECT_EQ(set.zeroCount, poleZeroCapacity);
    // The refused pole {3, 4} must not have replaced the last one stored.
    EXPECT_EQ(set.poles[poleZeroCapacity - 1].re, 1.0);
    EXPECT_NE(err.find("poles"), std::string::npos);
    EXPECT_NE(err.find("zeros"), std::string::npos);
}
