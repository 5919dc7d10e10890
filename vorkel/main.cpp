// vorkel: the filter designer on its own. Prints the designed recurrence
// and exits 0, or leaves the designer's messages on standard error and
// exits 1. Beside the designer's own messages it warns, on standard error,
// where the designer reads what was surely not meant, and names the
// element its usage text was shown for; output and exit status stay as
// they are.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filter/designer/design_filter.h"
#include "filter/designer/recurrence_log.h"
#include "filter/designer/z_plane.h"

namespace {

std::vector<std::string> warnings;

void warn(const std::string& text) { warnings.push_back("vorkel: warning: " + text + "\n"); }

// A number as %g-like formats print it; a NaN as the designer's log writes
// it on every system.
std::string printed(const char* format, double value)
{
    if (std::isnan(value))
        return "nan";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Text the designer reads as a number, as atof and atoi read it: what
// does not read whole (blanks aside) was surely not meant as it is read.
void checkNumberText(const char* element, bool integer)
{
    char* end = nullptr;
    const double value =
        integer ? static_cast<double>(std::strtol(element, &end, 10)) : std::strtod(element, &end);
    const char* rest = end;
    while (*rest == ' ' || *rest == '\t')
        ++rest;
    if (end != element && *rest == '\0')
        return;
    std::string text = "\"";
    text += element;
    text += integer ? "\" is not a whole number: read as " : "\" is not a number: read as ";
    text += printed("%g", value);
    warn(text);
}

// The element the designer showed its usage for, named after the usage.
void nameUsageCause(const char* element, UsageCause cause)
{
    const std::string quoted = std::string("'") + element + "'";
    switch (cause) {
    case UsageCause::NotAnOption:
        warn(quoted + " is not an option, nor the argument of one");
        break;
    case UsageCause::UnknownOption:
        warn("unknown option " + quoted);
        break;
    case UsageCause::MissingArgument:
        warn("option " + quoted + " is missing its argument");
        break;
    }
}

void checkCorner(double alpha)
{
    if (!(alpha > 0 && alpha <= 0.5))
        warn("corner frequency " + printed("%g", alpha) +
             " is not between 0 and 0.5 (a fraction of the sample rate)");
}

void checkDesign(const DesignerState& state, bool designed)
{
    const int32_t flags = state.options.designFlags;
    if (flags & CornersFlag) {
        checkCorner(state.options.alpha1);
        if ((flags & (BandPassFlag | BandStopFlag)) && !(flags & ResonatorFlag) &&
            state.options.alpha2 != state.options.alpha1)
            checkCorner(state.options.alpha2);
    }
    if (!designed)
        return;
    const double largest = largestPoleMagnitude(state.zPlaneSet);
    if (largest >= 1)
        warn("the filter is unstable: a pole has |z| = " + printed("%.3g", largest));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        showDesignerUsage(stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vorkel (sigplug) " SIGPLUG_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    DesignerState designer;
    designer.hooks = {checkNumberText, nameUsageCause};
    const DesignResult* design = designFilter(argv, designer);
    checkDesign(designer, design != nullptr);
    for (const std::string& warning : warnings)
        std::fputs(warning.c_str(), stderr);
    if (design == nullptr)
        return 1;
    writeRecurrence(*design, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
