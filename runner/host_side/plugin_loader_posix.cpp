/*
 * Maps a plug-in with dlopen and makes by hand the attach and detach calls that the Windows loader
 * makes itself. A load first unloads what was there, and entry_ is set only once the attach is
 * accepted, so that unload sends a detach only to a plug-in that attached. Pointers got from
 * symbol are good until the next load or unload.
 */
#include "runner/host_side/plugin_loader.h"

#include <cstdint>
#include <dlfcn.h>
#include <filesystem>

#include "host/host_interface.h"

PluginLoader::~PluginLoader() { unload(); }

bool PluginLoader::load(const std::string& path, std::string& error)
{
    unload();
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        error = "cannot load plug-in " + path + ": " + (reason ? reason : "unknown reason");
        return false;
    }
    auto entry = reinterpret_cast<int32_t (*)(void*, uint32_t, void*)>(::dlsym(handle_, "libraryEntryPoint"));
    if (entry == nullptr) {
        error = "plug-in " + path + " has no entry point";
        // entry_ is still null here, so this unmaps without a detach.
        unload();
        return false;
    }
    if (entry(handle_, ProcessAttach, nullptr) == 0) {
        error = "plug-in " + path + " refused to load";
        ::dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    entry_ = entry;
    return true;
}

void PluginLoader::unload()
{
    if (handle_ == nullptr)
        return;
    if (entry_ != nullptr)
        entry_(handle_, ProcessDetach, nullptr);
    ::dlclose(handle_);
    handle_ = nullptr;
    entry_ = nullptr;
}

void* PluginLoader::symbol(const char* name) const
{
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}

std::string defaultPluginPath()
{
    // Without /proc the bare name is returned, which dlopen looks up on its library search path.
    std::error_code failure;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (failure)
        return "libsigplug.so";
    // /opt/app/bin/run gives /opt/app/lib/libsigplug.so.
    return (self.parent_path() / ".." / "lib" / "libsigplug.so").lexically_normal().string();
}
