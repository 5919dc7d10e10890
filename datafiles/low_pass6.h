// The 6th-order Butterworth low pass that Decimate runs forward and backward
// over each channel, and the priming that starts it on a signal's first value.
#pragma once

#include <cstdint>
#include <span>

// b[0..6] weigh the new input and the last six inputs, c[1..6] the last six
// outputs; c[0] = 4 D0 is returned beside them but never used.
struct LowPass6 {
    double b[7];
    double c[7];
};

// Coefficients for the cutoff fc, a fraction of the sample rate: the
// bilinear transform with pre-warping of the analogue prototype. Gain 1 at
// zero frequency.
void lowPass6Coefficients(double fc, std::span<double, 7> b, std::span<double, 7> c);
LowPass6 lowPass6(double fc);

// One channel's last six inputs and outputs, oldest first:
// x[0] = x[n-6] ... x[5] = x[n-1], and likewise y.
struct LowPass6History {
    double x[6];
    double y[6];
};

// y[n] = (c1 y[n-1] + (c6 y[n-6] + ... + c2 y[n-2])) + ((b6 x[n-6] + ... + b1 x[n-1]) + b0 x[n]),
// each sum from left to right; the histories move on by one.
inline double lowPass6Step(const LowPass6& f, LowPass6History& h, double x)
{
    double s = f.b[6] * h.x[0] + f.b[5] * h.x[1] + f.b[4] * h.x[2] + f.b[3] * h.x[3] + f.b[2] * h.x[4] +
               f.b[1] * h.x[5];
    s = s + f.b[0] * x;
    const double r = f.c[6] * h.y[0] + f.c[5] * h.y[1] + f.c[4] * h.y[2] + f.c[3] * h.y[3] + f.c[2] * h.y[4];
    const double y = (f.c[1] * h.y[5] + r) + s;
    for (int k = 0; k < 5; ++k) {
        h.x[k] = h.x[k + 1];
        h.y[k] = h.y[k + 1];
    }
    h.x[5] = x;
    h.y[5] = y;
    return y;
}

// Starts a channel on its first value x0 as if the signal had risen from 0
// to x0 over 18 equal steps: inputs (k x0) phi for k = 0 ... 18, with phi the
// single-precision 1/18 (the product formed in double precision), outputs
// from rest. The first six ramp values fill the input history, the other
// thirteen are filtered; returns the last output.
double primeLowPass6(const LowPass6& f, LowPass6History& h, int16_t x0);
