#include "tests/elementary/hard_cases.h"

namespace hard_cases {

// Filled from scripts/elementary-campaign's report of the arguments whose
// results came closest to a midpoint.
const std::vector<double> exp = {};
const std::vector<double> exp10 = {};
const std::vector<double> log = {};
const std::vector<double> log10 = {};
const std::vector<double> sin = {0x1.6ac5b262ca1ffp+849};
const std::vector<double> cos = {0x1.6ac5b262ca1ffp+849};
const std::vector<double> tan = {0x1.6ac5b262ca1ffp+849};
const std::vector<double> atan = {};
const std::vector<double> sinh = {};
const std::vector<double> cosh = {};
const std::vector<Pair> atan2 = {};
const std::vector<Pair> hypot = {};

} // namespace hard_cases
