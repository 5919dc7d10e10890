#include "host/platform_memory.h"

#include <atomic>
#include <cerrno>

namespace {

// Small blocks granted since the memory was last asked about: many of them
// outgrow a limit as surely as one large block.
std::atomic<uint64_t> smallSinceAsked{0};

} // namespace

bool processCanHold(uint64_t count, uint64_t elementBytes)
{
    if (elementBytes != 0 && count > UINT64_MAX / elementBytes)
        return false;
    const uint64_t bytes = count * elementBytes;
    if (bytes > UINT64_MAX - keptFreeBytes)
        return false;
    if (bytes < largeBlockBytes) {
        if (smallSinceAsked.fetch_add(bytes, std::memory_order_relaxed) + bytes < largeBlockBytes)
            return true;
        smallSinceAsked.store(0, std::memory_order_relaxed);
    }
    // Asking is no part of the call's own work: errno stays as the call left
    // it, for the reason of a file error that follows.
    const int callersError = errno;
    const bool fits = bytes + keptFreeBytes <= availableProcessMemory();
    errno = callersError;
    return fits;
}

void touchEveryPage(void* block, std::size_t bytes)
{
    // The smallest page in use anywhere; larger pages are just written more than once.
    constexpr std::size_t page = 4096;
    auto* p = static_cast<volatile unsigned char*>(block);
    for (std::size_t offset = 0; offset < bytes; offset += page)
        p[offset] = 0;
}
