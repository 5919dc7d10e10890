#include "filter/designer/pole_placement.h"

#include <cmath>
#include <cstdio>

#include "elementary/elementary.h"
#include "host/printed_number.h"

const ComplexValue besselPoleTable[besselPoleCount] = {
    {-1.0, 0.0},
    {-1.10160133059, 0.636009824757},
    {-1.32267579991, 0.0},
    {-1.04740916101, 0.999264436281},
    {-1.37006783055, 0.410249717494},
    {-0.99520876435, 1.25710573945},
    {-1.50231627145, 0.0},
    {-1.38087732586, 0.717909587627},
    {-0.957676548563, 1.47112432073},
    {-1.57149040362, 0.320896374221},
    {-1.3818580976, 0.971471890712},
    {-0.930656522947, 1.66186326894},
    {-1.68436817927, 0.0},
    {-1.61203876622, 0.589244506931},
    {-1.3789032168, 1.1915667778},
    {-0.909867780623, 1.83645135304},
    {-1.7574084004, 0.272867575103},
    {-1.63693941813, 0.822795625139},
    {-1.37384121764, 1.38835657588},
    {-0.892869718847, 1.99832584364},
    {-1.85660050123, 0.0},
    {-1.80717053496, 0.512383730575},
    {-1.65239648458, 1.03138956698},
    {-1.36758830979, 1.56773371224},
    {-0.878399276161, 2.14980052431},
    {-1.92761969145, 0.241623471082},
    {-1.84219624443, 0.727257597722},
    {-1.6618102414, 1.22110021857},
    {-1.36069227838, 1.73350574267},
    {-0.865756901707, 2.29260483098},
};

namespace {

// Appends to one of the set's tables; the table is named in the message.
bool appendRoot(ComplexValue (&roots)[poleZeroCapacity], int32_t& count, ComplexValue root, const char* what)
{
    if (count >= poleZeroCapacity) {
        std::fprintf(stderr, "vorkel: no room for more than %d %s\n", poleZeroCapacity, what);
        return false;
    }
    roots[count++] = root;
    return true;
}

} // namespace

bool appendPole(PoleZeroSet& set, ComplexValue pole)
{
    return appendRoot(set.poles, set.poleCount, pole, "poles");
}

bool appendZero(PoleZeroSet& set, ComplexValue zero)
{
    return appendRoot(set.zeros, set.zeroCount, zero, "zeros");
}

bool offerPole(ComplexValue candidate, uint32_t& selection, PoleZeroSet& set)
{
    if (!(candidate.re < 0.0))
        return true;
    const bool keep = (selection & 1u) != 0;
    selection >>= 1;
    return !keep || appendPole(set, candidate);
}

bool placePrototypePoles(const DesignOptions& options, SPlaneState& state)
{
    PoleZeroSet& set = state.sPlaneSet;
    set.poleCount = 0;
    // Each left-half-plane candidate consumes one bit of a copy of the selection.
    uint32_t selection = options.poleSelection;
    const int32_t n = options.filterOrder;

    if (options.designFlags & BesselFlag) {
        int32_t i = n * n / 4;
        if (n % 2 != 0 && !offerPole(besselPoleTable[i++], selection, set))
            return false;
        for (int32_t pair = 0; pair < n / 2; ++pair, ++i)
            if (!offerPole(besselPoleTable[i], selection, set) ||
                !offerPole(cxConj(besselPoleTable[i]), selection, set))
                return false;
    }

    if (options.designFlags & (ButterworthFlag | ChebyshevFlag)) {
        // 2n points evenly round the unit circle; n of them lie in the left half.
        for (int32_t i = 0; i < 2 * n; ++i) {
            const double theta = n % 2 != 0 ? i * pi / n : (i + 0.5) * pi / n;
            if (!offerPole(unitPhasor(theta), selection, set))
                return false;
        }
    }

    if (options.designFlags & ChebyshevFlag) {
        if (!(options.rippleDb < 0.0)) {
            printNumber(stderr, "vorkel: Chebyshev ripple is %g dB; must be .lt. 0.0\n", options.rippleDb);
            return false;
        }
        // The circle is squeezed onto the ellipse with semi-axes sinh y and
        // cosh y, y = asinh(1/eps) / n.
        const double rip = elementary::exp10(-0.1 * options.rippleDb);
        const double eps = std::sqrt(rip - 1.0);
        const double x = 1.0 / eps;
        const double y = elementary::log(x + std::sqrt(x * x + 1.0)) / n;
        if (!(y > 0.0)) {
            printNumber(stderr, "vorkel: bug: Chebyshev y=%g; must be .gt. 0.0\n", y);
            return false;
        }
        for (int32_t i = 0; i < set.poleCount; ++i) {
            set.poles[i].re = set.poles[i].re * elementary::sinh(y);
            set.poles[i].im = set.poles[i].im * elementary::cosh(y);
        }
    }
    return true;
}

