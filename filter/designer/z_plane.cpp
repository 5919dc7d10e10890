/*
 * Fills the z-plane set either by mapping the s-plane roots one by one or by placing a two-pole
 * resonator straight from its centre frequency and Q. The band-pass and all-pass resonators share
 * one bisection on the pole angle; the notch needs no search. The extra zero pair and the largest
 * pole magnitude work on a set that is already filled, so they come after one of these.
 */
#include "filter/designer/z_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "elementary/elementary.h"

namespace {

// Fifty halvings shrink the bracket by about 1e15, close to the resolution of a double, so more
// would hardly move the angle.
constexpr int searchIterationLimit = 50;

// Replaces the poles instead of adding to them, so every search step can call it again; the zeros
// are untouched.
void setPolePair(PoleZeroSet& set, double radius, double angle)
{
    set.poleCount = 0;
    appendPole(set, {radius * elementary::cos(angle), radius * elementary::sin(angle)});
    appendPole(set, {radius * elementary::cos(angle), -(radius * elementary::sin(angle))});
}

bool failResonator()
{
    std::fputs("vorkel: can't construct resonator: perhaps Q is too low?\n", stderr);
    return false;
}

struct ResonatorGeometry {
    double theta;  // centre angle, 2 pi alpha1
    double radius; // pole radius exp(-theta / 2Q)
};

// A higher Q brings the radius closer to 1: alpha1 = 0.25 and Q = 10 give theta = 1.5708 and
// radius exp(-0.0785) = 0.924.
ResonatorGeometry resonatorGeometry(const DesignOptions& options)
{
    const double theta = twoPi * options.alpha1;
    const double q = options.resonatorQ;
    return {theta, elementary::exp(-(theta / (q + q)))};
}

// Bisection on the pole angle phi within [lo, hi] until the phase of the
// response at theta vanishes. place sets the iteration's roots for phi and
// expands the zeros into top when they move; diagnostics writes the
// all-pass line.
template <class Place>
bool searchPoleAngle(double theta, double lo, double hi, PoleZeroSet& set, ComplexValue (&top)[3],
                     bool diagnostics, Place place)
{
    ComplexValue bottom[3];
    bool converged = false;
    double phi = theta;
    for (int iterations = 0; !converged;) {
        if (!place(phi) || !polyFromRoots({set.poles, 2}, bottom))
            return false;
        const ComplexValue g = ratioAt(top, 2, bottom, 2, unitPhasor(theta));
        const double rho = g.im / g.re; // tangent of the phase
        if (diagnostics)
            std::fprintf(stderr, "??? thm=%g   g=(%g,%g)   phi=%g\n", phi, g.re, g.im, rho);
        if (rho > 0.0)
            hi = phi;
        else
            lo = phi;
        if (std::fabs(rho) < 1e-10)
            converged = true;
        // The new phi matters only if another pass follows. The set keeps the roots of the last
        // angle tested, and running out of passes still returns true with a warning.
        phi = (hi + lo) * 0.5;
        if (++iterations == searchIterationLimit)
            break;
    }
    if (!converged)
        std::fputs("vorkel: warning: failed to converge\n", stderr);
    return true;
}

} // namespace

// Pre-warped corners land where they were requested: s = 2j tan(pi a) maps to exp(2 pi j a), so a
// = 0.25 gives s = 2j and z = j.
ComplexValue bilinearPoint(ComplexValue s) { return cxDiv(cxAdd({2.0, 0.0}, s), cxSub({2.0, 0.0}, s)); }

namespace {

// Every finite root of the s-plane set, mapped to the z-plane.
void mapRoots(const PoleZeroSet& sPlane, PoleZeroSet& zPlane, ComplexValue (*map)(ComplexValue))
{
    zPlane.poleCount = sPlane.poleCount;
    zPlane.zeroCount = sPlane.zeroCount;
    for (int32_t i = 0; i < sPlane.poleCount; ++i)
        zPlane.poles[i] = map(sPlane.poles[i]);
    for (int32_t i = 0; i < sPlane.zeroCount; ++i)
        zPlane.zeros[i] = map(sPlane.zeros[i]);
}

} // namespace

bool mapBilinear(const PoleZeroSet& sPlane, PoleZeroSet& zPlane)
{
    // z = (2 + s) / (2 - s) with s in units of the sample rate; the zeros at
    // infinity land at z = -1.
    mapRoots(sPlane, zPlane, bilinearPoint);
    // A band-pass of order 2 arrives with 4 poles and 2 zeros and gets 2 more here; a high-pass
    // already has equal counts and gets none.
    while (zPlane.zeroCount < zPlane.poleCount)
        if (!appendZero(zPlane, {-1.0, 0.0}))
            return false;
    return true;
}

