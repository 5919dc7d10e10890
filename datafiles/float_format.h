// Formats from the worksheet reach a printf-style formatter with one double
// each, so only text that consumes exactly that (or nothing) may pass.
#pragma once

#include <string_view>

// True for text holding at most one floating conversion, e, E, f, g or G,
// with flags (-+ #0), a width and a precision given as digits (each at most
// 999999999) and at most the length modifier l, plus any number of %% and
// literal characters.
bool isSingleFloatFormat(std::string_view format);
