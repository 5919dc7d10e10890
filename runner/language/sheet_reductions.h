// sum, mean, min, max, argmin and argmax of each column. A vector (one
// column or one row) gives a number; a matrix one number per column, as a
// row. Sums run down the rows in order and mean is the sum over the count.
// min, max and their positions need real values: a complex matrix is
// refused rather than ordered by some convention. A nan wins, as in numpy:
// the minimum of a column holding one is nan, and argmin is its row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/language/sheet_value.h"

bool reduceColumns(std::string_view name, const std::vector<Value>& arguments, Value& result,
                   std::string& error);