// |z| equals exp(re s), so left-half-plane poles land inside the unit circle.
bool mapMatchedZ(const PoleZeroSet& sPlane, PoleZeroSet& zPlane)
{
    // z = e^s for every finite root; zeros at infinity stay there.
    mapRoots(sPlane, zPlane, cxExp);
    return true;
}

bool bandpassResonator(const DesignOptions& options, PoleZeroSet& zPlane)
{
    const ResonatorGeometry shape = resonatorGeometry(options);
    const double q = options.resonatorQ;
    zPlane.zeroCount = 0;
    appendZero(zPlane, {1.0, 0.0});
    appendZero(zPlane, {-1.0, 0.0});
    ComplexValue top[3];
    // These zeros do not depend on phi, so one expansion before the search serves all its passes.
    if (!polyFromRoots({zPlane.zeros, 2}, top))
        return false;
    const double lo = shape.theta - 1.0 / q;
    const double hi = 1.0 / q + shape.theta;
    // With alpha1 = 0.01, theta is 0.0628, so Q = 10 is refused (lo = -0.037) while Q = 20 passes
    // (lo = 0.013).
    if (lo < 0.0 || hi > pi)
        return failResonator();
    return searchPoleAngle(shape.theta, lo, hi, zPlane, top, false, [&](double phi) {
        setPolePair(zPlane, shape.radius, phi);
        return true;
    });
}

bool notchResonator(const DesignOptions& options, PoleZeroSet& zPlane)
{
    const ResonatorGeometry shape = resonatorGeometry(options);
    setPolePair(zPlane, shape.radius, shape.theta);
    zPlane.zeroCount = 0;
    // Zeros exactly on the circle make the response at theta vanish, which leaves no phase to
    // search on.
    appendZero(zPlane, {elementary::cos(shape.theta), elementary::sin(shape.theta)});
    appendZero(zPlane, {elementary::cos(shape.theta), -elementary::sin(shape.theta)});
    return true;
}

bool allpassResonator(const DesignOptions& options, PoleZeroSet& zPlane)
{
    const ResonatorGeometry shape = resonatorGeometry(options);
    const double lo = 0.9 * shape.theta;
    const double hi = 1.1 * shape.theta;
    if (lo < 0.0 || hi > pi)
        return failResonator();
    // Zeros at the reciprocal radius and the same angle as the poles keep the magnitude response
    // flat over frequency.
    const double inverse = 1.0 / shape.radius;
    ComplexValue top[3];
    return searchPoleAngle(shape.theta, lo, hi, zPlane, top, true, [&](double phi) {
        setPolePair(zPlane, shape.radius, phi);
        // The zeros move with phi, so they are reset and expanded again on each pass; without the
        // reset, the first two entries would stay those of the first angle.
        zPlane.zeroCount = 0;
        appendZero(zPlane, {elementary::cos(phi) * inverse, elementary::sin(phi) * inverse});
        appendZero(zPlane, {elementary::cos(phi) * inverse, -(elementary::sin(phi) * inverse)});
        return polyFromRoots({zPlane.zeros, 2}, top);
    });
}

bool appendExtraZero(const DesignOptions& options, PoleZeroSet& zPlane)
{
    // Testing room for both zeros first means the set never ends up with half a pair.
    if (zPlane.zeroCount + 2 > poleZeroCapacity) {
        std::fputs("vorkel: too many zeros; can't do -Z\n", stderr);
        return false;
    }
    const double thetaZ = twoPi * options.alphaZ;
    appendZero(zPlane, {elementary::cos(thetaZ), elementary::sin(thetaZ)});
    appendZero(zPlane, {elementary::cos(thetaZ), -elementary::sin(thetaZ)});
    // Poles at the origin only delay the output, and keep the numerator degree from exceeding the
    // denominator's. A resonator with 2 poles and 2 zeros gets 2 of them.
    while (zPlane.poleCount < zPlane.zeroCount)
        if (!appendPole(zPlane, {0.0, 0.0}))
            return false;
    return true;
}

double largestPoleMagnitude(const PoleZeroSet& zPlane)
{
    double largest = 0;
    for (int32_t k = 0; k < zPlane.poleCount; ++k)
        largest = std::max(largest, cxMagnitude(zPlane.poles[k]));
    return largest;
}
