/*
 * Detects a console on standard input and reads typed lines, through editline when the build has
 * it and through stdio otherwise. The history belongs to the library rather than to a LineReader,
 * which has no state of its own.
 */
#include "runner/terminal.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifdef SIGPLUG_HAVE_EDITLINE
#include <editline/readline.h>
#endif

bool standardInputIsTerminal()
{
#ifdef _WIN32
    // The null device counts as a character device too; only a console is
    // a terminal.
    DWORD mode;
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    return _isatty(_fileno(stdin)) != 0 && GetConsoleMode(console, &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

#ifdef _WIN32
const char* const endOfInputKeys = "Ctrl-Z and Enter";
#else
const char* const endOfInputKeys = "Ctrl-D";
#endif

#ifdef SIGPLUG_HAVE_EDITLINE

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

} // namespace

LineReader::LineReader() { using_history(); }

LineReader::~LineReader() { clear_history(); }

bool LineReader::read(const char* prompt, std::string& line)
{
    // Output still buffered in stdout has to appear before the prompt.
    std::fflush(stdout);
    char* typed = readline(prompt);
    if (typed == nullptr)
        return false;
    line = typed;
    // readline hands over a malloc'd string, freed once line holds a copy.
    std::free(typed);
    if (!blank(line))
        add_history(line.c_str());
    return true;
}

#else

LineReader::LineReader() = default;
LineReader::~LineReader() = default;

bool LineReader::read(const char* prompt, std::string& line)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    line.clear();
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    // A last line without a newline still counts: a file ending in "ab" gives that line with true,
    // and the next call false.
    return c != EOF || !line.empty();
}

#endif
