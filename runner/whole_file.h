// Writes a file whole or not at all: the text goes to a temporary beside
// it, which then replaces the file, so that a failure never leaves a part.
#pragma once

#include <string>
#include <string_view>

// False with the reason in error ("cannot write "PATH": REASON").
bool writeWholeFile(const std::string& path, std::string_view text, std::string& error);
