// What the runner needs of a terminal, the one place of it that differs
// between systems: whether standard input is one; Ctrl-C while the prompt
// runs; and reading typed lines, with line editing, Tab completion and a
// history kept in a file where the build found the editing library.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

bool standardInputIsTerminal();

// The keys that end input typed at a terminal, for the prompt's greeting.
extern const char* const endOfInputKeys;

// While one lives, Ctrl-C no longer ends the process: at the prompt it
// cancels the line, at any other time it is noted (interruptNoted) for the
// statement under way to be dropped once its call returns. A second Ctrl-C
// within a second ends sigplug: at the prompt the reader says so, during
// a statement the process ends at once, as by an uncaught Ctrl-C.
class InterruptCatcher {
public:
    InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;
    ~InterruptCatcher();
};

// A name Tab can complete to; a function's completion opens its "(".
struct Completion {
    std::string name;
    bool isFunction = false;
};
// Every name that Tab may offer, whatever the typed start of it.
using CompletionSource = std::function<std::vector<Completion>()>;

class LineReader {
public:
    // Lines typed are kept in historyFile, the last historyLines of them,
    // read back at the start; none when it is empty.
    LineReader(std::string historyFile, CompletionSource names);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    enum class Outcome {
        Line,      // line holds what was typed, without its newline
        Cancelled, // Ctrl-C: the line is dropped
        End,       // the end of input
        Quit,      // a second Ctrl-C within a second
    };
    // Shows prompt and reads one line. Lines that are not blank go into the
    // history, a line the same as the one before it once.
    Outcome read(const char* prompt, std::string& line);

    static constexpr int historyLines = 1000;

private:
    std::string historyFile_;
    std::string lastLine_;
};
