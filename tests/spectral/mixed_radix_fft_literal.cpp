/*
 * Computes an unscaled forward DFT by mixed-radix passes in a fixed order of operations, as the
 * bit-exact reference for the tests of mixedRadixFft. literalFft factors the length, permutes the
 * input by digit reversal, then runs one pass per factor over the same array. Each pass gathers
 * groups of r values, applies twiddles and calls butterfly, which picks a radix routine by the
 * group's size. rootTable and pass both read the file-level pi, so literalFft sets it before
 * calling either.
 */
#include "tests/spectral/mixed_radix_fft_literal.h"

#include <algorithm>
#include <cmath>

#include "elementary/elementary.h"

namespace {

// Complex values and the four operations the method uses, each written out
// once so that every step below rounds as its formula reads.
struct Complex {
    double re, im;
};

Complex add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex sub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
// (ar + i ai)(br + i bi) = (ar br - ai bi) + i (ar bi + ai br)
Complex mul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
// A real constant times a complex value.
Complex scale(double c, Complex z) { return {c * z.re, c * z.im}; }
// i (u + iv) = -v + iu
Complex timesI(Complex z) { return {-z.im, z.re}; }

// The digits are part of the result: giving the rounded constants more places would change output
// bits and break the exact comparison with the fast transform.
constexpr double a3 = -1.5;
constexpr double b3 = 0.86602540378444;
constexpr double c1 = -1.25;
constexpr double c2 = 0.55901699437495;
constexpr double c3 = -0.95105651629515;
constexpr double c4 = -1.5388417685876;
constexpr double c5 = 0.36327126400268;
constexpr double h8 = 0.70710678118655;

double pi; // set at the start of every transform

void radix2(std::vector<Complex>& z)
{
    const Complex z0 = z[0], z1 = z[1];
    z[0] = add(z0, z1);
    z[1] = sub(z0, z1);
}

void radix3(std::vector<Complex>& z)
{
    const Complex t = add(z[1], z[2]);
    const Complex Z0 = add(z[0], t);
    // With a3 = -1.5 this is z0 - t/2, built from the sum already formed for output 0. Computing
    // z0 - t/2 directly could round differently.
    const Complex m = add(Z0, scale(a3, t));
    const Complex s = scale(b3, sub(z[1], z[2]));
    z[0] = Z0;
    z[1] = sub(m, timesI(s));
    z[2] = add(m, timesI(s));
}

// Takes and returns its values so that radix8 can also run it on half of its inputs. Outputs are
// in natural order: {1, 2, 3, 4} gives p = 4, q = 6, u = v = -2, hence {10, -2+2i, -2, -2-2i}.
std::vector<Complex> radix4Of(std::vector<Complex> z)
{
    const Complex p = add(z[0], z[2]);
    const Complex q = add(z[1], z[3]);
    const Complex u = sub(z[0], z[2]);
    const Complex v = sub(z[1], z[3]);
    return {add(p, q), sub(u, timesI(v)), sub(p, q), add(u, timesI(v))};
}

void radix4(std::vector<Complex>& z) { z = radix4Of(z); }

std::vector<Complex> radix5Of(std::vector<Complex> z)
{
    const Complex t1 = add(z[1], z[4]);
    const Complex t2 = add(z[2], z[3]);
    const Complex t3 = sub(z[1], z[4]);
    // The operands run the other way round from t3, and the signs below rely on it: in s3, t4 ends
    // up with the factor c3 - c4, about +0.588, beside c3 for t3.
    const Complex t4 = sub(z[3], z[2]);
    const Complex t5 = add(t1, t2);
    const Complex Z0 = add(z[0], t5);
    const Complex m1 = add(Z0, scale(c1, t5));
    const Complex m2 = scale(c2, sub(t1, t2));
    // i c3 (t3 + t4) read as i (c3 (t3 + t4)): the real constant scales the
    // sum, and the product with i only swaps and negates.
    const Complex m3 = timesI(scale(c3, add(t3, t4)));
    const Complex s3 = sub(m3, timesI(scale(c4, t4)));
    const Complex s5 = add(m3, timesI(scale(c5, t3)));
    const Complex s2 = add(m1, m2);
    const Complex s4 = sub(m1, m2);
    return {Z0, add(s2, s3), add(s4, s5), sub(s4, s5), sub(s2, s3)};
}

void radix5(std::vector<Complex>& z) { z = radix5Of(z); }

void radix8(std::vector<Complex>& z)
{
    // Even and odd inputs are transformed apart. Outputs k and k + 4 share A_k and the rotated B_k
    // and differ only in the sign of B_k.
    const std::vector<Complex> A = radix4Of({z[0], z[2], z[4], z[6]});
    std::vector<Complex> B = radix4Of({z[1], z[3], z[5], z[7]});
    // h (1 - i) B_1 read as h ((1 - i) B_1): the exact product with 1 - i
    // gives (Re + Im) + i (Im - Re), then h scales both parts; likewise
    // h (-1 - i) B_3.
    B[1] = scale(h8, mul({1.0, -1.0}, B[1]));
    // The full product is kept although -i only swaps and negates: for B_2 = (1, -0.0) the real
    // part comes out as +0.0, where a plain swap would leave -0.0, and the tests compare the signs
    // of zeros.
    B[2] = mul({0.0, -1.0}, B[2]);
    B[3] = scale(h8, mul({-1.0, -1.0}, B[3]));
    for (int k = 0; k < 4; ++k) {
        z[k] = add(A[k], B[k]);
        z[k + 4] = sub(A[k], B[k]);
    }
}

void radix10(std::vector<Complex>& z)
{
    const std::vector<Complex> A = radix5Of({z[0], z[2], z[4], z[6], z[8]});
    // Each index here is the matching one in A plus 5, modulo 10 (6 + 5 gives 1). With this input
    // order the two halves combine without twiddles: output k needs only A and B at k % 5, added
    // for even k and subtracted for odd k.
    const std::vector<Complex> B = radix5Of({z[5], z[7], z[9], z[1], z[3]});
    for (int k = 0; k < 10; ++k)
        z[k] = k % 2 == 0 ? add(A[k % 5], B[k % 5]) : sub(A[k % 5], B[k % 5]);
}

// Handles the sizes without a routine of their own: from literalFactors, primes of 7 and up, and 1
// when n is 1. Inputs j and r - j are folded into sums and differences first, so one set of
// products serves both outputs j and r - j. For r = 1 the loops do not run and the value passes
// through.
void oddRadix(std::vector<Complex>& z, const std::vector<Complex>& trig)
{
    const int64_t r = static_cast<int64_t>(z.size());
    const int64_t h = (r + 1) / 2;
    std::vector<double> vRe(h), vIm(h), wRe(h), wIm(h);
    for (int64_t j = 1; j <= h - 1; ++j) {
        vRe[j] = z[j].re + z[r - j].re;
        vIm[j] = z[j].im - z[r - j].im;
        wRe[j] = z[j].re - z[r - j].re;
        wIm[j] = z[j].im + z[r - j].im;
    }
    std::vector<Complex> Z(r);
    for (int64_t j = 1; j <= h - 1; ++j) {
        Z[j] = z[0];
        Z[r - j] = z[0];
        int64_t k = j;
        for (int64_t l = 1; l <= h - 1; ++l) {
            const double A = trig[k].re * vRe[l];
            const double B = trig[k].im * vIm[l];
            const double C = trig[k].re * wIm[l];
            const double D = trig[k].im * wRe[l];
            Z[j].re = Z[j].re + (A - B);
            Z[j].im = Z[j].im + (C + D);
            Z[r - j].re = Z[r - j].re + (A + B);
            Z[r - j].im = Z[r - j].im + (C - D);
            // k tracks j * l modulo r. Both k and j are below r, so one subtraction is enough:
            // with r = 7 and j = 3 it runs 3, 6, 2.
            k = k + j;
            if (k >= r)
                k = k - r;
        }
    }
    // z_0 plus the sums, added one term at a time onto z_0.
    Z[0] = z[0];
    for (int64_t j = 1; j <= h - 1; ++j)
        Z[0].re = Z[0].re + vRe[j];
    for (int64_t j = 1; j <= h - 1; ++j)
        Z[0].im = Z[0].im + wIm[j];
    z = Z;
}

// Roots e^(-2 pi i j / r) by rotation from the first.
std::vector<Complex> rootTable(int64_t r)
{
    std::vector<Complex> trig(r);
    trig[0] = {1.0, 0.0};
    // A table of one entry has no slot for the rotation stored below.
    if (r == 1)
        return trig;
    const double theta = (pi + pi) / static_cast<double>(r);
    const Complex rotation = {elementary::cos(theta), -elementary::sin(theta)};
    trig[1] = rotation;
    // Each root builds on the rounded one before it, so rounding errors carry along the table.
    // Calling cos and sin for each j would give different bits.
    for (int64_t j = 2; j <= r - 1; ++j)
        trig[j] = mul(trig[j - 1], rotation);
    return trig;
}

void butterfly(std::vector<Complex>& z, const std::vector<Complex>& trig)
{
    switch (z.size()) {
    case 2: radix2(z); break;
    case 3: radix3(z); break;
    case 4: radix4(z); break;
    case 5: radix5(z); break;
    case 8: radix8(z); break;
    case 10: radix10(z); break;
    default: oddRadix(z, trig); break;
    }
}

// Applies one factor r in place. P is the product of the factors already applied and R that of
// those still to come, so P * r * R = n. The roots in trig matter only to oddRadix.
void pass(std::vector<Complex>& y, int64_t P, int64_t r, int64_t R, const std::vector<Complex>& trig)
{
    const double omega = (pi + pi) / static_cast<double>(P * r);
    const Complex step = {elementary::cos(omega), -elementary::sin(omega)};
    Complex t = {1.0, 0.0};
    std::vector<Complex> twiddle(r);
    for (int64_t d = 0; d <= P - 1; ++d) {
        if (P > 1) {
            twiddle[0] = {1.0, 0.0};
            // t is step^d, advanced once per d, and twiddle[b] is t^b by repeated multiplication.
            // The first pass has P = 1 and needs no twiddles.
            twiddle[1] = t;
            for (int64_t b = 2; b <= r - 1; ++b)
                twiddle[b] = mul(t, twiddle[b - 1]);
            t = mul(t, step);
        }
        for (int64_t g = 0; g <= R - 1; ++g) {
            // A group's members lie P apart, starting at offset d of block g. For n = 20 with
            // factors 2 and 10, the second pass has P = 2, so d = 1 gathers y[1], y[3], up to
            // y[19].
            const int64_t a = d + g * P * r;
            std::vector<Complex> z(r);
            for (int64_t b = 0; b <= r - 1; ++b)
                z[b] = y[a + b * P];
            // At d = 0 the twiddles are 1, yet multiplying could still turn a -0.0 into +0.0, so
            // the step is skipped rather than left to do nothing.
            if (P > 1 && d > 0)
                for (int64_t b = 1; b <= r - 1; ++b)
                    z[b] = mul(z[b], twiddle[b]);
            butterfly(z, trig);
            for (int64_t b = 0; b <= r - 1; ++b)
                y[a + b * P] = z[b];
        }
    }
}

} // namespace

