/*
 * Runs the interactive loop: each line read goes to promptCommand, which sorts out exit and help,
 * and the rest goes to one SheetRunner whose definitions last for the session. Help and Tab
 * completion look into that runner's evaluator, so they follow what has been defined so far.
 * Interrupt state is cleared before each read.
 */
#include "runner/prompt.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#include "runner/host_side/terminal.h"
#include "runner/language/builtin_help.h"
#include "runner/language/interruption.h"
#include "runner/language/sheet_builtins.h"
#include "runner/sheet_runner.h"
#include "standin_host/standin_host.h"

namespace {

// Given to the runner as the name of the source for typed lines.
constexpr const char* source = "<stdin>";

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Compares character ranges directly, so the answer does not vary with the locale and bytes beyond
// ASCII are refused.
bool isName(std::string_view text)
{
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// names, wrapped at 80 columns after an indent of two.
std::string wrapped(const std::vector<std::string_view>& names)
{
    // One space here plus the space before each name makes the indent of two; width starts at 1 to
    // count it.
    std::string text(1, ' ');
    std::size_t width = 1;
    for (std::string_view name : names) {
        // The space before the name counts too: at width 74 a name of five fits exactly in 80, one
        // of six starts a new line.
        if (width + 1 + name.size() > 80) {
            text += "\n ";
            width = 1;
        }
        text += ' ';
        text += name;
        width += 1 + name.size();
    }
    return text + '\n';
}

std::string overview()
{
    std::vector<std::string_view> builtins(builtinFunctionNames().begin(), builtinFunctionNames().end());
    builtins.insert(builtins.end(), builtinConstantNames().begin(), builtinConstantNames().end());
    // Holds views of the host's names, not copies, so they must stay in place until the text is
    // built.
    std::vector<std::string_view> registered;
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        registered.push_back(standinFunctionAt(k)->name);
    return "One statement a line:\n"
           "  NAME := EXPR    defines NAME (x := 3, not x = 3)\n"
           "  EXPR =          shows EXPR = VALUE\n"
           "  EXPR            shows ans = VALUE; ans is the last value shown\n"
           "Numbers 2.5e-3 and 10i, strings \"...\", matrices [1, 2; 3, 4]; + - * / elementwise;\n"
           "subscripts from 0: v[i], M[i, j], M[0:2, :]. Long results show their first and\n"
           "last rows; full(EXPR) = shows every row.\n"
           "Built-in:\n" +
           wrapped(builtins) + "The plug-in's functions:\n" + wrapped(registered) +
           "help NAME tells what NAME does, Tab completes a name, Ctrl-C cancels the line or\n"
           "stops what runs (twice within a second ends sigplug); exit, quit or " +
           endOfInputKeys + " ends.\n";
}

// What help NAME says: a registered function's call and help text, a
// built-in's line, what a defined name holds.
void help(const std::string& name, const SheetEvaluator& evaluator)
{
    if (name.empty()) {
        std::cout << overview();
        return;
    }
    // Definitions are looked up first, so for a name that is both defined and a function, help
    // tells what the sheet holds.
    if (const auto defined = evaluator.definitions().find(name); defined != evaluator.definitions().end()) {
        const Value& value = defined->second;
        std::cout << name << " is defined here: "
                  << (value.isScalar()   ? std::string("a number")
                      : value.isString() ? std::string("a string")
                                         : "a matrix, " + std::to_string(value.matrix().rows()) + " x " +
                                               std::to_string(value.matrix().cols()))
                  << '\n';
        return;
    }
    std::string text, error;
    if (!describeName(name, text, error)) {
        std::cerr << error << '\n';
        return;
    }
    // Only a registered function has a parameter list to print; for a built-in the text stands
    // alone.
    if (const FunctionInfo* info = standinFindFunction(name.c_str()); info != nullptr)
        std::cout << info->name << '(' << info->parameters << ")\n";
    std::cout << text << '\n';
}

// Built anew at each call so that fresh definitions are offered. The flag is true for functions
// and false for constants, definitions and command words.
std::vector<Completion> completions(const SheetEvaluator& evaluator)
{
    std::vector<Completion> names;
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        names.push_back({standinFunctionAt(k)->name, true});
    for (std::string_view builtin : builtinFunctionNames())
        names.push_back({std::string(builtin), true});
    for (std::string_view constant : builtinConstantNames())
        names.push_back({std::string(constant), false});
    for (const auto& [name, value] : evaluator.definitions())
        names.push_back({name, false});
    for (const char* command : {"help", "exit", "quit"})
        names.push_back({command, false});
    return names;
}

} // namespace

std::string historyFile()
{
    // Being set is what counts: an empty value is returned as it is and stops the search, which
    // turns the history off.
    if (const char* chosen = std::getenv("SIGPLUG_HISTORY"); chosen != nullptr)
        return chosen;
    // Relative folders are not meant: the variable must hold a full path.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/')
        return std::string(state) + "/sigplug/history";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/state/sigplug/history";
    return {};
}

PromptCommand promptCommand(std::string_view line)
{
    line = trimmed(line);
    // Whole lines are compared, so a longer statement that merely begins with exit is not taken.
    if (line == "exit" || line == "quit" || line == "exit()" || line == "quit()")
        return {PromptCommand::Kind::Exit, {}};
    if (line == "help" || line == "help()")
        return {PromptCommand::Kind::Help, {}};
    std::string_view name;
    // For help(sin), nine characters long, the text from 5 of length 3 is sin. The closing
    // parenthesis is tested first, which guarantees at least six characters, so the subtraction
    // cannot wrap.
    if (line.substr(0, 5) == "help ")
        name = trimmed(line.substr(5));
    else if (line.substr(0, 5) == "help(" && line.back() == ')')
        name = trimmed(line.substr(5, line.size() - 6));
    // Text such as help := 3 leaves := 3 here, which is no name, so the line goes on as an
    // ordinary statement.
    if (!isName(name))
        return {};
    return {PromptCommand::Kind::Help, std::string(name)};
}

int runPrompt()
{
    std::cout << "sigplug " SIGPLUG_VERSION ": one statement a line; help explains, exit or "
              << endOfInputKeys << " ends\n";
    SheetRunner runner(std::cout, std::cerr, SheetRunner::Mode::Prompt);
    const InterruptCatcher interrupts;
    // The callback refers to runner, which is declared earlier and therefore destroyed after the
    // reader.
    LineReader reader(historyFile(), [&runner] { return completions(runner.evaluator()); });
    std::string line;
    // The count is raised at the end of the body only, so a cancelled line uses up no number while
    // a help line does.
    for (std::size_t lineNumber = 1;;) {
        // Keeps a Ctrl-C that stopped the previous statement from counting against the next line.
        clearInterrupt();
        const LineReader::Outcome read = reader.read("sigplug> ", line);
        if (read == LineReader::Outcome::Cancelled)
            continue;
        if (read != LineReader::Outcome::Line) {
            // Input ended without a typed newline, so this puts whatever the shell prints next on
            // a fresh line.
            std::cout << '\n';
            return read == LineReader::Outcome::Quit ? interruptedStatus : 0;
        }
        const PromptCommand command = promptCommand(line);
        // Leaving by command gives 0 even if earlier statements failed.
        if (command.kind == PromptCommand::Kind::Exit)
            return 0;
        if (command.kind == PromptCommand::Kind::Help)
            help(command.name, runner.evaluator());
        else
            runner.run(source, line, lineNumber);
        ++lineNumber;
        // Results and messages must be out before the next prompt is drawn.
        std::cout.flush();
        std::cerr.flush();
    }
}
