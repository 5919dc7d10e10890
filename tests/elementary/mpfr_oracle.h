// MPFR as the oracle of the elementary functions: the correctly rounded
// double of each, the error of an approximation, and the arguments the
// tests draw, with a check that counts misrounded results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <mpfr.h>

#include "elementary/double_double.h"

namespace oracle {

using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// The double nearest f(x) (f(y, x)), subnormals and overflow included.
double rounded(Unary f, double x);
double rounded(Binary f, double y, double x);
// |v 2^k - f| / |f|, f computed with 300 bits.
double relativeError(Unary f, double x, elementary::DoubleDouble v, int k = 0);
double relativeError(Binary f, double y, double x, elementary::DoubleDouble v, int k = 0);
// How far f(x) lies from the nearest rounding boundary (a midpoint between
// doubles), in ulps of the result: 0.5 when on a double, 0 at a tie.
double distanceToMidpoint(Unary f, double x);
double distanceToMidpoint(Binary f, double y, double x);

// Bit equality, every NaN equal to every NaN.
bool sameDouble(double a, double b);

// Random arguments per function and test run: a million, a tenth of that
// under the sanitizers.
std::size_t randomCount();

class Arguments {
public:
    explicit Arguments(uint64_t seed) : rng_(seed) {}
    double anyFinite();                                 // uniform over the finite doubles' bits
    double magnitude(int lowestExponent, int highestExponent); // random sign, exponent and significand
    double uniform(double lo, double hi);
    double near(double x, int ulps);                    // x moved by up to ulps ulps either way
    double nearMultipleOfHalfPi(int bits);              // near k pi/2, k < 2^bits
    double nearMultipleOf(double step, double limit);   // near k step, |k step| < limit
    uint64_t bits() { return rng_(); }
    bool coin() { return (rng_() & 1) != 0; }

private:
    std::mt19937_64 rng_;
};

// A mixture: each draw takes one of the pieces in turn by weight.
struct Piece {
    double weight;
    std::function<double(Arguments&)> draw;
};
std::vector<double> draw(std::size_t count, uint64_t seed, const std::vector<Piece>& pieces);
// The same for functions of two arguments: (y, x) pairs as two columns.
struct PairPiece {
    double weight;
    std::function<std::pair<double, double>(Arguments&)> draw;
};
struct Pairs {
    std::vector<double> ys, xs;
};
Pairs drawPairs(std::size_t count, uint64_t seed, const std::vector<PairPiece>& pieces);

// Misrounded results of ours against the oracle over the arguments: their
// count, and the first few as text.
struct Report {
    std::size_t misrounded = 0;
    std::string examples;
};
Report check(double (*ours)(double), Unary f, const std::vector<double>& xs);
Report check(double (*ours)(double, double), Binary f, const std::vector<double>& ys, const std::vector<double>& xs);

} // namespace oracle
