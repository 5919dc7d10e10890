// Where sheets come from: files, pieces of command-line text and standard
// input, run in order against one set of definitions.
#pragma once

#include <string>
#include <vector>

struct SheetSource {
    enum class Kind { File, Text, StandardInput };
    Kind kind = Kind::File;
    std::string text; // the file's path, or the text itself
};

// The exit status of the first source that fails, else 0. In messages the
// first -e piece is "-e", the k-th "-e#k", standard input "<stdin>".
int runSheetSources(const std::vector<SheetSource>& sources);
