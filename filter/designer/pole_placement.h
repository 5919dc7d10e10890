// The s-plane stage of the classic designs: the normalised low-pass
// prototype (Bessel, Butterworth or Chebyshev poles, thinned by -p), then the
// scaling and transform to the requested shape at the corner frequencies.
#pragma once

#include <cstdint>

#include "filter/designer/complex_value.h"
#include "filter/designer/design_options.h"

inline constexpr int32_t poleZeroCapacity = 256;

struct PoleZeroSet {
    ComplexValue poles[poleZeroCapacity]; // 0 .. poleCount - 1 in use
    ComplexValue zeros[poleZeroCapacity]; // 0 .. zeroCount - 1 in use
    int32_t poleCount;
    int32_t zeroCount;
};

// Append to a full table fails with a message on the standard error stream.
bool appendPole(PoleZeroSet& set, ComplexValue pole);
bool appendZero(PoleZeroSet& set, ComplexValue zero);

inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;

struct SPlaneState {
    PoleZeroSet sPlaneSet;
    double prewarpedAlpha1; // corners after pre-warping, or as given with -w or -z
    double prewarpedAlpha2;
};

// Bessel prototype poles for orders 1 to 10: order n starts at n*n/4 with
// the real pole (odd n) and then the upper pole of each conjugate pair.
inline constexpr int32_t besselPoleCount = 30;
extern const ComplexValue besselPoleTable[besselPoleCount];

// Keeps a left-half-plane candidate when the lowest bit of selection is set,
// then shifts selection; a candidate with re >= 0 is dropped unseen.
bool offerPole(ComplexValue candidate, uint32_t& selection, PoleZeroSet& set);

// Fills the poles of the s-plane set with the selected prototype poles.
// Fails (with its message) only for a Chebyshev ripple that is not negative
// or one so large that the ellipse degenerates.
bool placePrototypePoles(const DesignOptions& options, SPlaneState& state);

// Pre-warps the corners and transforms the prototype in place to the shape
// of the options, setting its zeros.
bool transformBand(const DesignOptions& options, SPlaneState& state);
