// POSIX descriptors; offsets and lengths are 64-bit (off_t is, on every
// system built for).
#include "host/file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "64-bit file offsets");

namespace {

// A signal can interrupt open before it finishes, so EINTR means try again, not failure. The mode
// matters only with O_CREAT.
int openRetrying(const char* name, int flags, mode_t mode = 0)
{
    int descriptor;
    do
        descriptor = ::open(name, flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// New files get the permissions C streams give them.
constexpr mode_t newFileMode = 0666;

enum class Kind { RegularOnly, RegularOrStream };

// A descriptor and what it is open on.
struct Opened {
    int descriptor = -1;
    bool regular = false;
    int64_t length = 0;
};

// Opens without waiting for the other end of a FIFO (one that nobody
// reads is refused for writing with ENXIO), then makes the descriptor
// blocking again. -1 when it cannot be had or is not of the kind, with
// errno saying why: EISDIR for a directory, EINVAL for anything else.
Opened openWithoutWaiting(const char* name, int flags, Kind kind, mode_t mode = 0)
{
    Opened opened;
    const int descriptor = openRetrying(name, flags | O_NONBLOCK, mode);
    if (descriptor < 0)
        return opened;
    struct stat status;
    int reason = 0;
    if (::fstat(descriptor, &status) != 0 || ::fcntl(descriptor, F_SETFL, flags & O_APPEND) != 0)
        reason = errno;
    else if (kind == Kind::RegularOnly && !S_ISREG(status.st_mode))
        reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    if (reason != 0) {
        ::close(descriptor);
        errno = reason;
        return opened;
    }
    opened.descriptor = descriptor;
    opened.regular = S_ISREG(status.st_mode);
    opened.length = static_cast<int64_t>(status.st_size);
    return opened;
}

} // namespace

BinaryFile BinaryFile::openForReading(const char* name)
{
    return BinaryFile(openWithoutWaiting(name, O_RDONLY, Kind::RegularOnly).descriptor);
}

BinaryFile BinaryFile::openForWriting(const char* name)
{
    return BinaryFile(openWithoutWaiting(name, O_WRONLY | O_CREAT, Kind::RegularOnly, newFileMode).descriptor);
}

BinaryFile BinaryFile::openToReplace(const char* name)
{
    const Opened opened = openWithoutWaiting(name, O_WRONLY | O_CREAT | O_TRUNC, Kind::RegularOrStream, newFileMode);
    BinaryFile file(opened.descriptor);
    file.lengthAtOpening_ = opened.regular ? 0 : -1;
    return file;
}

BinaryFile BinaryFile::openToAppend(const char* name)
{
    const Opened opened =
        openWithoutWaiting(name, O_WRONLY | O_CREAT | O_APPEND, Kind::RegularOrStream, newFileMode);
    BinaryFile file(opened.descriptor);
    file.lengthAtOpening_ = opened.regular ? opened.length : -1;
    return file;
}

BinaryFile BinaryFile::createTemporary(const char* name)
{
    // O_EXCL makes creation fail if the name exists, so an existing file is never opened and then
    // unlinked.
    BinaryFile file(openRetrying(name, O_RDWR | O_CREAT | O_EXCL, 0600));
    // Unlinked at once: the name is free again and nothing outlives the process.
    if (file.isOpen() && ::unlink(name) != 0)
        file.close();
    return file;
}

// Not repeated on EINTR: Linux has already freed the descriptor by then, and its number may belong
// to another file.
bool BinaryFile::closeHandle(Handle handle) { return ::close(static_cast<int>(handle)) == 0; }

BinaryFile BinaryFile::duplicate() const
{
    BinaryFile twin(isOpen() ? ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0) : -1);
    twin.lengthAtOpening_ = lengthAtOpening_;
    return twin;
}

// POSIX streams have one mode: text is bytes.
std::FILE* BinaryFile::textStream(bool append) const
{
    const int copy = isOpen() ? ::fcntl(static_cast<int>(handle_), F_DUPFD_CLOEXEC, 0) : -1;
    if (copy < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(copy, append ? "a" : "w");
    if (stream == nullptr) {
        const int reason = errno;
        ::close(copy);
        errno = reason;
    }
    return stream;
}

int64_t BinaryFile::length() const
{
    struct stat status;
    if (!isOpen() || ::fstat(static_cast<int>(handle_), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

bool BinaryFile::setLength(int64_t bytes)
{
    // Growing a file this way fills the added range with zeros.
    return isOpen() && bytes >= 0 && ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(bytes)) == 0;
}

int64_t BinaryFile::readAt(void* buffer, std::size_t bytes, int64_t offset)
{
    // pread leaves the file position alone. At offset INT64_MAX the request shrinks to 0 bytes,
    // and the result 0 ends readFullyAt as an end of file.
    ssize_t moved;
    do
        moved = ::pread(static_cast<int>(handle_), buffer, bytesBeforeLargestOffset(bytes, offset),
                        static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

int64_t BinaryFile::writeAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    ssize_t moved;
    do
        moved = ::pwrite(static_cast<int>(handle_), buffer, bytes, static_cast<off_t>(offset));
    while (moved < 0 && errno == EINTR);
    return moved;
}

int64_t BinaryFile::write(const void* buffer, std::size_t bytes)
{
    // The system advances the position by what it wrote, so writeFully moves only its buffer
    // pointer between calls.
    ssize_t moved;
    do
        moved = ::write(static_cast<int>(handle_), buffer, bytes);
    while (moved < 0 && errno == EINTR);
    return moved;
}
