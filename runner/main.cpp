// sigplug: evaluates worksheets against the plug-in through the stand-in host.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "runner/plugin_loader.h"
#include "runner/sheet_runner.h"
#include "standin_host/standin_host.h"

namespace {

constexpr const char* usage = "usage: sigplug [--plugin PATH] SHEET...\n"
                              "       sigplug [--plugin PATH] -e TEXT ...\n"
                              "       sigplug [--plugin PATH] --functions\n"
                              "       sigplug [--plugin PATH] --describe NAME\n";

int usageError()
{
    std::fputs(usage, stderr);
    return 2;
}

// A sheet file or a piece of command-line text, in the order given.
struct Source {
    bool inline_ = false;
    std::string text; // the text itself, or the file's path
};

bool readSheet(const std::string& path, std::string& text, std::string& error)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        text.append(buffer, got);
    if (std::ferror(file.get())) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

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
    const FunctionInfo* info = standinFindFunction(name);
    if (info == nullptr) {
        std::fprintf(stderr, "sigplug: no function %s\n", name);
        return 2;
    }
    std::fwrite(info->description, 1, std::strlen(info->description), stdout);
    std::fputc('\n', stdout);
    return 0;
}

int runSheets(const std::vector<Source>& sources)
{
    SheetRunner runner(std::cout, std::cerr);
    for (const Source& source : sources) {
        int status = 0;
        if (source.inline_) {
            status = runner.run("-e", source.text);
        } else {
            std::string text, error;
            if (!readSheet(source.text, text, error)) {
                std::cout.flush();
                std::fprintf(stderr, "sigplug: %s\n", error.c_str());
                return 2;
            }
            status = runner.run(source.text, text);
        }
        if (status != 0)
            return status;
    }
    return 0;
}

// Output that could not be written is a failure, not a success.
int finishOutput(int status)
{
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("sigplug: cannot write the output\n", stderr);
        return status == 0 ? 2 : status;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Output byte for byte as on every system: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    std::string plugin = defaultPluginPath();
    bool list = false;
    const char* describe = nullptr;
    std::vector<Source> sources;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--plugin") == 0 && k + 1 < argc)
            plugin = argv[++k];
        else if (std::strcmp(argv[k], "--functions") == 0)
            list = true;
        else if (std::strcmp(argv[k], "--describe") == 0 && k + 1 < argc)
            describe = argv[++k];
        else if (std::strcmp(argv[k], "-e") == 0 && k + 1 < argc)
            sources.push_back({true, argv[++k]});
        else if (argv[k][0] == '-')
            return usageError();
        else
            sources.push_back({false, argv[k]});
    }
    const int modes = (list ? 1 : 0) + (describe != nullptr ? 1 : 0) + (sources.empty() ? 0 : 1);
    if (modes != 1)
        return usageError();

    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "sigplug: %s\n", error.c_str());
        return 2;
    }
    const int status = list                  ? listFunctions()
                       : describe != nullptr ? describeFunction(describe)
                                             : runSheets(sources);
    return finishOutput(status);
}
