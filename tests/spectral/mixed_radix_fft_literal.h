// A slow, literal mixed-radix transform written straight from the method,
// one step at a time and one complex operation at a time, with no regard for
// speed. The fast transform must give the very same bits, so any reordering
// of its arithmetic shows here.
#pragma once

#include <cstdint>
#include <vector>

// The factors f_1 .. f_m of n >= 1 in the order they are applied.
std::vector<int64_t> literalFactors(int64_t n);

// y = DFT(x), both n values long.
void literalFft(const std::vector<double>& xRe, const std::vector<double>& xIm, std::vector<double>& yRe,
                std::vector<double>& yIm);
