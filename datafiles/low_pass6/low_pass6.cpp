#include "datafiles/low_pass6/low_pass6.h"

#include <cmath>

#include "elementary/elementary.h"

void lowPass6Coefficients(double fc, std::span<double, 7> b, std::span<double, 7> c)
{
    const double pi = 4.0 * elementary::atan(1.0);
    const double t = elementary::tan(pi * fc);
    const double t2 = t * t;
    const double t6 = t * t * t * t * t * t;

    // The prototype's pole pairs as sections s^2 + k s + 1, k = 2 sin 15,
    // 2 sin 45 and 2 sin 75 degrees; s = (1 - z^-1) / (t (1 + z^-1)) turns
    // each into (1 + k t + t^2) + 2 (t^2 - 1) z^-1 + (1 - k t + t^2) z^-2
    // (over t^2 (1 + z^-1)^2, which gives the binomial numerator).
    const double sqrt2 = std::sqrt(2.0);
    const double sqrt3 = std::sqrt(3.0);
    const double k[3] = {sqrt2 * (sqrt3 - 1.0) / 2.0, sqrt2, sqrt2 * (sqrt3 + 1.0) / 2.0};

    double d[7] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int degree = 0;
    for (const double ks : k) {
        const double section[3] = {1.0 + ks * t + t2, 2.0 * (t2 - 1.0), 1.0 - ks * t + t2};
        double product[7] = {};
        for (int i = 0; i <= degree + 2; ++i) {
            double sum = 0.0;
            for (int j = 0; j <= degree; ++j)
                if (i - j >= 0 && i - j <= 2)
                    sum = sum + d[j] * section[i - j];
            product[i] = sum;
        }
        degree += 2;
        for (int i = 0; i <= degree; ++i)
            d[i] = product[i];
    }

    const double binomial[7] = {1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0};
    for (int i = 0; i <= 6; ++i)
        b[i] = binomial[i] * t6 / d[0];
    for (int i = 1; i <= 6; ++i)
        c[i] = -d[i] / d[0];
    c[0] = 4.0 * d[0];
}

LowPass6 lowPass6(double fc)
{
    LowPass6 f;
    lowPass6Coefficients(fc, f.b, f.c);
    return f;
}

double primeLowPass6(const LowPass6& f, LowPass6History& h, int16_t x0)
{
    const double phi = static_cast<double>(1.0f / 18.0f);
    const auto ramp = [&](int k) { return static_cast<double>(k * x0) * phi; };
    for (int k = 0; k < 6; ++k) {
        h.x[k] = ramp(k);
        h.y[k] = 0.0;
    }
    double y = 0.0;
    for (int k = 6; k <= 18; ++k)
        y = lowPass6Step(f, h, ramp(k));
    return y;
}
