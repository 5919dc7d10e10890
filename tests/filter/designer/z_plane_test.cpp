/*
 * Checks the roots in the z-plane that full designer runs leave in the shared record: bilinear and
 * matched-z mapping, the three resonator shapes, and the extra zero pair. Expected roots are
 * computed from the corner and Q, or, where the program searches for a pole angle, judged by the
 * phase that the finished roots give at the centre frequency. The text on standard error is part
 * of the contract too, as it shows refusals, search traces and failed convergence.
 */
#include "filter/designer/z_plane.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter/designer/designer_run.h"

namespace {

// Refers to the latest run's set, so read it before running again.
const PoleZeroSet& zPlane() { return designerRecord().zPlaneSet; }

// Takes a bare table and a count so that it serves poles and zeros alike; the count is checked
// first to keep the loop inside the filled part.
void expectRoots(const ComplexValue* actual, int32_t count, const std::vector<ComplexValue>& expected,
                 double tolerance, const std::string& what)
{
    ASSERT_EQ(count, static_cast<int32_t>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].re, expected[i].re, tolerance) << what << " " << i;
        EXPECT_NEAR(actual[i].im, expected[i].im, tolerance) << what << " " << i;
    }
}

// The line breaks are dropped, and a final one doesn't add an empty element, so the size is the
// number of lines written.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    return found;
}

// The phase of the response at theta that the searches drive to zero.
double phaseAtCentre(double theta)
{
    // Two roots give a polynomial with three coefficients.
    ComplexValue top[3], bottom[3];
    EXPECT_TRUE(polyFromRoots({zPlane().zeros, 2}, top));
    EXPECT_TRUE(polyFromRoots({zPlane().poles, 2}, bottom));
    const ComplexValue g = ratioAt(top, 2, bottom, 2, unitPhasor(theta));
    // The tangent of the phase, which is zero when the response at theta is real, whatever its
    // sign.
    return g.im / g.re;
}

} // namespace

