// Windows handles. The run time's descriptors are no use here: without
// O_BINARY they fold CR LF and stop at 0x1A, their length and positioning
// calls wrap at 4 GiB, an open file cannot be unlinked, and there is no
// positional read or write; the system's own calls have none of that.
#include "host/file.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The system's reason as the C run time's errno, which callers show (as the
// run time's own file calls leave it).
void setErrnoFromSystem()
{
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        errno = EACCES;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        errno = EMFILE;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        errno = ENOMEM;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    default:
        errno = EIO;
        break;
    }
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A request moves at most this much; the caller repeats for the rest.
constexpr std::size_t largestRequest = std::size_t{1} << 30;

std::intptr_t openHandle(const char* name, DWORD access, DWORD disposition, DWORD attributes)
{
    const HANDLE handle = ::CreateFileA(name, access, shareAll, nullptr, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        setErrnoFromSystem();
    return reinterpret_cast<std::intptr_t>(handle); // INVALID_HANDLE_VALUE is -1
}

HANDLE asHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Whether a handle is on a file of the disk, not a device (NUL, CON, COM1)
// or a pipe. (A folder cannot be opened without backup semantics.)
bool onDisk(std::intptr_t handle) { return ::GetFileType(asHandle(handle)) == FILE_TYPE_DISK; }

// A second handle on the same open file; INVALID_HANDLE_VALUE, with errno
// set, when the system gives none.
HANDLE copyOf(std::intptr_t handle)
{
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = ::GetCurrentProcess();
    if (handle == -1 || !::DuplicateHandle(process, asHandle(handle), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        setErrnoFromSystem();
        return INVALID_HANDLE_VALUE;
    }
    return copy;
}

// Only a file of the disk: another handle is closed, with errno EINVAL.
std::intptr_t diskFileOnly(std::intptr_t handle)
{
    if (handle != -1 && !onDisk(handle)) {
        ::CloseHandle(asHandle(handle));
        errno = EINVAL;
        return -1;
    }
    return handle;
}

OVERLAPPED at(int64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return position;
}

DWORD requestSize(std::size_t bytes) { return static_cast<DWORD>(bytes < largestRequest ? bytes : largestRequest); }

} // namespace

BinaryFile BinaryFile::openForReading(const char* name)
{
    return BinaryFile(diskFileOnly(openHandle(name, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)));
}

BinaryFile BinaryFile::openForWriting(const char* name)
{
    return BinaryFile(diskFileOnly(openHandle(name, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL)));
}

BinaryFile BinaryFile::openToReplace(const char* name)
{
    BinaryFile file(openHandle(name, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    file.lengthAtOpening_ = file.isOpen() && onDisk(file.handle_) ? 0 : -1;
    return file;
}

BinaryFile BinaryFile::openToAppend(const char* name)
{
    BinaryFile file(openHandle(name, GENERIC_WRITE, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file.isOpen() || !onDisk(file.handle_))
        return file;
    // One writer at a time: from the end at opening is at the end throughout.
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(asHandle(file.handle_), start, &end, FILE_END)) {
        setErrnoFromSystem();
        file.close();
    }
    file.lengthAtOpening_ = end.QuadPart;
    return file;
}

BinaryFile BinaryFile::createTemporary(const char* name)
{
    // The system deletes it when the handle closes, also when the process
    // dies; its name stays taken until then.
    return BinaryFile(openHandle(name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE));
}

bool BinaryFile::closeHandle(Handle handle) { return ::CloseHandle(asHandle(handle)) != 0; }

BinaryFile BinaryFile::duplicate() const
{
    BinaryFile twin(reinterpret_cast<Handle>(copyOf(handle_)));
    twin.lengthAtOpening_ = lengthAtOpening_;
    return twin;
}

// The run time's text mode on a copy of the handle: line feeds are written
// as CR LF, as by a stream that fopen opened.
std::FILE* BinaryFile::textStream(bool append) const
{
    const HANDLE copy = copyOf(handle_);
    if (copy == INVALID_HANDLE_VALUE)
        return nullptr;
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(copy), _O_TEXT | (append ? _O_APPEND : 0));
    if (descriptor < 0) {
        ::CloseHandle(copy);
        return nullptr;
    }
    std::FILE* stream = ::_fdopen(descriptor, append ? "a" : "w");
    if (stream == nullptr) {
        const int reason = errno;
        ::_close(descriptor);
        errno = reason;
    }
    return stream;
}

int64_t BinaryFile::length() const
{
    LARGE_INTEGER size;
    if (!isOpen() || !::GetFileSizeEx(asHandle(handle_), &size))
        return -1;
    return size.QuadPart;
}

bool BinaryFile::setLength(int64_t bytes)
{
    if (!isOpen() || bytes < 0)
        return false;
    LARGE_INTEGER end;
    end.QuadPart = bytes;
    if (::SetFilePointerEx(asHandle(handle_), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(asHandle(handle_)))
        return true;
    setErrnoFromSystem();
    return false;
}

int64_t BinaryFile::readAt(void* buffer, std::size_t bytes, int64_t offset)
{
    OVERLAPPED position = at(offset);
    DWORD moved = 0;
    if (::ReadFile(asHandle(handle_), buffer, requestSize(bytesBeforeLargestOffset(bytes, offset)), &moved,
                   &position))
        return moved;
    if (::GetLastError() == ERROR_HANDLE_EOF)
        return 0;
    setErrnoFromSystem();
    return -1;
}

int64_t BinaryFile::writeAt(const void* buffer, std::size_t bytes, int64_t offset)
{
    OVERLAPPED position = at(offset);
    DWORD moved = 0;
    if (::WriteFile(asHandle(handle_), buffer, requestSize(bytes), &moved, &position))
        return moved;
    setErrnoFromSystem();
    return -1;
}

int64_t BinaryFile::write(const void* buffer, std::size_t bytes)
{
    DWORD moved = 0;
    if (::WriteFile(asHandle(handle_), buffer, requestSize(bytes), &moved, nullptr))
        return moved;
    setErrnoFromSystem();
    return -1;
}
