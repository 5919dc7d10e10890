// The memory a Windows process can still have: its free address space (2 or
// 4 GiB in all for a 32-bit process) and the physical memory available.
#include "host/platform_memory.h"

#include <windows.h>

uint64_t availableProcessMemory()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status))
        return UINT64_MAX;
    return status.ullAvailVirtual < status.ullAvailPhys ? status.ullAvailVirtual : status.ullAvailPhys;
}

void backLargeBlock(void* block, std::size_t bytes)
{
    if (bytes >= largeBlockBytes)
        touchEveryPage(block, bytes);
}

// Large pages need a privilege that plug-ins do not have.
void adviseLargeBlock(void*, std::size_t) {}
