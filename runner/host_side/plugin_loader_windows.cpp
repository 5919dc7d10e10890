// The system loader maps the DLL and calls its entry point itself: attach
// inside LoadLibrary, detach inside FreeLibrary. A refused attach makes
// LoadLibrary fail with its own code.
#include "runner/host_side/plugin_loader.h"

#include <windows.h>

namespace {

// System messages end in a line break, which is trimmed so that the text can stand inside a line.
// A code without a message is shown by its number.
std::string systemMessage(DWORD code)
{
    char text[512];
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                    text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' '))
        --length;
    return length > 0 ? std::string(text, length) : "system error " + std::to_string(code);
}

} // namespace

PluginLoader::~PluginLoader() { unload(); }

bool PluginLoader::load(const std::string& path, std::string& error)
{
    unload();
    handle_ = reinterpret_cast<void*>(::LoadLibraryA(path.c_str()));
    if (handle_ != nullptr)
        return true;
    const DWORD code = ::GetLastError();
    // The code LoadLibrary gives when the DLL's entry point returns FALSE, which tells a refusal
    // from a library that could not be mapped.
    error = code == ERROR_DLL_INIT_FAILED ? "plug-in " + path + " refused to load"
                                          : "cannot load plug-in " + path + ": " + systemMessage(code);
    return false;
}

void PluginLoader::unload()
{
    // entry_ stays null on this system: a detach sent from here would reach the plug-in twice.
    if (handle_ != nullptr)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* PluginLoader::symbol(const char* name) const
{
    return handle_ != nullptr ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name))
                              : nullptr;
}

std::string defaultPluginPath()
{
    char self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    // A length equal to the buffer's size means the path was cut; the bare name then leaves the
    // search to LoadLibrary.
    if (length == 0 || length == MAX_PATH)
        return "sigplug.dll";
    std::string path(self, length);
    // Keeps the last separator: C:\app\run.exe gives C:\app\sigplug.dll. With no separator, npos +
    // 1 is 0 and the name stands alone.
    return path.substr(0, path.find_last_of("\\/") + 1) + "sigplug.dll";
}
