// The memory a POSIX process can still have, from its limit, its memory
// cgroups and the system, and the backing of and advice on large blocks.
#include "host/platform_memory.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t unknown = UINT64_MAX;

int openForReading(const char* path)
{
    int descriptor;
    do
        descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The number that follows field in a small text file of the system (the
// first number when field is empty), or unknown.
uint64_t systemNumber(const char* path, const char* field)
{
    const int descriptor = openForReading(path);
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

// Hands each line of a file of the system to take, without its newline;
// lines longer than the buffer are skipped. Asks nothing of the heap: this
// runs inside allocations.
template <class Take> void eachLine(const char* path, Take take)
{
    const int descriptor = openForReading(path);
    if (descriptor < 0)
        return;
    char text[8192];
    std::size_t held = 0;
    bool skipping = false; // inside a line that did not fit
    for (;;) {
        const ssize_t moved = ::read(descriptor, text + held, sizeof text - held);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            break;
        held += static_cast<std::size_t>(moved);
        std::size_t start = 0;
        while (const void* found = std::memchr(text + start, '\n', held - start)) {
            const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            if (!skipping)
                take(std::string_view(text + start, end - start));
            skipping = false;
            start = end + 1;
        }
        std::memmove(text, text + start, held - start);
        held -= start;
        if (held == sizeof text) {
            skipping = true;
            held = 0;
        }
    }
    ::close(descriptor);
    if (held > 0 && !skipping)
        take(std::string_view(text, held));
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

// The files of a memory cgroup in the two versions of the interface.
struct CgroupFiles {
    const char* limit;
    const char* usage;
    // The page cache in memory.stat, hierarchical counts.
    const char* inactiveFile;
    const char* activeFile;
};
constexpr CgroupFiles version2{"memory.max", "memory.current", "inactive_file", "active_file"};
constexpr CgroupFiles version1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file",
                               "total_active_file"};

// A path being built in place.
struct Path {
    char text[PATH_MAX];
    std::size_t length = 0;

    bool append(std::string_view part)
    {
        if (length + part.size() >= sizeof text)
            return false;
        if (!part.empty())
            std::memcpy(text + length, part.data(), part.size());
        length += part.size();
        text[length] = '\0';
        return true;
    }
};

// The decimal number at the start of text, or 0.
uint64_t leadingNumber(std::string_view text)
{
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10)
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// A cgroup's own folder, found from its line in /proc/self/cgroup and the
// mount of its hierarchy.
struct Hierarchy {
    const CgroupFiles* files = nullptr; // null until the process's line names it
    Path own;                           // the cgroup path, as /proc/self/cgroup gives it
    bool mounted = false;
    Path folder;           // the mount point, then the cgroup's own folder below it
    std::size_t mount = 0; // the length of the mount point in folder
};

std::string_view nextField(std::string_view& line, char separator)
{
    const std::size_t end = line.find(separator);
    const std::string_view field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return field;
}

bool listHas(std::string_view list, std::string_view item)
{
    while (!list.empty())
        if (nextField(list, ',') == item)
            return true;
    return false;
}

// mountinfo writes space, tab, newline and backslash as \ooo.
bool appendUnescaped(Path& path, std::string_view text)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        const auto octal = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '7'; };
        if (c == '\\' && k + 3 < text.size() && octal(k + 1) && octal(k + 2) && octal(k + 3)) {
            c = static_cast<char>((text[k + 1] - '0') * 64 + (text[k + 2] - '0') * 8 + (text[k + 3] - '0'));
            k += 3;
        }
        if (!path.append(std::string_view(&c, 1)))
            return false;
    }
    return true;
}

// Fills in the mount of the hierarchy from one line of mountinfo:
// ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
void takeMount(std::string_view line, Hierarchy& hierarchy, bool version2Mount)
{
    if (hierarchy.files == nullptr || hierarchy.mounted)
        return;
    for (int k = 0; k < 3; ++k)
        nextField(line, ' ');
    const std::string_view root = nextField(line, ' ');
    const std::string_view mountPoint = nextField(line, ' ');
    const std::size_t separator = line.find(" - ");
    if (separator == std::string_view::npos)
        return;
    line.remove_prefix(separator + 3);
    const std::string_view type = nextField(line, ' ');
    nextField(line, ' ');
    const std::string_view superOptions = line;
    if (version2Mount ? type != "cgroup2" : type != "cgroup" || !listHas(superOptions, "memory"))
        return;
    // The cgroup must lie at or below the mounted root.
    Path mountedRoot;
    if (!appendUnescaped(mountedRoot, root))
        return;
    std::string_view own(hierarchy.own.text, hierarchy.own.length);
    std::string_view base(mountedRoot.text, mountedRoot.length);
    if (base == "/")
        base = {};
    if (own.substr(0, base.size()) != base || (own.size() > base.size() && own[base.size()] != '/'))
        return;
    own.remove_prefix(base.size());
    if (own == "/")
        own = {};
    Path folder;
    if (!appendUnescaped(folder, mountPoint))
        return;
    const std::size_t mount = folder.length;
    if (!folder.append(own))
        return;
    hierarchy.folder = folder;
    hierarchy.mount = mount;
    hierarchy.mounted = true;
}

