// The prompt at a terminal: sigplug run on a pseudo-terminal, fed typed
// lines, read back until each expected text appears (or a time limit).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

class Terminal {
public:
    Terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        const std::string slave = ptsname(master_);
        child_ = fork();
        if (child_ == 0) {
            setsid();
            const int fd = open(slave.c_str(), O_RDWR);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            setenv("TERM", "dumb", 1);
            execl(SIGPLUG_RUNNER, SIGPLUG_RUNNER, static_cast<char*>(nullptr));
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

    // The exit status once the program has ended, -1 if it has not in 10 s.
    // The line editor now and then misses an end-of-input key that comes
    // while it settles after a line taken from its history; a user types it
    // again, and so does this, once a second.
    int exitStatus(const std::string& endKey)
    {
        for (int k = 0; k < 1000; ++k) {
            if (k > 0 && k % 100 == 0)
                type(endKey);
            int status = 0;
            if (waitpid(child_, &status, WNOHANG) == child_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            char buffer[4096];
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(master_, buffer, sizeof buffer) > 0)
                continue;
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
};

} // namespace

// Each line is typed once the prompt for it is there.
TEST(InteractivePrompt, KeepsDefinitionsAndGoesOnAfterAnError)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitFor("sigplug " SIGPLUG_VERSION ": one statement a line")) << terminal.seen();
    const struct {
        const char* keys;
        const char* shown; // what the line prints, if anything
    } lines[] = {
        {"x := 6\n", nullptr},
        {"x * 7 =\n", "x * 7 = 42"},
        {"Windw(1, 8)\n",
         "<stdin>:3:1: error: unknown function Windw; did you mean Window?\r\nWindw(1, 8)\r\n^"},
        {"rows(Window(1, x)) =\n", "rows(Window(1, x)) = 6"},
#ifdef SIGPLUG_HAVE_EDITLINE
        {"\x10\n", "rows(Window(1, x)) = 6"}, // Ctrl-P brings the last line back from the history
#endif
    };
    for (const auto& line : lines) {
        ASSERT_TRUE(terminal.waitFor("sigplug> ")) << terminal.seen();
        terminal.type(line.keys);
        if (line.shown != nullptr) {
            ASSERT_TRUE(terminal.waitFor(line.shown)) << terminal.seen();
        }
    }
    ASSERT_TRUE(terminal.waitFor("sigplug> ")) << terminal.seen();
    terminal.type("\x04"); // the end of input
    EXPECT_EQ(terminal.exitStatus("\x04"), 0) << terminal.seen();
}
