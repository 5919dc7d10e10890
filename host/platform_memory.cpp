#include "host/platform_memory.h"

#include <cerrno>

bool processCanHold(uint64_t count, uint64_t elementBytes)
{
    if (elementBytes != 0 && count > UINT64_MAX / elementBytes)
        return false;
    const uint64_t bytes = count * elementBytes;
    if (bytes < largeBlockBytes)
        return true;
    // Asking is no part of the call's own work: errno stays as the call left
    // it, for the reason of a file error that follows.
    const int callersError = errno;
    const bool fits = bytes <= availableProcessMemory();
    errno = callersError;
    return fits;
}

void backLargeBlock(void* block, std::size_t bytes)
{
    if (bytes < largeBlockBytes)
        return;
    // The smallest page in use anywhere; larger pages are just written more than once.
    constexpr std::size_t page = 4096;
    auto* p = static_cast<volatile unsigned char*>(block);
    for (std::size_t offset = 0; offset < bytes; offset += page)
        p[offset] = 0;
}
