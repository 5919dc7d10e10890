/*
 * Holds a system handle with a single owner and builds full-length transfers from the single-call
 * readAt and writeAt. The open-file count rises when a valid handle is adopted, stays put on a
 * move and falls in close().
 */
#include "host/platform.h"

#include "host/open_file.h"

PlatformFile::PlatformFile(Handle handle) : handle_(handle)
{
    if (isOpen())
        countFileOpened();
}

PlatformFile::PlatformFile(PlatformFile&& other) noexcept : handle_(other.handle_)
{
    other.handle_ = closedHandle;
}

PlatformFile& PlatformFile::operator=(PlatformFile&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = closedHandle;
    }
    return *this;
}

PlatformFile::~PlatformFile() { close(); }

bool PlatformFile::close()
{
    if (!isOpen())
        return true;
    const bool closed = closeHandle(handle_);
    // Cleared even when the system reports an error, so a second close() or the destructor neither
    // closes the handle again nor lowers the count twice.
    handle_ = closedHandle;
    countFileClosed();
    return closed;
}

std::size_t PlatformFile::bytesBeforeLargestOffset(std::size_t bytes, int64_t offset)
{
    // At offset INT64_MAX - 10, a request for 4096 bytes becomes 10. A negative offset skips the
    // subtraction, which would overflow.
    if (offset >= 0 && bytes > static_cast<uint64_t>(INT64_MAX - offset))
        return static_cast<std::size_t>(INT64_MAX - offset);
    return bytes;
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
        // A failure discards the count of bytes already moved.
        if (moved < 0)
            return -1;
        if (moved == 0)
            break;
        // After 30 of 100 bytes, the next step asks for 70 at 30 further on.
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
