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
// each sum from left to right. V is double, or a type that holds several
// channels' values and computes each exactly as double arithmetic would; K
// the coefficients in that form.
template <class V, class K>
inline V lowPass6Output(const K (&b)[7], const K (&c)[7], const V& x6, const V& x5, const V& x4, const V& x3,
                        const V& x2, const V& x1, const V& x, const V& y6, const V& y5, const V& y4, const V& y3,
                        const V& y2, const V& y1)
{
    V s = b[6] * x6 + b[5] * x5 + b[4] * x4 + b[3] * x3 + b[2] * x2 + b[1] * x1;
    s = s + b[0] * x;
    const V r = c[6] * y6 + c[5] * y5 + c[4] * y4 + c[3] * y3 + c[2] * y2;
    return (c[1] * y1 + r) + s;
}

// One step for one channel: the new output, with both histories moved on.
inline double lowPass6Step(const LowPass6& f, LowPass6History& h, double x)
{
    const double y = lowPass6Output(f.b, f.c, h.x[0], h.x[1], h.x[2], h.x[3], h.x[4], h.x[5], x, h.y[0], h.y[1],
                                    h.y[2], h.y[3], h.y[4], h.y[5]);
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
