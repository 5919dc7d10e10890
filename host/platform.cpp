#include "host/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/open_file.h"

namespace {

int openCounted(const char* name, int flags, mode_t mode = 0)
{
    int descriptor;
    do
        descriptor = ::open(name, flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0)
        countFileOpened();
    return descriptor;
}

} // namespace

PlatformFile::PlatformFile(int descriptor) : descriptor_(descriptor) {}

PlatformFile::PlatformFile(PlatformFile&& other) noexcept : descriptor_(other.descriptor_)
{
    other.descriptor_ = -1;
}

PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept
{
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

PlatformFile::~PlatformFile() { close(); }

PlatformFile PlatformFile::openForReading(const char* name)
{
    return PlatformFile(openCounted(name, O_RDONLY));
}

PlatformFile PlatformFile::openForWriting(const char* name)
{
    return PlatformFile(openCounted(name, O_WRONLY | O_CREAT, 0666));
}

PlatformFile PlatformFile::createTemporary(const char* name)
{
    PlatformFile file(openCounted(name, O_RDWR | O_CREAT | O_EXCL, 0600));
    // Unlinked at once: the name is free again and nothing outlives the process.
    if (file.isOpen() && ::unlink(name) != 0)
        file.close();
    return file;
}

int64_t PlatformFile::length() const
{
    struct stat status;
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

bool PlatformFile::setLength(int64_t bytes)
{
    return descriptor_ >= 0 && bytes >= 0 && ::ftruncate(descriptor_, static_cast<off_t>(bytes)) == 0;
}

int64_t PlatformFile::readAt(void* buffer, std::size_t bytes, int64_t offset)
{
    // No file reaches past the largest offset: a request across it reads the
    // bytes before it, as at any other end of file, instead of failing.
    if (offset >= 0 && bytes > static_cast<uint64_t>(INT64_MAX - offset))
        bytes = static_cast<std::size_t>(INT64_MAX - offset);
    ssize_t moved;
    do
        moved = ::pread(descriptor_, buffer, bytes, static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

int64_t PlatformFile::writeAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    ssize_t moved;
    do
        moved = ::pwrite(descriptor_, buffer, bytes, static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

namespace {

// Repeats step(offset into the buffer, bytes left) until every byte has
// moved or a step moves nothing: the bytes moved, or -1 when a step fails.
template <class Step>
int64_t moveFully(std::size_t bytes, Step step)
{
    std::size_t done = 0;
    while (done < bytes) {
        const int64_t moved = step(done, bytes - done);
        if (moved < 0)
            return -1;
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<int64_t>(done);
}

} // namespace

int64_t PlatformFile::readFullyAt(void* buffer, std::size_t bytes, int64_t offset)
{
    auto* bytesIn = static_cast<unsigned char*>(buffer);
    return moveFully(bytes, [&](std::size_t done, std::size_t left) {
        return readAt(bytesIn + done, left, offset + static_cast<int64_t>(done));
    });
}

int64_t PlatformFile::writeFullyAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    const auto* bytesOut = static_cast<const unsigned char*>(buffer);
    return moveFully(bytes, [&](std::size_t done, std::size_t left) {
        return writeAt(bytesOut + done, left, offset + static_cast<int64_t>(done));
    });
}

bool PlatformFile::close()
{
    if (descriptor_ < 0)
        return true;
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    countFileClosed();
    return closed;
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
    const auto first = (reinterpret_cast<std::uintptr_t>(block) + largePage - 1) & ~(largePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(largePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