// Collects the dedicated radices first, largest first, then the remaining primes in rising order,
// and reverses the list at the end. So 77 is found as 7, 11 and applied as 11, 7.
std::vector<int64_t> literalFactors(int64_t n)
{
    if (n == 1)
        return {1};
    std::vector<int64_t> list;
    int64_t rest = n;
    for (int64_t radix : {10, 8, 5, 4, 3, 2})
        while (rest != 1 && rest % radix == 0) {
            list.push_back(radix);
            rest = rest / radix;
        }
    // At most one 2 can be left, since 8 and 4 are taken out before it. It is merged with the 8
    // nearest the end, as 8 * 2 = 4 * 4: 128 goes from 8, 8, 2 to 8, 4, 4, applied as 4, 4, 8.
    // With no 8, as in 18, the 2 stays.
    if (!list.empty() && list.back() == 2)
        for (int64_t j = static_cast<int64_t>(list.size()) - 2; j >= 0; --j)
            if (list[j] == 8) {
                list[j] = 4;
                list.back() = 4;
                break;
            }
    if (rest > 1) {
        double root = std::sqrt(static_cast<double>(rest));
        // The bound shrinks as factors come out, and the + 1 keeps the root itself in range: for
        // 49, k = 7 is still tried. A remainder above 1 after the loop is prime.
        for (int64_t k = 2; static_cast<double>(k) < root + 1; ++k)
            while (rest % k == 0) {
                list.push_back(k);
                rest = rest / k;
                root = std::sqrt(static_cast<double>(rest));
            }
        if (rest > 1)
            list.push_back(rest);
    }
    std::reverse(list.begin(), list.end());
    return list;
}

