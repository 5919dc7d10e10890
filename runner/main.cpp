// sigplug: evaluates worksheets against the plug-in through the stand-in host.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/plugin_loader.h"
#include "standin_host/standin_host.h"

namespace {

constexpr const char* usage =
    "usage: sigplug [--plugin PATH] SHEET...\n"
    "       sigplug [--plugin PATH] -e TEXT ...\n"
    "       sigplug [--plugin PATH] --functions\n"
    "       sigplug [--plugin PATH] --describe NAME\n";

int usageError()
{
    std::fputs(usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string plugin = defaultPluginPath();
    bool listFunctions = false;
    const char* describe = nullptr;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--plugin") == 0 && k + 1 < argc)
            plugin = argv[++k];
        else if (std::strcmp(argv[k], "--functions") == 0)
            listFunctions = true;
        else if (std::strcmp(argv[k], "--describe") == 0 && k + 1 < argc)
            describe = argv[++k];
        else
            return usageError();
    }

    PluginLoader loader;
    std::string error;
    if (!loader.load(plugin, error)) {
        std::fprintf(stderr, "sigplug: %s\n", error.c_str());
        return 2;
    }
    if (listFunctions) {
        for (int32_t k = 0; k < standinFunctionCount(); ++k) {
            const FunctionInfo* info = standinFunctionAt(k);
            std::printf("%s(%s)\n", info->name, info->parameters);
        }
        return 0;
    }
    if (describe != nullptr) {
        const FunctionInfo* info = standinFindFunction(describe);
        if (info == nullptr) {
            std::fprintf(stderr, "sigplug: no function %s\n", describe);
            return 2;
        }
        std::fwrite(info->description, 1, std::strlen(info->description), stdout);
        std::fputc('\n', stdout);
        return 0;
    }
    return usageError();
}
