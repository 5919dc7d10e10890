// sigplug: evaluates worksheets against the plug-in through the stand-in host.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "runner/host_side/plugin_loader.h"
#include "runner/host_side/registered_call.h"
#include "runner/host_side/terminal.h"
#include "runner/language/builtin_help.h"
#include "runner/prompt.h"
#include "runner/sheet_sources.h"
#include "standin_host/standin_host.h"

namespace {

// Printed to stderr after a usage error and to stdout for --help, where the longer help text
// follows it.
constexpr const char* usage = "usage: sigplug [--plugin PATH] [SHEET | -e TEXT | -]...\n"
                              "       sigplug [--plugin PATH] --functions\n"
                              "       sigplug [--plugin PATH] --describe NAME\n"
                              "       sigplug --help | --version\n";

constexpr const char* help = "\n"
                             "Evaluates sheets in the order given, one shared set of definitions:\n"
                             "  SHEET             a sheet file\n"
                             "  -e TEXT           sheet text from the command line\n"
                             "  -                 a sheet read from standard input\n"
                             "With none, reads a sheet from standard input, or prompts for one statement\n"
                             "a line when that is a terminal.\n"
                             "  --functions       the registered functions, NAME(PARAMETERS) a line\n"
                             "  --describe NAME   the help text of NAME: a registered function's own, or a\n"
                             "                    built-in's line\n"
                             "  --plugin PATH     the plug-in to load instead of the one built beside the\n"
                             "                    program\n"
                             "Exit status: 0 when every statement ran, 1 when a function returned an\n"
                             "error code, 2 for any other error.\n";

// What was wrong with the command line, then the usage.
int usageError(const std::string& problem)
{
    // The result is the exit status, so main can return the call directly.
    std::fprintf(stderr, "sigplug: %s\n", problem.c_str());
    std::fputs(usage, stderr);
    return 2;
}

// Reads the host's registrations, so the plug-in must be loaded before this is called.
int listFunctions()
{
    for (int32_t k = 0; k < standinFunctionCount(); ++k) {
        const FunctionInfo* info = standinFunctionAt(k);
        std::printf("%s(%s)\n", info->name, info->parameters);
    }
    return 0;
}

int describeFunction(const char* name)
{
    // Looks the name up among the registered functions and the built-ins, and sends a failure to
    // stderr so that stdout carries help text only.
    std::string text, error;
    if (!describeName(name, text, error)) {
        std::fprintf(stderr, "sigplug: %s\n", error.c_str());
        return 2;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// Output that could not be written is a failure, not a success.
int finishOutput(int status)
{
    // Both layers are flushed because listings go through stdio while other output may go through
    // std::cout. Buffered text can fail as late as this, for example on a full disk.
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("sigplug: cannot write the output\n", stderr);
        // An earlier failure keeps its own status: 1 stays 1, and only 0 turns into 2.
        return status == 0 ? 2 : status;
    }
    return status;
}

} // namespace

// What cannot be had outside a statement (the arguments, the plug-in's
// registrations) ends the run as any other runner error does.
int main(int argc, char** argv)
try {
#ifdef _WIN32
    // Output byte for byte as on every system: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // The default stands unless --plugin replaces it; if that option is repeated, the last one
    // wins.
    std::string plugin = defaultPluginPath();
    bool list = false;
    const char* describe = nullptr;
    std::vector<SheetSource> sources;
    // Help and version are answered before any plug-in is loaded, so they work even where loading
    // would fail. Next to other arguments they reach the loop below and are refused there.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return finishOutput(0);
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("sigplug " SIGPLUG_VERSION);
        return finishOutput(0);
    }
    // Sources are collected in command-line order, which is the order they run in. An empty
    // argument ends up as a file name, since its first character is the terminating null and not a
    // dash.
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        const bool takesArgument = option == "--plugin" || option == "--describe" || option == "-e";
        // Checked before the branches step k forward, so argv[++k] stays within the given
        // arguments.
        if (takesArgument && k + 1 == argc)
            return usageError("option '" + option + "' needs an argument");
        if (option == "--plugin")
            plugin = argv[++k];
        else if (option == "--functions")
            list = true;
        else if (option == "--describe")
            describe = argv[++k];
        else if (option == "-e")
            sources.push_back({SheetSource::Kind::Text, argv[++k]});
        else if (option == "-")
            sources.push_back({SheetSource::Kind::StandardInput, {}});
        else if (option == "--help" || option == "--version")
            return usageError("'" + option + "' goes alone");
        else if (option[0] == '-')
            return usageError("unknown option '" + option + "'");
        else
            sources.push_back({SheetSource::Kind::File, option});
    }
    // Counts kinds of work, not arguments: three sheets count as 1, while --functions with one -e
    // counts as 2 and is refused.
    const int modes = (list ? 1 : 0) + (describe != nullptr ? 1 : 0) + (sources.empty() ? 0 : 1);
    if (modes > 1)
        return usageError("--functions, --describe and sheets go one at a time");
    // The terminal is asked about only when no work was named. Otherwise standard input is added
    // as if a dash had been given, so piped text runs as a sheet.
    const bool prompt = modes == 0 && standardInputIsTerminal();
    if (modes == 0 && !prompt)
        sources.push_back({SheetSource::Kind::StandardInput, {}});

    // Being local to main, the loader lives until the chosen work and the final flush are done.
    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "sigplug: %s\n", error.c_str());
        return 2;
    }
    // The symbol is looked up by name and cast without a check, so the plug-in's function must
    // have exactly the signature CallNoteSource expects.
    useCallNotes(reinterpret_cast<CallNoteSource>(loader.symbol("sigplugCallNote")));
    // The count above leaves at most one of these set, and with none of the first three sources
    // holds at least one entry.
    const int status = list                  ? listFunctions()
                       : describe != nullptr ? describeFunction(describe)
                       : prompt              ? runPrompt()
                                             : runSheetSources(sources);
    return finishOutput(status);
} catch (const std::bad_alloc&) {
    // A fixed text written through stdio, so reporting the lack of memory builds no string.
    std::fputs("sigplug: out of memory\n", stderr);
    return 2;
}