TEST(ZPlane, BilinearZerosByShape)
{
    // Finite s-plane zeros at 0 map to 1, and the zeros still missing are filled in at -1 until
    // there are as many as poles. Band-pass of order 2 shows both: two zeros at 1, then two at -1.
    const struct {
        const char* line;
        int32_t poles;
        std::vector<double> zeroRe; // all zeros real unless band-stop
    } cases[] = {
        {"-Bu -Lp -o 3 -a 0.1", 3, {-1, -1, -1}},
        {"-Bu -Hp -o 3 -a 0.1", 3, {1, 1, 1}},
        {"-Bu -Bp -o 2 -a 0.1 0.2", 4, {1, 1, -1, -1}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(runDesigner(c.line).result, nullptr);
        EXPECT_EQ(zPlane().poleCount, c.poles) << c.line;
        ASSERT_EQ(zPlane().zeroCount, static_cast<int32_t>(c.zeroRe.size())) << c.line;
        for (std::size_t i = 0; i < c.zeroRe.size(); ++i) {
            EXPECT_EQ(zPlane().zeros[i].re, c.zeroRe[i]) << c.line << " zero " << i;
            EXPECT_EQ(zPlane().zeros[i].im, 0.0) << c.line << " zero " << i;
        }
    }
    // Band-stop zeros on the unit circle at +-2 atan(w0 / 2).
    ASSERT_NE(runDesigner("-Bu -Bs -o 2 -a 0.1 0.2").result, nullptr);
    const double w0 = 2 * std::sqrt(std::tan(0.1 * M_PI) * std::tan(0.2 * M_PI));
    // The bilinear map turns s = j w0 into a point of the unit circle at this angle. With w0 about
    // 0.972 it is 0.905, or 0.144 of the sample rate, which lies between the two corners.
    const double angle = 2 * std::atan(w0 / 2);
    expectRoots(zPlane().zeros, zPlane().zeroCount,
                {{std::cos(angle), std::sin(angle)},
                 {std::cos(angle), std::sin(angle)},
                 {std::cos(angle), -std::sin(angle)},
                 {std::cos(angle), -std::sin(angle)}},
                1e-15, "band-stop");
    EXPECT_EQ(bilinearPoint({0, 0}).re, 1.0);
}

TEST(ZPlane, MatchedZMapsRootsByExpAndAddsNone)
{
    ASSERT_NE(runDesigner("-Bu -Lp -o 2 -a 0.1 -z").result, nullptr);
    // The s-plane poles are -w +- jw with w about 0.444, so exp(s) has radius exp(-w), about
    // 0.641, and angle w.
    const double w = 0.2 * M_PI * std::sqrt(0.5); // -z implies no pre-warping
    const double r = std::exp(-w);
    expectRoots(zPlane().poles, zPlane().poleCount,
                {{r * std::cos(w), r * std::sin(w)}, {r * std::cos(w), -r * std::sin(w)}}, 1e-15, "poles");
    // Bilinear mapping would add two zeros at -1 here; matched-z leaves the set without zeros.
    EXPECT_EQ(zPlane().zeroCount, 0);
    ASSERT_NE(runDesigner("-Bu -Hp -o 2 -a 0.1 -z").result, nullptr);
    expectRoots(zPlane().zeros, zPlane().zeroCount, {{1, 0}, {1, 0}}, 0, "high-pass");
    ASSERT_NE(runDesigner("-Bu -Bp -o 2 -a 0.1 0.2 -z").result, nullptr);
    EXPECT_EQ(zPlane().poleCount, 4);
    expectRoots(zPlane().zeros, zPlane().zeroCount, {{1, 0}, {1, 0}}, 0, "band-pass");
}

TEST(ZPlane, BandPassResonatorSearchesThePoleAngle)
{
    const DesignerRun run = runDesigner("-Re 10 -Bp -a 0.1");
    ASSERT_NE(run.result, nullptr);
    EXPECT_EQ(run.err, "");
    const double theta = 0.2 * M_PI;
    // Tests the goal of the search and not the pole angle itself, which generally differs a little
    // from theta.
    EXPECT_LT(std::fabs(phaseAtCentre(theta)), 1e-10);
    // The radius is exp(-theta / (2 Q)) and takes no part in the search: theta is 0.628 and Q is
    // 10, so it is about 0.969.
    const double r = std::exp(-theta / 20);
    EXPECT_NEAR(std::hypot(zPlane().poles[0].re, zPlane().poles[0].im), r, 1e-15);
    EXPECT_EQ(zPlane().poles[1].re, zPlane().poles[0].re);
    EXPECT_EQ(zPlane().poles[1].im, -zPlane().poles[0].im);
    expectRoots(zPlane().zeros, zPlane().zeroCount, {{1, 0}, {-1, 0}}, 0, "zeros");

    // At a quarter of the sample rate the first angle already has zero phase:
    // the poles stay exactly at theta.
    ASSERT_NE(runDesigner("-Re 10 -Bp -a 0.25").result, nullptr);
    // With zeros at 1 and -1 and poles at +-jr, the response at z = j is -2 / (r * r - 1), which
    // is real, so there is nothing to correct. The exact comparisons below rely on the same order
    // of arithmetic as in the program.
    const double quarterR = std::exp(-(0.5 * M_PI / 20));
    EXPECT_EQ(zPlane().poles[0].re, quarterR * std::cos(6.283185307179586 * 0.25));
    EXPECT_EQ(zPlane().poles[0].im, quarterR * std::sin(6.283185307179586 * 0.25));

    // The brackets: theta -+ 1/Q must stay within 0 .. pi.
    const char* refusal = "vorkel: can't construct resonator: perhaps Q is too low?\n";
    // For the first line theta is 0.0063 and 1/Q is 0.01, so the lower end is negative. For the
    // second, 3.079 + 0.1 exceeds pi. With Q = 0 the bracket has no finite width.
    for (const char* line : {"-Re 100 -Bp -a 0.001", "-Re 10 -Bp -a 0.49", "-Re 0 -Bp -a 0.25"}) {
        const DesignerRun refused = runDesigner(line);
        EXPECT_EQ(refused.result, nullptr) << line;
        EXPECT_EQ(refused.err, refusal) << line;
    }
    // lo = 0 exactly is accepted.
    EXPECT_NE(runDesigner("-Re 2 -Bp -a 0.07957747154594767").result, nullptr);
}

TEST(ZPlane, AllPassSearchWritesOneLinePerIteration)
{
    const DesignerRun run = runDesigner("-Re 10 -Ap -a 0.1");
    ASSERT_NE(run.result, nullptr);
    const auto written = lines(run.err);
    ASSERT_GE(written.size(), 2u);
    // The search stops after at most 50 iterations, and each writes one line.
    EXPECT_LE(written.size(), 50u);
    char first[64];
    // The first angle tried is theta itself, the middle of the bracket.
    std::snprintf(first, sizeof first, "??? thm=%g   g=(", 0.2 * M_PI);
    EXPECT_EQ(written[0].rfind(first, 0), 0u) << written[0];
    for (const auto& line : written)
        EXPECT_EQ(line.rfind("??? thm=", 0), 0u) << line;
    // The last line reports the converged tangent of the phase.
    const double rho = std::stod(written.back().substr(written.back().rfind("phi=") + 4));
    // The number is read from behind the last "phi=", whose four characters are skipped.
    EXPECT_LT(std::fabs(rho), 1e-10);
    // Zeros mirror the poles at radius 1/r.
    const double rp = std::hypot(zPlane().poles[0].re, zPlane().poles[0].im);
    const double rz = std::hypot(zPlane().zeros[0].re, zPlane().zeros[0].im);
    EXPECT_NEAR(rp * rz, 1.0, 1e-15);

    EXPECT_NE(runDesigner("-Re 10 -Ap -a 0.45").result, nullptr);
    // Here the limit on the corner doesn't come from 1/Q: 0.46 is refused even with Q = 1e9,
    // whereas 0.45 passes with Q = 10. A corner below zero is refused as well.
    for (const char* line : {"-Re 10 -Ap -a 0.46", "-Re 1e9 -Ap -a 0.46", "-Re 10 -Ap -a -0.01"}) {
        const DesignerRun refused = runDesigner(line);
        EXPECT_EQ(refused.result, nullptr) << line;
        EXPECT_EQ(refused.err, "vorkel: can't construct resonator: perhaps Q is too low?\n") << line;
    }
}

TEST(ZPlane, SearchesThatUseEveryIterationWarnAndGoOn)
{
    // A huge Q makes the bracket so narrow that rounding stalls the phase.
    const DesignerRun bandPass = runDesigner("-Re 1e9 -Bp -a 0.1");
    EXPECT_NE(bandPass.result, nullptr);
    // The band-pass search writes no trace, so the warning is the entire output. The result is
    // still returned, with the last angle tried.
    EXPECT_EQ(bandPass.err, "vorkel: warning: failed to converge\n");
    // A negative Q puts the poles outside the unit circle; 50 "???" lines,
    // then the warning.
    const DesignerRun allPass = runDesigner("-Re -2 -Ap -a 0.1");
    EXPECT_NE(allPass.result, nullptr);
    const auto written = lines(allPass.err);
    // Fifty trace lines and one warning.
    ASSERT_EQ(written.size(), 51u);
    EXPECT_EQ(written.back(), "vorkel: warning: failed to converge");
}

TEST(ZPlane, NotchPlacesItsRootsWithoutSearching)
{
    const DesignerRun run = runDesigner("-Re 10 -Bs -a 0.1");
    ASSERT_NE(run.result, nullptr);
    EXPECT_EQ(run.err, "");
    // Written in the same steps as the program's own arithmetic, since the roots are compared with
    // a tolerance of 0. The zeros sit on the unit circle at theta, and the poles at the same angle
    // just inside it.
    const double theta = 6.283185307179586 * 0.1, r = std::exp(-(theta / 20));
    expectRoots(zPlane().zeros, zPlane().zeroCount,
                {{std::cos(theta), std::sin(theta)}, {std::cos(theta), -std::sin(theta)}}, 0, "zeros");
    expectRoots(zPlane().poles, zPlane().poleCount,
                {{r * std::cos(theta), r * std::sin(theta)}, {r * std::cos(theta), -(r * std::sin(theta))}},
                0, "poles");
}

TEST(ZPlane, ExtraZeroPairPadsThePoles)
{
    ASSERT_NE(runDesigner("-Bu -Lp -o 2 -a 0.1 -Z 0.3").result, nullptr);
    const double c = std::cos(0.6 * M_PI), s = std::sin(0.6 * M_PI);
    // The pair lies at 2 pi * 0.3 = 0.6 pi and comes after the two zeros at -1. Two poles at 0 are
    // added to keep the counts equal; they don't alter the magnitude on the unit circle.
    expectRoots(zPlane().zeros, zPlane().zeroCount, {{-1, 0}, {-1, 0}, {c, s}, {c, -s}}, 1e-15, "zeros");
    EXPECT_EQ(zPlane().poleCount, 4);
    EXPECT_EQ(zPlane().poles[2].re, 0.0);
    EXPECT_EQ(zPlane().poles[3].im, 0.0);

    // The pair is added to a resonator's two zeros as well, giving four of each.
    ASSERT_NE(runDesigner("-Re 10 -Bp -Z 0.3 -a 0.1").result, nullptr);
    EXPECT_EQ(zPlane().zeroCount, 4);
    EXPECT_EQ(zPlane().poleCount, 4);
    EXPECT_EQ(zPlane().poles[2].re, 0.0);

    // With no room for two more zeros the pair is refused.
    static PoleZeroSet full{};
    // One slot is free but the pair needs two. The count must stay as it is, so that half a pair
    // is never stored.
    full.zeroCount = poleZeroCapacity - 1;
    DesignOptions options{};
    options.alphaZ = 0.3;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(appendExtraZero(options, full));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vorkel: too many zeros; can't do -Z\n");
    EXPECT_EQ(full.zeroCount, poleZeroCapacity - 1);
}