void literalFft(const std::vector<double>& xRe, const std::vector<double>& xIm, std::vector<double>& yRe,
                std::vector<double>& yIm)
{
    const int64_t n = static_cast<int64_t>(xRe.size());
    pi = 4.0 * elementary::atan(1.0);

    // f, P and R from index 1 (R also at 0).
    const std::vector<int64_t> found = literalFactors(n);
    const int64_t m = static_cast<int64_t>(found.size());
    std::vector<int64_t> f(m + 2, 0), P(m + 2, 0), R(m + 2, 0);
    for (int64_t i = 1; i <= m; ++i)
        f[i] = found[i - 1];
    P[1] = 1;
    for (int64_t i = 2; i <= m; ++i)
        P[i] = P[i - 1] * f[i - 1];
    R[0] = n;
    for (int64_t i = 1; i <= m; ++i)
        R[i] = R[i - 1] / f[i];

    // Digit reversal, counting the digits up one at a time.
    std::vector<Complex> y(n);
    // c holds the digits of i, lowest first, and k the input index they map to. For n = 20, R is
    // 20, 10, 1: k goes 0, 10, then 20 with c[1] full, so the carry adds 1 - 20 and k becomes 1.
    std::vector<int64_t> c(m + 2, 0);
    int64_t k = 0;
    for (int64_t i = 0; i <= n - 2; ++i) {
        y[i] = {xRe[k], xIm[k]};
        k = k + R[1];
        c[1] = c[1] + 1;
        for (int64_t j = 1; j <= m && c[j] == f[j]; ++j) {
            c[j] = 0;
            k = k + (R[j + 1] - R[j - 1]);
            c[j + 1] = c[j + 1] + 1;
        }
    }
    // The last index maps to itself, and stopping the loop before it keeps the carry from running
    // past the top digit. For n = 1 this is the only copy made.
    y[n - 1] = {xRe[n - 1], xIm[n - 1]};

    for (int64_t i = 1; i <= m; ++i)
        pass(y, P[i], f[i], R[i], rootTable(f[i]));

    // The outputs are written only once the work in y is done, so they may be the same vectors as
    // the inputs.
    yRe.assign(n, 0.0);
    yIm.assign(n, 0.0);
    for (int64_t i = 0; i < n; ++i) {
        yRe[i] = y[i].re;
        yIm[i] = y[i].im;
    }
}
