// Loads the plug-in as the host's loader would: map the library, then call
// its entry point with the attach notification; detach before unmapping.
// The only platform-specific part of the runner: plugin_loader_posix.cpp
// and plugin_loader_windows.cpp.
#pragma once

#include <cstdint>
#include <string>

class PluginLoader {
public:
    PluginLoader() = default;
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;
    ~PluginLoader();

    // False with a message in error when the library cannot be mapped or
    // its entry point refuses the attach.
    bool load(const std::string& path, std::string& error);
    void unload();
    // An export of the loaded plug-in by name, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    int32_t (*entry_)(void*, uint32_t, void*) = nullptr; // where the runner calls it itself
};

// The plug-in built beside the program: ../lib/libsigplug.so from the
// directory of the running executable, or sigplug.dll in that directory.
std::string defaultPluginPath();
