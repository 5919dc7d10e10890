// The hardest arguments to round that we know of, per function: results that
// lie closest to a midpoint between two doubles (found by
// scripts/elementary-campaign, which reports the closest it meets), ties and
// exact results, and the double nearest a multiple of pi/2.
#pragma once

#include <vector>

namespace hard_cases {

struct Pair {
    double y, x;
};

extern const std::vector<double> exp, exp10, log, log10, sin, cos, tan, atan, sinh, cosh;
extern const std::vector<Pair> atan2, hypot;

} // namespace hard_cases
