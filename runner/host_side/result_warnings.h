// Warnings about what a registered function returned although it
// succeeded, shown where numpy would say "invalid value encountered": a
// result that holds NaN or infinite values none of its arguments held.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/language/sheet_value.h"

// "32 of 32 values are NaN (d = 0 segments?)", with the function's hint at
// the cause when it gave one; "" when every value of the result is finite,
// when an argument held a value that is not, or when an argument names a
// file, whose values the runner cannot see.
std::string nonFiniteWarning(const Value& result, const std::vector<Value>& arguments, std::string_view hint);
