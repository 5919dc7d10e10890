/*
 * Runs one design from argument vector to recurrence coefficients, each stage reading what earlier
 * ones left in the DesignerState and the first failure ending the run.
 */
#include "filter/designer/design_filter.h"

#include "filter/designer/z_plane.h"

namespace {

bool designZPlane(DesignerState& s)
{
    const int32_t flags = s.options.designFlags;
    if (flags & ResonatorFlag) {
        // validateOptions has ensured exactly one of the three resonator shapes, so the last
        // return needs no test.
        if (flags & BandPassFlag)
            return bandpassResonator(s.options, s.zPlaneSet);
        if (flags & BandStopFlag)
            return notchResonator(s.options, s.zPlaneSet);
        return allpassResonator(s.options, s.zPlaneSet);
    }
    if (!placePrototypePoles(s.options, s.sPlane) || !transformBand(s.options, s.sPlane))
        return false;
    return flags & MatchedZFlag ? mapMatchedZ(s.sPlane.sPlaneSet, s.zPlaneSet)
                     : mapBilinear(s.sPlane.sPlaneSet, s.zPlaneSet);
}

} // namespace

const DesignResult* designFilter(const char* const* arguments, DesignerState& state)
{
    if (!parseDesignArguments(arguments, state.options, state.hooks) || !validateOptions(state.options))
        return nullptr;
    // The later stages read alpha2 and poleSelection, so the defaults must be in place first.
    applyOptionDefaults(state.options);
    if (!designZPlane(state))
        return nullptr;
    if ((state.options.designFlags & ExtraZeroFlag) && !appendExtraZero(state.options, state.zPlaneSet))
        return nullptr;
    if (!computeCoefficients(state.options, state.zPlaneSet, state.coefficients))
        return nullptr;
    // result is written only here, once nothing more can fail.
    fillDesignResult(state.options, state.coefficients, state.result);
    return &state.result;
}
