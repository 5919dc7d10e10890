#include "host/file.h"

#include <atomic>
#include <cerrno>

#include "host/testing_hooks.h"

namespace {

// Counted right also where a host lets calls overlap.
std::atomic<int64_t> openFiles{0};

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

extern "C" int64_t sigplugOpenFiles(void) { return openFiles.load(); }

BinaryFile::BinaryFile(Handle handle) : handle_(handle)
{
    if (isOpen())
        ++openFiles;
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : handle_(other.handle_), lengthAtOpening_(other.lengthAtOpening_)
{
    other.handle_ = closedHandle;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept
{
    if (this != &other) {
        close();
        handle_ = other.handle_;
        lengthAtOpening_ = other.lengthAtOpening_;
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

void BinaryFile::cutBack()
{
    const int reason = errno;
    if (lengthAtOpening_ >= 0)
        setLength(lengthAtOpening_);
    errno = reason;
}

bool BinaryFile::closeWritten(bool written)
{
    if (!written) {
        cutBack();
        const int reason = errno;
        close();
        errno = reason;
        return false;
    }
    // Some systems (network file systems) report a failed write only at
    // closing; a second handle can still cut the file back then.
    BinaryFile twin = lengthAtOpening_ >= 0 ? duplicate() : BinaryFile();
    if (close())
        return true;
    twin.cutBack();
    const int reason = errno;
    twin.close();
    errno = reason;
    return false;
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

void TextFile::StreamClose::operator()(std::FILE* stream) const
{
    std::fclose(stream);
    --openFiles;
}

// The file is opened as a BinaryFile is, so that the kinds of file taken
// and the waiting for FIFOs are the same, and its stream is made from it.
TextFile TextFile::open(BinaryFile file, bool append)
{
    TextFile text;
    if (!file.isOpen())
        return text;
    std::FILE* stream = file.textStream(append);
    if (stream == nullptr)
        return text;
    ++openFiles;
    text.stream_.reset(stream);
    text.file_ = std::move(file);
    return text;
}

TextFile TextFile::openToReplace(const char* name) { return open(BinaryFile::openToReplace(name), false); }
TextFile TextFile::openToAppend(const char* name) { return open(BinaryFile::openToAppend(name), true); }

bool TextFile::closeWritten(bool written)
{
    std::FILE* stream = stream_.release();
    if (stream == nullptr)
        return file_.closeWritten(false);
    written = written && std::ferror(stream) == 0;
    const bool flushed = std::fclose(stream) == 0;
    const int reason = errno;
    --openFiles;
    const bool whole = file_.closeWritten(written && flushed);
    if (!flushed)
        errno = reason;
    return whole;
}
