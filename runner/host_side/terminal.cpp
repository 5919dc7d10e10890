#include "runner/host_side/terminal.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "runner/language/interruption.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <time.h>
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

namespace {

// Shared with the handler of Ctrl-C.
volatile std::sig_atomic_t readingLine = 0;   // the reader waits for keys
volatile std::sig_atomic_t lineCancelled = 0; // Ctrl-C came while it did
volatile std::sig_atomic_t quitAsked = 0;     // a second one within a second
long long lastInterruptMs = -10000;           // touched by the handler alone

long long nowMs()
{
#ifdef _WIN32
    return static_cast<long long>(GetTickCount64());
#else
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now); // safe in a signal handler
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
}

extern "C" void onInterrupt(int)
{
    const int savedErrno = errno;
#ifdef _WIN32
    // The console calls the handler once, then goes back to the default.
    std::signal(SIGINT, onInterrupt);
#endif
    const long long now = nowMs();
    const bool again = now - lastInterruptMs < 1000;
    lastInterruptMs = now;
    noteInterrupt();
    if (readingLine != 0) {
        lineCancelled = 1;
        if (again)
            quitAsked = 1;
    } else if (again) {
        // A call cannot be left half way: sigplug ends here, as by a Ctrl-C
        // nothing catches. The terminal is in the mode sigplug found it in.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
    }
    errno = savedErrno;
}

#ifndef _WIN32
struct sigaction previousAction;
#endif

} // namespace

InterruptCatcher::InterruptCatcher()
{
#ifdef _WIN32
    std::signal(SIGINT, onInterrupt);
#else
    // Calls and output go on where the key comes: interrupted system calls
    // restart; only the reader's wait for a key sees it.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousAction);
#endif
}

InterruptCatcher::~InterruptCatcher()
{
#ifdef _WIN32
    std::signal(SIGINT, SIG_DFL);
#else
    sigaction(SIGINT, &previousAction, nullptr);
#endif
}

namespace {

#ifndef _WIN32

// One byte that the terminal holds, without waiting: 0 when it holds none.
// A Ctrl-C empties the terminal's input, so what the wait saw may be gone
// by the read, and a read that waited then would wait with Ctrl-C held back.
ssize_t readHeldByte(int fd, unsigned char& byte)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ssize_t got = ::read(fd, &byte, 1);
    const int error = errno;
    fcntl(fd, F_SETFL, flags);
    if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR))
        return 0;
    if (got == 0)
        got = -1; // the terminal hung up
    errno = error;
    return got;
}

// One byte from the terminal, or '\n' for the line's end when Ctrl-C came
// (lineCancelled tells the two apart), or EOF. Ctrl-C is let in only while
// the wait lasts, so that one coming just before it is not missed.
int readByte(std::FILE* stream)
{
    const int fd = fileno(stream);
    sigset_t interrupt, outside;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &outside);
    sigdelset(&outside, SIGINT);
    int key = EOF;
    for (;;) {
        if (lineCancelled != 0) {
            key = '\n';
            break;
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(fd, &ready);
        if (pselect(fd + 1, &ready, nullptr, nullptr, nullptr, &outside) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        unsigned char c;
        const ssize_t got = readHeldByte(fd, c);
        if (got == 1)
            key = c;
        if (got != 0)
            break;
    }
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    return key;
}

// One character, as the terminal's encoding (the locale's) writes it: the
// line editor takes characters, not bytes. Bytes that are no character are
// dropped.
int readKey(std::FILE* stream)
{
    static std::mbstate_t state{};
    for (;;) {
        const int byte = readByte(stream);
        if (byte == EOF || lineCancelled != 0) {
            state = {};
            return byte;
        }
        const char c = static_cast<char>(byte);
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, &c, 1, &state);
        if (used == static_cast<std::size_t>(-2))
            continue;
        if (used == static_cast<std::size_t>(-1)) {
            state = {};
            continue;
        }
        return static_cast<int>(character);
    }
}

#endif

LineReader::Outcome finishRead(bool gotLine)
{
    const bool cancelled = lineCancelled != 0;
    const bool quit = quitAsked != 0;
    readingLine = 0;
    lineCancelled = 0;
    quitAsked = 0;
    if (quit)
        return LineReader::Outcome::Quit;
    if (cancelled)
        return LineReader::Outcome::Cancelled;
    return gotLine ? LineReader::Outcome::Line : LineReader::Outcome::End;
}

} // namespace

#ifdef SIGPLUG_HAVE_EDITLINE

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

CompletionSource completionNames;
std::vector<std::string> offered; // the names that fit the word being completed

