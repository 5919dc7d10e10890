// POSIX descriptors; offsets and lengths are 64-bit (off_t is, on every
// system built for).
#include "host/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// File lengths and offsets are passed on as 64-bit values, so a 32-bit off_t would silently cut
// those beyond 2 GiB in the casts below.
static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace {

// A signal that interrupts open gives EINTR with nothing opened, so the call is repeated; any
// other failure comes back as a negative descriptor. O_CLOEXEC keeps the descriptor out of
// programs started by exec. The mode counts only when flags contain O_CREAT.
int openRetrying(const char* name, int flags, mode_t mode = 0)
{
    int descriptor;
    do
        descriptor = ::open(name, flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

PlatformFile PlatformFile::openForReading(const char* name) { return PlatformFile(openRetrying(name, O_RDONLY)); }

PlatformFile PlatformFile::openForWriting(const char* name)
{
    // Without O_TRUNC an existing file keeps its contents and length; only setLength shortens it.
    return PlatformFile(openRetrying(name, O_WRONLY | O_CREAT, 0666));
}

PlatformFile PlatformFile::createTemporary(const char* name)
{
    // O_EXCL makes the open fail when the name already exists, so the unlink below can only follow
    // a file created here.
    PlatformFile file(openRetrying(name, O_RDWR | O_CREAT | O_EXCL, 0600));
    // Unlinked at once: the name is free again and nothing outlives the process.
    if (file.isOpen() && ::unlink(name) != 0)
        file.close();
    return file;
}

bool PlatformFile::closeHandle(Handle handle) { return ::close(static_cast<int>(handle)) == 0; }

int64_t PlatformFile::length() const
{
    struct stat status;
    if (!isOpen() || ::fstat(static_cast<int>(handle_), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

bool PlatformFile::setLength(int64_t bytes)
{
    // ftruncate works both ways: a shorter length drops the tail, a longer one adds bytes that
    // read as zero.
    return isOpen() && bytes >= 0 && ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(bytes)) == 0;
}

int64_t PlatformFile::readAt(void* buffer, std::size_t bytes, int64_t offset)
{
    // Signed, because pread gives -1 on failure, 0 at the end of the file, and may give fewer
    // bytes than asked for.
    ssize_t moved;
    do
        moved = ::pread(static_cast<int>(handle_), buffer, bytesBeforeLargestOffset(bytes, offset),
                        static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

int64_t PlatformFile::writeAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    ssize_t moved;
    do
        moved = ::pwrite(static_cast<int>(handle_), buffer, bytes, static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

bool seekStream(std::FILE* stream, int64_t offset)
{
    return ::fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int64_t streamLength(std::FILE* stream)
{
    struct stat status;
    if (::fstat(::fileno(stream), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

void adviseLargeBlock(void* block, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t largePage = std::uintptr_t{1} << 21;
    // The start is rounded up and the end down, so only whole 2 MiB pages inside the block are
    // advised. A block of 4 MiB at address 3 MiB gives 4 to 6 MiB; one of 2 MiB at 1 MiB holds no
    // whole page and is left alone.
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(largePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
