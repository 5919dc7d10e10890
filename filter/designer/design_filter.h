// The filter designer's single entry: an argument vector in the designer's
// command-line grammar in, a DesignResult out. Everything a run works on is
// in the record its caller passes, so runs on records of their own never
// meet.
#pragma once

#include "filter/designer/coefficients.h"
#include "filter/designer/design_options.h"
#include "filter/designer/pole_placement.h"

// One run's working state; a value-initialised record is a fresh one.
struct DesignerState {
    DesignerHooks hooks;        // set by the caller before the run
    DesignOptions options{};
    SPlaneState sPlane{};
    PoleZeroSet zPlaneSet{};
    CoefficientState coefficients{};
    DesignResult result{}; // the last successful design on this record
};

// Runs the option steps and the design stages on state. Returns
// &state.result, or null after writing the reasons to the standard error
// stream; a failed run leaves the result of an earlier one in place.
const DesignResult* designFilter(const char* const* arguments, DesignerState& state);