char* nextOffered(const char*, int state)
{
    static std::size_t next = 0;
    if (state == 0)
        next = 0;
    return next < offered.size() ? strdup(offered[next++].c_str()) : nullptr;
}

// Names that start with the typed word; nothing inside a string.
char** completeName(const char* text, int start, int)
{
    rl_attempted_completion_over = 1;
    offered.clear();
    bool inString = false;
    for (int k = 0; k < start && rl_line_buffer[k] != '\0'; ++k) {
        if (rl_line_buffer[k] == '\\' && inString && rl_line_buffer[k + 1] != '\0')
            ++k;
        else if (rl_line_buffer[k] == '"')
            inString = !inString;
    }
    if (inString || !completionNames)
        return nullptr;
    const std::string_view typed(text);
    bool function = false;
    for (const Completion& name : completionNames())
        if (name.name.compare(0, typed.size(), typed) == 0) {
            offered.push_back(name.name);
            function = name.isFunction;
        }
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    // A function's name opens its call, unless it is asked about.
    std::string_view before(rl_line_buffer, static_cast<std::size_t>(start));
    while (!before.empty() && (before.back() == ' ' || before.back() == '('))
        before.remove_suffix(1);
    const bool asked = before == "help";
    rl_completion_append_character = offered.size() == 1 && function && !asked ? '(' : '\0';
    return offered.empty() ? nullptr : rl_completion_matches(text, nextOffered);
}

// The folders of path that are missing, made private to the user.
void makeFoldersFor(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

void saveHistory(const std::string& file)
{
    makeFoldersFor(file);
    // A regular file (or none yet) is replaced whole, so that a run that
    // ends half way cannot leave it cut short; anything else, such as
    // /dev/null, is written in place.
    struct stat status {};
    const bool replace = ::lstat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode);
    const std::string written = replace ? file + ".new." + std::to_string(::getpid()) : file;
    const mode_t mask = ::umask(077); // the history is the user's alone
    const bool saved = write_history(written.c_str()) == 0;
    ::umask(mask);
    if (replace && !(saved && std::rename(written.c_str(), file.c_str()) == 0))
        std::remove(written.c_str());
}

} // namespace

LineReader::LineReader(std::string historyFile, CompletionSource names) : historyFile_(std::move(historyFile))
{
    // Typed text in the terminal's encoding, as the user's locale names it,
    // not ASCII alone; where no locale is set, UTF-8, as Python takes it.
    const char* locale = std::setlocale(LC_CTYPE, "");
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    // Set before the library starts, which using_history does.
    rl_getc_function = readKey;
    using_history();
    stifle_history(historyLines);
    if (!historyFile_.empty() && read_history(historyFile_.c_str()) == 0 && history_length > 0)
        if (const HIST_ENTRY* last = history_get(history_base + history_length - 1); last != nullptr)
            lastLine_ = last->line;
    completionNames = std::move(names);
    rl_attempted_completion_function = completeName;
    rl_basic_word_break_characters = " \t\n\"#()[],;:=+-*/";
}

LineReader::~LineReader()
{
    clear_history();
    completionNames = nullptr;
}

LineReader::Outcome LineReader::read(const char* prompt, std::string& line)
{
    std::fflush(stdout);
    readingLine = 1;
    char* typed = readline(prompt);
    const Outcome outcome = finishRead(typed != nullptr);
    if (typed != nullptr)
        line = typed;
    std::free(typed);
    if (outcome != Outcome::Line || blank(line) || line == lastLine_)
        return outcome;
    lastLine_ = line;
    add_history(line.c_str());
    if (!historyFile_.empty())
        saveHistory(historyFile_);
    return outcome;
}

#else

LineReader::LineReader(std::string historyFile, CompletionSource) : historyFile_(std::move(historyFile)) {}
LineReader::~LineReader() = default;

// Plain lines, without editing or history.
LineReader::Outcome LineReader::read(const char* prompt, std::string& line)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    line.clear();
    readingLine = 1;
    int c = EOF;
#ifdef _WIN32
    while ((c = std::getchar()) != EOF && c != '\n')
        line += static_cast<char>(c);
    // The console ends the read at Ctrl-C and calls the handler on a
    // thread of its own: a moment for it to have noted the key.
    if (c == EOF) {
        Sleep(50);
        if (lineCancelled != 0)
            std::clearerr(stdin);
    }
#else
    while ((c = readByte(stdin)) != EOF && c != '\n')
        line += static_cast<char>(c);
#endif
    return finishRead(c != EOF || !line.empty());
}

#endif