// The page cache charged to a cgroup, from the lines "NAME BYTES" of its memory.stat.
uint64_t pageCache(const char* statPath, const CgroupFiles& files)
{
    uint64_t bytes = 0;
    eachLine(statPath, [&](std::string_view line) {
        std::string_view rest = line;
        const std::string_view name = nextField(rest, ' ');
        if (name == files.inactiveFile || name == files.activeFile)
            bytes += leadingNumber(rest);
    });
    return bytes;
}

// The limit of one cgroup less what is charged to it, where the page cache
// counts as free: the kernel reclaims it before it kills for want of memory.
uint64_t cgroupLevelRoom(Path folder, const CgroupFiles& files)
{
    const std::size_t base = folder.length;
    const auto file = [&](const char* name) {
        folder.length = base;
        folder.text[base] = '\0';
        return folder.append("/") && folder.append(name) ? folder.text : nullptr;
    };
    // No limit: "max" in v2, a number beyond any machine's memory in v1.
    constexpr uint64_t noLimitFrom = uint64_t{1} << 62;
    const char* path = file(files.limit);
    const uint64_t limit = path != nullptr ? systemNumber(path, "") : unknown;
    if (limit >= noLimitFrom)
        return unknown;
    path = file(files.usage);
    const uint64_t usage = path != nullptr ? systemNumber(path, "") : unknown;
    if (usage == unknown)
        return limit;
    const uint64_t cache = (path = file("memory.stat")) != nullptr ? pageCache(path, files) : 0;
    const uint64_t charged = usage - (cache < usage ? cache : usage);
    return charged >= limit ? 0 : limit - charged;
}

// The tightest room of the cgroup and of every one above it up to the mount.
uint64_t hierarchyRoom(const Hierarchy& hierarchy)
{
    uint64_t room = unknown;
    Path folder = hierarchy.folder;
    for (;;) {
        const uint64_t level = cgroupLevelRoom(folder, *hierarchy.files);
        room = level < room ? level : room;
        if (folder.length <= hierarchy.mount)
            return room;
        while (folder.length > hierarchy.mount && folder.text[folder.length - 1] != '/')
            --folder.length;
        if (folder.length > hierarchy.mount)
            --folder.length; // the slash
        folder.text[folder.length] = '\0';
    }
}

} // namespace

uint64_t cgroupMemoryRoom(const char* cgroupList, const char* mountList)
{
    // Lines HIERARCHY-ID:CONTROLLERS:PATH; version 2 has "0::PATH".
    Hierarchy unified, memory;
    eachLine(cgroupList, [&](std::string_view line) {
        const std::string_view id = nextField(line, ':');
        const std::string_view controllers = nextField(line, ':');
        Hierarchy* into = id == "0" && controllers.empty() ? &unified
                          : listHas(controllers, "memory") ? &memory
                                                           : nullptr;
        if (into != nullptr && into->files == nullptr && into->own.append(line))
            into->files = into == &unified ? &version2 : &version1;
    });
    if (unified.files == nullptr && memory.files == nullptr)
        return unknown;
    eachLine(mountList, [&](std::string_view line) {
        takeMount(line, unified, true);
        takeMount(line, memory, false);
    });
    uint64_t room = unknown;
    for (const Hierarchy* hierarchy : {&unified, &memory})
        if (hierarchy->mounted) {
            const uint64_t tightest = hierarchyRoom(*hierarchy);
            room = tightest < room ? tightest : room;
        }
    return room;
}

uint64_t availableProcessMemory()
{
    uint64_t room = addressSpaceLeft();
    for (const uint64_t other : {physicalMemoryAvailable(), cgroupMemoryRoom("/proc/self/cgroup", "/proc/self/mountinfo")})
        room = other < room ? other : room;
    return room;
}

void backLargeBlock(void* block, std::size_t bytes)
{
    if (bytes < largeBlockBytes)
        return;
#ifdef MADV_POPULATE_WRITE
    // The system fills in the page tables in one call, without a fault for
    // every page; the pages at the ends, which the block may share with
    // others, are written as before. Kernels before 5.14 refuse the advice.
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pageBytes > 0) {
        const auto page = static_cast<std::uintptr_t>(pageBytes);
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t first = (start + page - 1) & ~(page - 1), end = (start + bytes) & ~(page - 1);
        const int callersError = errno;
        const bool populated =
            end > first && ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
        errno = callersError;
        if (populated) {
            auto* p = static_cast<volatile unsigned char*>(block);
            p[0] = 0;
            p[bytes - 1] = 0;
            return;
        }
    }
#endif
    touchEveryPage(block, bytes);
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
