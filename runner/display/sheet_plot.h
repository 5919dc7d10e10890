// plot(file, Y), plot(file, X, Y), plot(file, X, Y, title),
// plot(file, X, Y, title, x label, y label) and, with a last argument of
// names separated by ';', a legend of one's own: each column of Y (or a
// row vector Y as one line) drawn against the row index or against the
// vector X, written whole as an SVG file. Returns the file name. Named
// settings may follow, pairs of a name and a value: "xlim", [lo, hi] and
// "ylim", [lo, hi] (the axis ends there), "logx", 1 and "logy", 1 (base-10
// axes), "marker", 0 or 1 (markers at every point; by default on series
// of at most 32 points).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/language/sheet_value.h"

bool plotToFile(std::string_view name, const std::vector<Value>& arguments, Value& result,
                std::string& error);

// Harnesses that feed random text to the runner turn file output off, so
// that no text can write a file where it runs; plot then fails with a message.
void allowPlotFiles(bool allowed);
