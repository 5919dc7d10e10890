// The filter designer's single entry: an argument vector in the designer's
// command-line grammar in, a DesignResult out. Its state is module-level and
// overwritten by every run, so runs must not overlap.
#pragma once

#include "filter/designer/coefficients.h"
#include "filter/designer/design_options.h"
#include "filter/designer/pole_placement.h"

struct DesignerState {
    DesignOptions options;
    SPlaneState sPlane;
    PoleZeroSet zPlaneSet;
    CoefficientState coefficients;
    DesignResult result; // the last successful design
};

// Runs the option steps and the design stages. Returns the module's result,
// valid until the next run, or null after writing the reasons to the
// standard error stream; a failed run leaves the previous result in place.
const DesignResult* designFilter(const char* const* arguments);

// The designer's working state after the last run, for inspection.
const DesignerState& designerState();
