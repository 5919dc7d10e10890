// The sheet's own functions and constants: str2vec, vec2str, rows, cols,
// col, range, transpose, hstack, vstack, the elementwise re, im, abs, sqrt,
// exp, ln, log10, db, round, sin, cos, the column reductions (sum, mean,
// min, max, argmin, argmax), plot, full, and pi.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/language/builtin_support.h"
#include "runner/language/sheet_value.h"

// The longest column range() builds.
inline constexpr double maxRangeLength = 16777216.0;

bool isBuiltinFunction(std::string_view name);
bool isBuiltinConstant(std::string_view name);
std::span<const std::string_view> builtinFunctionNames();
std::span<const std::string_view> builtinConstantNames();

// The value of a constant; name must be one.
Value builtinConstant(std::string_view name);

// Calls the built-in function name; false with a message in error (which
// names the function) for a wrong count or kind of argument or a value
// outside what the function accepts. plot, a built-in that the display
// draws, goes to the plot given.
bool callBuiltin(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error,
                 BuiltinCall plot);
