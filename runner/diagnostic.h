// Messages about a place in a sheet, shown as compilers show them:
//
//   SOURCE:LINE:COLUMN: MESSAGE
//   the line itself
//          ^
//
// COLUMN counts bytes from 1; the caret sits under the character at offset,
// whatever tabs and multi-byte characters come before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string locatedMessage(std::string_view source, std::size_t lineNumber, std::string_view line,
                           std::size_t offset, std::string_view message);
