// The prompt: statements typed at a terminal one a line, against one set of
// definitions kept until the prompt ends, with help, exit and quit.
#pragma once

#include <string>
#include <string_view>

// Reads statements until the end of input, exit or quit, showing each
// failure and going on. Exit status 0, or interruptedStatus when a second
// Ctrl-C within a second ended it.
int runPrompt();

// Where typed lines are kept: SIGPLUG_HISTORY names the file (set and
// empty: none), else $XDG_STATE_HOME/sigplug/history, else
// ~/.local/state/sigplug/history; empty when there is no such place.
std::string historyFile();

// The words the prompt takes itself rather than as a statement.
struct PromptCommand {
    enum class Kind { None, Help, Exit };
    Kind kind = Kind::None;
    std::string name; // help NAME; empty for help alone
};
// help, help NAME, help(NAME), exit, quit, exit(), quit(), blanks around.
PromptCommand promptCommand(std::string_view line);
