// Messages about a place in a sheet, shown as compilers show them:
//
//   SOURCE:LINE:COLUMN: MESSAGE
//   the line itself
//          ^
//
// COLUMN counts bytes from 1; the caret sits under the character at offset,
// whatever tabs and multi-byte characters come before it. A long line shows
// only the stretch around the caret, so that a message stays a few lines
// whatever the sheet holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most of a line shown, in bytes, and the longest message.
inline constexpr std::size_t echoedLineWidth = 160;
inline constexpr std::size_t longestMessage = 1024;

std::string locatedMessage(std::string_view source, std::size_t lineNumber, std::string_view line,
                           std::size_t offset, std::string_view message);

// text itself when it has at most limit bytes, else its first limit bytes
// and "...": for names and other sheet text inside messages.
std::string abbreviated(std::string_view text, std::size_t limit = 64);
