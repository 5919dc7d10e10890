// Values as the sheet writes them: numbers in the shortest text that reads
// back to the same double, nan never signed, complex numbers as a+bi, and
// strings quoted as literals; for displays and messages alike.
#pragma once

#include <string>
#include <string_view>

#include "runner/language/sheet_value.h"

std::string formatReal(double x);
// a+bi always.
std::string formatComplex(Complex z);
// The real part alone when the imaginary part is 0, else a+bi.
std::string formatScalar(Complex z);
// A string between double quotes with \" \\ \n \t escaped.
std::string quoteString(std::string_view text);
