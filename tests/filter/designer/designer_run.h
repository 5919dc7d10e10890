// Runs the designer on a command line written as blank-separated elements
// (without the program name) and captures what it wrote to standard error.
#pragma once

#include <string>
#include <vector>

#include "filter/designer/design_filter.h"

// The record the tests' runs share, as a program that designs again and
// again keeps one: each test looks into it after its run.
DesignerState& designerRecord();

struct DesignerRun {
    const DesignResult* result = nullptr;
    std::string err;
};

std::vector<std::string> splitElements(const std::string& line);

DesignerRun runDesigner(const std::string& line);
