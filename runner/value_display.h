// How the runner prints values: numbers in the shortest text that reads
// back to the same double, nan never signed, complex numbers as a+bi.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "runner/sheet_value.h"

std::string formatReal(double x);
// a+bi always.
std::string formatComplex(Complex z);
// The real part alone when the imaginary part is 0, else a+bi.
std::string formatScalar(Complex z);
// A string between double quotes with \" \\ \n \t escaped.
std::string quoteString(std::string_view text);

// The lines of a display statement: "TEXT = VALUE\n", or for a matrix
// "TEXT =\n" then one line per row.
void displayValue(std::ostream& out, std::string_view text, const Value& value);
