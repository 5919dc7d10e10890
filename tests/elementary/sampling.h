// Where the accuracy tests and the long campaign draw their arguments: the
// whole domain of each function, denser near its zeros, its overflow and
// underflow thresholds, its branch points and, for the trigonometric
// functions, multiples of pi/2 and huge arguments.
#pragma once

#include <vector>

#include "tests/elementary/mpfr_oracle.h"

namespace sampling {

std::vector<oracle::Piece> exp();
std::vector<oracle::Piece> exp10();
std::vector<oracle::Piece> log();
std::vector<oracle::Piece> log10();
std::vector<oracle::Piece> trigonometric();
std::vector<oracle::Piece> atan();
std::vector<oracle::Piece> hyperbolic();
std::vector<oracle::PairPiece> atan2();
std::vector<oracle::PairPiece> hypot();

} // namespace sampling
