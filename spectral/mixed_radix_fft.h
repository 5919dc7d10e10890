// Forward, unscaled complex DFT of any length n >= 1, out of place:
//   Y[k] = sum over j of x[j] e^(-2 pi i j k / n),  k = 0 .. n - 1.
// The length is factored into radices 10, 8, 5, 4, 3 and 2, with every other
// prime handled by a generic odd-radix butterfly. Not reentrant: the host
// calls one user function at a time.
#pragma once

#include <cstdint>

// Capacity of the factor and span tables. Factors are kept from index 1, so
// at most fftFactorCapacity - 1 of them; a 32-bit length needs at most 19.
inline constexpr int32_t fftFactorCapacity = 20;

// The factor plan of one length.
struct FftPlan {
    int32_t length = 0;
    int32_t factorCount = 0;                 // m
    int32_t factors[fftFactorCapacity] = {}; // f_1 .. f_m; f_1 is applied first
    int32_t spans[fftFactorCapacity] = {};   // P_i = f_1 ... f_(i-1), points combined before step i
    int32_t remaining[fftFactorCapacity] = {}; // R_0 = n, R_i = R_(i-1) / f_i, groups still to come
    int32_t largestFactor = 0;               // F, which sizes the working arrays
};

// Appends one factor; false when the table is full.
bool appendFactor(FftPlan& plan, int32_t factor);
// Fills length and factors (and largestFactor) for n >= 1; false when the
// factors do not fit the table or n < 1.
bool factorizeLength(FftPlan& plan, int32_t n);
// Fills spans and remaining from the factors.
void fillSpans(FftPlan& plan);
// Both steps.
bool planFft(FftPlan& plan, int32_t n);

// y = DFT(x) for n >= 1; the four arrays hold n values each and are distinct,
// x is left unchanged. False, with y undefined and a diagnostic on stderr,
// when the working storage cannot be had or n is outside the domain.
bool mixedRadixFft(const double* xRe, const double* xIm, double* yRe, double* yIm, int32_t n);

// Whether the transform may take its wide-register passes where the
// processor has them (the default). Both kinds give the same bits; tests
// turn the wide ones off to see that.
void allowWideFftPasses(bool allowed);
