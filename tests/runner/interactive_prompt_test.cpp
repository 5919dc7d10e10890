// The prompt at a terminal: sigplug run on a pseudo-terminal, fed typed
// lines, read back until each expected text appears (or a time limit).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

// The environment a run of sigplug gets beside the test's own: a value sets the
// variable, none removes it.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// History off unless a test keeps one.
const Environment noHistory = {{"SIGPLUG_HISTORY", ""}};

class Terminal {
public:
    explicit Terminal(const Environment& environment = noHistory,
                      const std::vector<std::string>& arguments = {})
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const std::string slave = ptsname(master_);
        std::vector<char*> argv{const_cast<char*>(SIGPLUG_RUNNER)};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        child_ = fork();
        if (child_ == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("TERM", "dumb", 1);
            for (const auto& [name, value] : environment) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            execv(SIGPLUG_RUNNER, argv.data());
            _exit(127);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal()
    {
        if (child_ > 0 && !exited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0)
            close(master_);
    }

    bool started() const { return master_ >= 0 && child_ > 0; }

    // With line editing the prompt can show before the terminal leaves
    // line-at-a-time mode; keys typed in between can be lost with it (an
    // end-of-input key is), so typing waits for the mode, at most 10 s.
    void waitForKeyByKeyMode()
    {
#ifdef SIGPLUG_HAVE_EDITLINE
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        termios mode{};
        while (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
#endif
    }

    void type(const std::string& keys)
    {
        waitForKeyByKeyMode();
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Ctrl-C, at once, whatever the mode; unless again, more than a second
    // after the one before, so that it does not end the prompt.
    void interrupt(bool again = false)
    {
        if (!again)
            std::this_thread::sleep_until(lastInterrupt_ + std::chrono::milliseconds(1200));
        lastInterrupt_ = std::chrono::steady_clock::now();
        ASSERT_EQ(write(master_, "\x03", 1), 1);
    }

    // Reads until text has appeared since the last call; false after 10 s.
    bool waitFor(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const std::size_t found = seen_.find(text, from_);
            if (found != std::string::npos) {
                from_ = found + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Types keys at the next prompt and waits for what they show, if
    // anything.
    void enter(const std::string& keys, const char* shown = nullptr)
    {
        ASSERT_TRUE(waitFor("sigplug> ")) << seen_;
        type(keys);
        if (shown != nullptr) {
            ASSERT_TRUE(waitFor(shown)) << seen_;
        }
    }

    // The exit status once the program has ended (128 + the signal that
    // ended it), -1 if it has not in 10 s. The line editor now and then
    // misses an end-of-input key that comes while it settles after a line
    // taken from its history; a user types it again, and so does this, once
    // a second.
    int exitStatus(const std::string& endKey = "")
    {
        const auto start = std::chrono::steady_clock::now();
        auto typed = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            if (!endKey.empty() && std::chrono::steady_clock::now() - typed > std::chrono::seconds(1)) {
                type(endKey);
                typed = std::chrono::steady_clock::now();
            }
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                return WIFEXITED(status)     ? WEXITSTATUS(status)
                       : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                             : -1;
            }
            char buffer[4096];
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(master_, buffer, sizeof buffer) > 0)
                continue;
            // Once the program has closed the terminal, poll no longer
            // waits; the program may need a moment more to end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }

    const std::string& seen() const { return seen_; }

private:
    int master_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    std::string seen_;
    std::size_t from_ = 0;
    std::chrono::steady_clock::time_point lastInterrupt_{};
};

std::string lines(int first, int last)
{
    std::string text;
    for (int k = first; k <= last; ++k)
        text += std::to_string(k) + "\r\n";
    return text;
}

} // namespace

// Each line is typed once the prompt for it is there.
TEST(InteractivePrompt, KeepsDefinitionsAndGoesOnAfterAnError)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("sigplug " SIGPLUG_VERSION ": one statement a line; help explains, exit or "
                                 "Ctrl-D ends\r\n"))
        << terminal.seen();
    terminal.enter("x := 6\n");
    terminal.enter("x * 7 =\n", "x * 7 = 42");
    terminal.enter("Windw(1, 8)\n",
                   "<stdin>:3:1: error: unknown function Windw; did you mean Window?\r\nWindw(1, 8)\r\n^");
    terminal.enter("rows(Window(1, x)) =\n", "rows(Window(1, x)) = 6");
#ifdef SIGPLUG_HAVE_EDITLINE
    terminal.enter("\x10\n", "rows(Window(1, x)) = 6"); // Ctrl-P brings the last line back from the history
#endif
    terminal.enter("\x04"); // the end of input
    EXPECT_EQ(terminal.exitStatus("\x04"), 0) << terminal.seen();
}

// As Octave shows it; sheets only evaluate a bare expression.
TEST(InteractivePrompt, ABareExpressionShowsItsValueAsAns)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    terminal.enter("3 + 4\n", "\r\nans = 7\r\n");
    terminal.enter("ans * 2\n", "\r\nans = 14\r\n");
    terminal.enter("Window(1, 2)\n", "\r\nans =\r\n0\r\n1\r\n");
    terminal.enter("x = 3\n",
                   "<stdin>:4:5: error: unexpected number; to define a name write x := 3; to show a "
                   "value write x =\r\nx = 3\r\n    ^\r\n");
    terminal.enter("rows(ans) =\n", "rows(ans) = 2");
    terminal.enter("exit\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
}

TEST(InteractivePrompt, LongResultsShowTheirEndsUnlessAskedInFull)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    terminal.enter("r := range(1, 100000)\n");
    const std::string shortened =
        "r =\r\n" + lines(1, 5) + "... (99,990 more rows) ...\r\n" + lines(99996, 100000);
    terminal.enter("r =\n", shortened.c_str());
    terminal.enter("transpose(r[0:30])\n", "ans =\r\n1 2 3 4 5 ... (20 more columns) ... 26 27 28 29 30\r\n");
    // Every row, and the prompt right after them.
    const std::string whole = "full(r[0:25]) =\r\n" + lines(1, 25) + "sigplug> ";
    terminal.enter("full(r[0:25]) =\n", whole.c_str());
    terminal.type("r[0:20]\n");
    ASSERT_TRUE(terminal.waitFor("ans =\r\n" + lines(1, 20) + "sigplug> ")) << terminal.seen();
    terminal.type("quit\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
}

TEST(InteractivePrompt, HelpTellsWhatANameIs)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    terminal.enter("help\n", "One statement a line:\r\n");
    ASSERT_TRUE(terminal.waitFor("The plug-in's functions:\r\n  WriteBin ReadBin")) << terminal.seen();
    terminal.enter("help PSD\n", "PSD(X,r,d,n,w)\r\nreturns windowed Power Spectral Density of X;");
    terminal.enter("help sqrt\n", "sqrt(X): the square root, elementwise; sqrt(-4) is 0+2i\r\n");
    terminal.enter("help(Windw)\n", "no function Windw; did you mean Window?\r\n");
    terminal.enter("y := [1, 2]\n");
    terminal.enter("help y\n", "y is defined here: a matrix, 1 x 2\r\n");
    terminal.enter("exit()\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
}

TEST(InteractivePrompt, ExitAndQuitEndThePrompt)
{
    for (const char* command : {"exit", "quit", "  quit()  "}) {
        Terminal terminal;
        ASSERT_TRUE(terminal.started());
        terminal.enter("x := 1\n");
        terminal.enter(std::string(command) + "\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << command << ": " << terminal.seen();
    }
}

// A call cannot be stopped from inside: its result is dropped when it
// returns, and the definitions stay as they were.
TEST(InteractivePrompt, CtrlCCancelsTheLineOrDropsWhatRuns)
{
    Terminal terminal(noHistory, {"--plugin", SIGPLUG_BUSY_PLUGIN});
    ASSERT_TRUE(terminal.started());
    terminal.enter("x := 1\n");
    terminal.enter("x := 2 +");
    terminal.interrupt();
    terminal.enter("x =\n", "x = 1");
    terminal.enter("x := Busy(2) + 5\n", "busy");
    terminal.interrupt();
    ASSERT_TRUE(terminal.waitFor("interrupted\r\n")) << terminal.seen();
    terminal.enter("x =\n", "x = 1");
    terminal.enter("full(range(0, 16000000)) =\n", "\r\n1000\r\n");
    terminal.interrupt();
    ASSERT_TRUE(terminal.waitFor("interrupted\r\n")) << terminal.seen();
    terminal.enter("Busy(0) + x =\n", "Busy(0) + x = 1");
    // Twice within a second at the prompt ends it.
    ASSERT_TRUE(terminal.waitFor("sigplug> ")) << terminal.seen();
    terminal.interrupt();
    ASSERT_TRUE(terminal.waitFor("sigplug> ")) << terminal.seen();
    terminal.interrupt(true);
    EXPECT_EQ(terminal.exitStatus(), 130) << terminal.seen();
}

TEST(InteractivePrompt, ASecondCtrlCWithinASecondEndsACallAndSigplug)
{
    Terminal terminal(noHistory, {"--plugin", SIGPLUG_BUSY_PLUGIN});
    ASSERT_TRUE(terminal.started());
    const auto started = std::chrono::steady_clock::now();
    terminal.enter("Busy(30)\n", "busy");
    terminal.interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal.interrupt(true);
    EXPECT_EQ(terminal.exitStatus(), 128 + SIGINT) << terminal.seen();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

#ifdef SIGPLUG_HAVE_EDITLINE

TEST(InteractivePrompt, TabCompletesBuiltinsFunctionsAndDefinedNames)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    terminal.enter("Wind\t", "Window(");
    terminal.type("1, 4) =\n");
    ASSERT_TRUE(terminal.waitFor("Window(1, 4) =\r\n0\r\n")) << terminal.seen();
    terminal.enter("rang\t", "range(");
    terminal.type("0, 1) =\n");
    ASSERT_TRUE(terminal.waitFor("range(0, 1) =\r\n0\r\n1\r\n")) << terminal.seen();
    terminal.enter("help Wind\t", "help Window");
    terminal.type("\n");
    ASSERT_TRUE(terminal.waitFor("\r\nWindow(w,n)\r\n")) << terminal.seen(); // no "(" after the name
    terminal.enter("myLongName := 5\n");
    terminal.enter("2 * myL\t", "myLongName");
    terminal.type(" =\n");
    ASSERT_TRUE(terminal.waitFor("2 * myLongName = 10")) << terminal.seen();
    terminal.enter("exit\n");
    EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
}

// Characters beyond ASCII reach the sheet as their UTF-8 bytes, in a UTF-8
// locale and where no locale is set.
TEST(InteractivePrompt, TypedTextKeepsItsCharacters)
{
    for (const char* locale : {"C.UTF-8", ""}) {
        Terminal terminal(
            Environment{{"SIGPLUG_HISTORY", ""},
                        {"LC_ALL", std::nullopt},
                        {"LC_CTYPE", std::nullopt},
                        {"LANG", locale[0] != '\0' ? std::optional<std::string>(locale) : std::nullopt}});
        terminal.enter("s := \"\xc3\xa9t\xc3\xa9\"\n");
        terminal.enter("str2vec(s) =\n", "str2vec(s) =\r\n195\r\n169\r\n116\r\n195\r\n169\r\n");
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << locale << ": " << terminal.seen();
    }
}

// Typed lines outlive the prompt, in the user's state folder unless
// SIGPLUG_HISTORY names the file (or, empty, turns it off).
TEST(InteractivePrompt, HistoryIsKeptInAFile)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const Environment inStateFolder = {{"SIGPLUG_HISTORY", std::nullopt},
                                       {"XDG_STATE_HOME", dir.file("state")}};
    {
        Terminal terminal(inStateFolder);
        terminal.enter("x := 41\n");
        terminal.enter("x + 1 =\n", "x + 1 = 42");
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    }
    const std::string file = dir.file("state/sigplug/history");
    ASSERT_TRUE(fs::is_regular_file(file));
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.file("state/sigplug").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    {
        // A new prompt: the line comes back, the definition does not.
        Terminal terminal(inStateFolder);
        terminal.enter("\x10\x10\n", "x + 1 =\r\n<stdin>:1:1: error: unknown name x"); // before "exit"
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    }

    // Without a state folder, under the home folder's.
    {
        Terminal terminal({{"SIGPLUG_HISTORY", std::nullopt},
                           {"XDG_STATE_HOME", std::nullopt},
                           {"HOME", dir.file("home")}});
        terminal.enter("1 =\n", "1 = 1");
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    }
    EXPECT_TRUE(fs::is_regular_file(dir.file("home/.local/state/sigplug/history")));

    // Turned off: nothing is written.
    {
        Terminal terminal(Environment{{"SIGPLUG_HISTORY", ""}, {"XDG_STATE_HOME", dir.file("off")}});
        terminal.enter("1 =\n", "1 = 1");
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    }
    EXPECT_FALSE(fs::exists(dir.file("off")));
}

// The last 1000 lines are kept; a file reached through a link is written
// where the link points, the link kept.
TEST(InteractivePrompt, HistoryIsBoundedAndFollowsALink)
{
    namespace fs = std::filesystem;
    TempDir dir;
    std::string old = "_HiStOrY_V2_\n";
    for (int k = 1; k <= 1200; ++k)
        old += "line" + std::to_string(k) + "\n";
    writeFileText(dir.file("kept"), old);
    fs::create_symlink(dir.file("kept"), dir.file("link"));
    {
        Terminal terminal(Environment{{"SIGPLUG_HISTORY", dir.file("link")}});
        terminal.enter("\x10\n", "line1200\r\n");
        terminal.enter("2 =\n", "2 = 2");
        terminal.enter("exit\n");
        EXPECT_EQ(terminal.exitStatus(), 0) << terminal.seen();
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    const std::string kept = readFileText(dir.file("kept"));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 1001) << "a first line and 1000 typed ones";
    // 1200 old lines, "line1200" again (once), "2 =" and "exit": the first 202 go.
    EXPECT_EQ(kept.find("\nline202\n"), std::string::npos);
    EXPECT_NE(kept.find("\nline203\n"), std::string::npos);
    EXPECT_NE(kept.find("\nline1200\n2"), std::string::npos) << kept.substr(kept.size() - 40);
}

#endif
