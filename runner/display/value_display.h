// How the runner shows the value of a display statement: a scalar or a
// string on the line of its text, a matrix a row a line, at the prompt
// with the ends of a long one only.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "runner/language/sheet_value.h"

// How much of a matrix a display shows: every element, or, at the prompt,
// of a long one the first and last rows (and of a wide one the first and
// last columns), with a line "... (99,990 more rows) ..." between.
struct DisplayLimit {
    int32_t rows = 0; // more rows than this show edgeRows at each end; 0: no limit
    int32_t edgeRows = 0;
    int32_t cols = 0; // likewise for columns
    int32_t edgeCols = 0;
};
inline constexpr DisplayLimit fullDisplay{};
inline constexpr DisplayLimit promptDisplay{20, 5, 12, 5};

// The lines of a display statement: "TEXT = VALUE\n", or for a matrix
// "TEXT =\n" then one line per row. Stops between rows, false, when an
// interrupt is noted.
bool displayValue(std::ostream& out, std::string_view text, const Value& value,
                  const DisplayLimit& limit = fullDisplay);

// 99990 as "99,990".
std::string groupedCount(int64_t count);
