// What the runner needs of a terminal, the one place of it that differs
// between systems: whether standard input is one, and reading typed lines,
// with line editing and history where the build found the editing library.
#pragma once

#include <string>

bool standardInputIsTerminal();

// The keys that end input typed at a terminal, for the prompt's greeting.
extern const char* const endOfInputKeys;

class LineReader {
public:
    LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // Shows prompt and reads one line without its newline; false at the end
    // of input. Lines that are not blank go into the history.
    bool read(const char* prompt, std::string& line);
};
