// Arithmetic on sheet values: complex scalars, and matrices elementwise with
// a scalar broadcast over a matrix. Values without imaginary parts are
// computed as real numbers, so that real inputs give exactly the IEEE
// results of real arithmetic (1/0 is inf, 0/0 is nan, inf*2 is inf).
#pragma once

#include <string>

#include "runner/language/sheet_value.h"

Complex negateScalar(Complex a);
Complex addScalars(Complex a, Complex b);
Complex subtractScalars(Complex a, Complex b);
Complex multiplyScalars(Complex a, Complex b);
Complex divideScalars(Complex a, Complex b);

// op is one of + - * /. False with a message in error for strings, matrices
// of different sizes, or storage the host cannot give.
bool applyBinary(char op, const Value& left, const Value& right, Value& result, std::string& error);
bool negate(const Value& operand, Value& result, std::string& error);