bool transformBand(const DesignOptions& options, SPlaneState& state)
{
    const int32_t flags = options.designFlags;
    if (flags & (NoPrewarpFlag | MatchedZFlag)) {
        state.prewarpedAlpha1 = options.alpha1;
        state.prewarpedAlpha2 = options.alpha2;
    } else {
        // The bilinear transform compresses frequency as tan: pre-compensate.
        state.prewarpedAlpha1 = elementary::tan(pi * options.alpha1) * 0.3183098861837907;
        state.prewarpedAlpha2 = elementary::tan(pi * options.alpha2) * 0.3183098861837907;
    }
    const double omega1 = twoPi * state.prewarpedAlpha1;
    const double omega2 = twoPi * state.prewarpedAlpha2;

    PoleZeroSet& set = state.sPlaneSet;
    const int32_t m = set.poleCount;
    set.zeroCount = 0;

    if (flags & LowPassFlag) {
        // s -> s / omega1: the poles scale by omega1, no finite zeros.
        for (int32_t i = 0; i < m; ++i)
            set.poles[i] = cxMul(set.poles[i], {omega1, 0.0});
        return true;
    }
    if (flags & HighPassFlag) {
        // s -> omega1 / s: poles invert, every pole brings a zero at 0.
        for (int32_t i = 0; i < m; ++i) {
            set.poles[i] = cxDiv({omega1, 0.0}, set.poles[i]);
            if (!appendZero(set, {0.0, 0.0}))
                return false;
        }
        return true;
    }

    // Band-pass s -> (s^2 + w0^2) / (bw s) and band-stop s -> bw s / (s^2 + w0^2):
    // each prototype pole p gives the two roots hba (1 +- sqrt(1 - (w0/hba)^2)),
    // hba = p bw / 2 (band-pass) or bw / (2 p) (band-stop).
    const bool bandStop = (flags & BandStopFlag) != 0;
    const double omega0 = std::sqrt(omega2 * omega1);
    const double bw = omega2 - omega1;
    ComplexValue lower[poleZeroCapacity];
    for (int32_t i = 0; i < m; ++i) {
        ComplexValue hba = bandStop ? cxDiv({bw, 0.0}, set.poles[i]) : cxMul(set.poles[i], {bw, 0.0});
        hba.re = hba.re * 0.5;
        hba.im = hba.im * 0.5;
        const ComplexValue b = cxDiv({omega0, 0.0}, hba);
        const ComplexValue t = cxSqrt(cxSub({1.0, 0.0}, cxMul(b, b)));
        set.poles[i] = cxMul(hba, cxAdd({1.0, 0.0}, t));
        lower[i] = cxMul(hba, cxSub({1.0, 0.0}, t));
    }
    for (int32_t i = 0; i < m; ++i)
        if (!appendPole(set, lower[i]))
            return false;
    for (int32_t i = 0; i < m; ++i)
        if (!appendZero(set, bandStop ? ComplexValue{0.0, omega0} : ComplexValue{0.0, 0.0}))
            return false;
    if (bandStop)
        for (int32_t i = 0; i < m; ++i)
            if (!appendZero(set, {0.0, -omega0}))
                return false;
    return true;
}
