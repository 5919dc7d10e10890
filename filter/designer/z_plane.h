// The z-plane stage: the s-plane set mapped by the bilinear or the matched
// z-transform, or a 2-pole resonator placed directly, and the optional extra
// zero pair of -Z. The resonators and the extra zero use the corner
// frequencies as given, never pre-warped.
#pragma once

#include "filter/designer/complex_value.h"
#include "filter/designer/design_options.h"
#include "filter/designer/pole_placement.h"

// (2 + s) / (2 - s)
ComplexValue bilinearPoint(ComplexValue s);

// Every pole and zero through bilinearPoint, then zeros at -1 up to the pole
// count.
bool mapBilinear(const PoleZeroSet& sPlane, PoleZeroSet& zPlane);
// Every pole and zero through exp; no zeros added.
bool mapMatchedZ(const PoleZeroSet& sPlane, PoleZeroSet& zPlane);

// Zeros at +-1 and poles at radius exp(-theta / 2Q), their angle searched so
// that the response at theta has zero phase. Fails when the bracket
// theta -+ 1/Q leaves 0 .. pi.
bool bandpassResonator(const DesignOptions& options, PoleZeroSet& zPlane);
// Zeros on the unit circle at theta, poles inside at the same angle.
bool notchResonator(const DesignOptions& options, PoleZeroSet& zPlane);
// Poles at radius r and zeros at 1/r, their angle searched like the
// band-pass; one diagnostic line per iteration. Fails when 0.9 theta ..
// 1.1 theta leaves 0 .. pi.
bool allpassResonator(const DesignOptions& options, PoleZeroSet& zPlane);

// Zeros at exp(+-j 2 pi alphaZ), poles at 0 up to the zero count.
bool appendExtraZero(const DesignOptions& options, PoleZeroSet& zPlane);

// The largest |z| of the set's poles, 0 for none: a design is stable only
// when every pole lies inside the unit circle, below 1.
double largestPoleMagnitude(const PoleZeroSet& zPlane);
