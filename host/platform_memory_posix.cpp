// The memory a POSIX process can still have, from its limit and the system,
// and the advice on large blocks.
#include "host/platform_memory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t unknown = UINT64_MAX;

// The number that follows field in a small text file of the system (the
// first number when field is empty), or unknown.
uint64_t systemNumber(const char* path, const char* field)
{
    int descriptor;
    do
        descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return unknown;
    char text[4096];
    std::size_t length = 0;
    while (length + 1 < sizeof text) {
        const ssize_t moved = ::read(descriptor, text + length, sizeof text - 1 - length);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        length += static_cast<std::size_t>(moved);
    }
    ::close(descriptor);
    text[length] = '\0';
    const char* at = *field == '\0' ? text : std::strstr(text, field);
    if (at == nullptr)
        return unknown;
    at += std::strlen(field);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(at, &end, 10);
    return end == at ? unknown : value;
}

uint64_t addressSpaceLeft()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return unknown;
    const uint64_t pages = systemNumber("/proc/self/statm", "");
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages == unknown || pageBytes <= 0)
        return limit.rlim_cur;
    const uint64_t used = pages * static_cast<uint64_t>(pageBytes);
    return used >= limit.rlim_cur ? 0 : limit.rlim_cur - used;
}

uint64_t physicalMemoryAvailable()
{
    // What the system could hand out without swapping, page cache included.
    const uint64_t kibibytes = systemNumber("/proc/meminfo", "MemAvailable:");
    if (kibibytes != unknown)
        return kibibytes << 10;
#ifdef _SC_AVPHYS_PAGES
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0)
        return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageBytes);
#endif
    return unknown;
}

} // namespace

uint64_t availableProcessMemory()
{
    const uint64_t space = addressSpaceLeft();
    const uint64_t physical = physicalMemoryAvailable();
    return space < physical ? space : physical;
}

void adviseLargeBlock(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t largePage = std::uintptr_t{1} << 21;
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(largePage - 1);
    // Advice not taken (large pages switched off) is no error of the call.
    const int callersError = errno;
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    errno = callersError;
#else
    (void)block;
    (void)bytes;
#endif
}
