/*
 * Builds whole transfers out of single system requests and keeps one count of open files for both
 * classes. The full-transfer methods pass a one-request step to a shared loop, which calls it
 * until the buffer is done. Constructors given an open handle or stream raise the count, and the
 * matching close lowers it once, whether called directly or by destruction.
 */
#include "host/file.h"

#include "host/testing_hooks.h"

namespace {

int64_t openFiles = 0;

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
        // Without this stop, a read at the end of the file would loop forever. Asked for 10 bytes,
        // steps of 7 and 0 give 7.
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<int64_t>(done);
}

} // namespace

extern "C" int64_t sigplugOpenFiles(void) { return openFiles; }

BinaryFile::BinaryFile(Handle handle) : handle_(handle)
{
    if (isOpen())
        ++openFiles;
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept : handle_(other.handle_)
{
    // Ownership moves and the count stays: the emptied source will neither close the handle nor
    // lower the count.
    other.handle_ = closedHandle;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = closedHandle;
    }
    return *this;
}

BinaryFile::~BinaryFile() { close(); }

bool BinaryFile::close()
{
    if (!isOpen())
        return true;
    const bool closed = closeHandle(handle_);
    // Cleared even when the system reports an error, so the destructor cannot close the same
    // number again.
    handle_ = closedHandle;
    --openFiles;
    return closed;
}

std::size_t BinaryFile::bytesBeforeLargestOffset(std::size_t bytes, int64_t offset)
{
    // At offset INT64_MAX - 10, a request for 100 becomes 10. Negative offsets skip the
    // subtraction, which would overflow.
    if (offset >= 0 && bytes > static_cast<uint64_t>(INT64_MAX - offset))
        return static_cast<std::size_t>(INT64_MAX - offset);
    return bytes;
}

int64_t BinaryFile::readFullyAt(void* buffer, std::size_t bytes, int64_t offset)
{
    auto* bytesIn = static_cast<unsigned char*>(buffer);
    return moveFully(bytes, [&](std::size_t done, std::size_t left) {
        return readAt(bytesIn + done, left, offset + static_cast<int64_t>(done));
    });
}

int64_t BinaryFile::writeFullyAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    const auto* bytesOut = static_cast<const unsigned char*>(buffer);
    return moveFully(bytes, [&](std::size_t done, std::size_t left) {
        return writeAt(bytesOut + done, left, offset + static_cast<int64_t>(done));
    });
}

int64_t BinaryFile::writeFully(const void* buffer, std::size_t bytes)
{
    const auto* bytesOut = static_cast<const unsigned char*>(buffer);
    return moveFully(bytes, [&](std::size_t done, std::size_t left) { return write(bytesOut + done, left); });
}

TextFile::TextFile(std::FILE* stream) : stream_(stream)
{
    if (stream != nullptr)
        ++openFiles;
}

void TextFile::StreamClose::operator()(std::FILE* stream) const
{
    std::fclose(stream);
    --openFiles;
}

// Plain "w" and "a" are the text modes of C streams.
TextFile TextFile::openToReplace(const char* name) { return TextFile(std::fopen(name, "w")); }
TextFile TextFile::openToAppend(const char* name) { return TextFile(std::fopen(name, "a")); }

bool TextFile::close()
{
    // Released first, so the deleter, which drops the result of fclose, cannot close the stream
    // again.
    std::FILE* stream = stream_.release();
    if (stream == nullptr)
        return true;
    const bool flushed = std::fclose(stream) == 0;
    --openFiles;
    return flushed;
}
