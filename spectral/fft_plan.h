// The plan of one transform length: its factors, the span tables of the
// passes and the unit roots each pass turns by. Made once for a call and
// read by every transform of that length.
#pragma once

#include <cstdint>

// Capacity of the factor and span tables. Factors are kept from index 1, so
// at most fftFactorCapacity - 1 of them; a 32-bit length needs at most 19.
inline constexpr int32_t fftFactorCapacity = 20;

// e^(-i angle) as cos angle - i sin angle.
struct UnitRoot {
    double re = 1.0, im = 0.0;
};

struct FftPlan {
    int32_t length = 0;
    int32_t factorCount = 0;                   // m
    int32_t factors[fftFactorCapacity] = {};   // f_1 .. f_m; f_1 is applied first
    int32_t spans[fftFactorCapacity] = {};     // P_i = f_1 ... f_(i-1), points combined before step i
    int32_t remaining[fftFactorCapacity] = {}; // R_0 = n, R_i = R_(i-1) / f_i, groups still to come
    int32_t largestFactor = 0;                 // F, which sizes the working arrays
    // Pass i turns offset d by step[i]^d: e^(-i 2 pi / (P_i f_i)), 1 for P_i = 1.
    UnitRoot step[fftFactorCapacity];
    // The root table of pass i starts from e^(-i 2 pi / f_i).
    UnitRoot root[fftFactorCapacity];
};

// Appends one factor; false when the table is full.
bool appendFactor(FftPlan& plan, int32_t factor);
// Fills length and factors (and largestFactor) for n >= 1; false when the
// factors do not fit the table or n < 1.
bool factorizeLength(FftPlan& plan, int32_t n);
// Fills spans and remaining from the factors.
void fillSpans(FftPlan& plan);
// Both, then step and root from the factors and spans.
bool planFft(FftPlan& plan, int32_t n);
