// Windows handles: MoveFileEx replaces a name in one step, as rename(2)
// does on POSIX systems.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <windows.h>

#include "runner/display/whole_file_system.h"

namespace {

// INVALID_HANDLE_VALUE is -1 as well, so closedHandle converts to it and back.
HANDLE asHandle(const SystemFile& file) { return reinterpret_cast<HANDLE>(file.handle); }

// The system's reason in the words of the C run time's errno, as its own
// file calls would give it.
std::string systemReason(DWORD code = ::GetLastError())
{
    // The default argument is evaluated at the call, so systemReason() reads the last error there
    // and must directly follow the failure. Several codes share one errno text; one without a
    // counterpart is shown by its number.
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::strerror(ENAMETOOLONG);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return std::strerror(ENOMEM);
    default:
        return "system error " + std::to_string(code);
    }
}

// An open succeeds only if its share mode allows the access others already hold, so anything less
// would refuse a file that another program has open for writing.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool setPosition(HANDLE file, int64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != 0;
}

// Cuts or extends the file to length and leaves the file pointer there, so a caller that writes
// next has to set the position again.
bool setLength(HANDLE file, int64_t length) { return setPosition(file, length) && ::SetEndOfFile(file); }

// What a replacement keeps: read-only targets are refused, and the rest of
// the access rules come with the folder.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

SystemFile::~SystemFile() { close(); }

void SystemFile::close()
{
    if (isOpen())
        ::CloseHandle(asHandle(*this));
    handle = closedHandle;
}

// Writes at the handle's own file pointer: a new file has it at 0, and overwriteInPlace sets it
// there before the call.
bool SystemFile::writeAll(std::string_view text, std::string& reason)
{
    while (!text.empty()) {
        // WriteFile counts in 32 bits, and a text of exactly 4 GiB would be cast to a request of
        // 0. Pieces of at most 1 GiB avoid that: 2.5 GiB goes out as 1, 1 and 0.5.
        const DWORD request = static_cast<DWORD>(std::min<std::size_t>(text.size(), std::size_t{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(asHandle(*this), text.data(), request, &written, nullptr)) {
            reason = systemReason();
            return false;
        }
        // Success with nothing written leaves no error code and would repeat forever, so it counts
        // as a full disk.
        if (written == 0) {
            reason = std::strerror(ENOSPC);
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

bool SystemFile::finish(std::string& reason)
{
    const bool flushed = ::FlushFileBuffers(asHandle(*this)) != 0;
    // Read before CloseHandle can replace it; used only when the flush was what failed.
    const DWORD flushCode = ::GetLastError();
    const bool closed = ::CloseHandle(asHandle(*this)) != 0;
    // Set whatever CloseHandle returned, so that the destructor does not close the handle again.
    handle = closedHandle;
    if (flushed && closed)
        return true;
    reason = systemReason(flushed ? ::GetLastError() : flushCode);
    return false;
}

bool findWriteTarget(const std::string& path, WriteTarget& target, std::string& reason)
{
    target.path = path;
    // Describes a link itself and not the file behind it, which is how the reparse point is
    // noticed further down.
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return true; // a new file; a missing folder shows when it is created
        reason = systemReason(code);
        return false;
    }
    // Without this check the open below would fail for a folder with no more than an access error.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        reason = "not a regular file but a directory";
        return false;
    }
    // Opened as a writer of the file would open it, so that the system
    // decides who may write it (a read-only file may not).
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = systemReason();
        return false;
    }
    // Stored at once, so that each refusal below leaves the handle to target's destructor.
    target.file.handle = reinterpret_cast<std::intptr_t>(file);
    // Device names such as NUL can be opened like files; the handle's type tells them apart.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        reason = "not a regular file but a device";
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    // Asked of the handle, which has gone through any link, so the link count and attributes are
    // those of the file itself.
    if (!::GetFileInformationByHandle(file, &information)) {
        reason = systemReason();
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A symbolic link: the file it names is the one to replace.
        char final[MAX_PATH * 4];
        const DWORD length = ::GetFinalPathNameByHandleA(file, final, sizeof final, FILE_NAME_NORMALIZED);
        // The call returns the length without the NUL when the name fits, and the size needed when
        // it does not; a result of sizeof final or more therefore means that nothing usable was
        // stored.
        if (length == 0 || length >= sizeof final) {
            reason = length == 0 ? systemReason() : std::strerror(ENAMETOOLONG);
            return false;
        }
        target.path.assign(final, length);
    }
    target.exists = true;
    target.linked = information.nNumberOfLinks > 1;
    // Masked, so that keepAttributes gets only what may be set on the replacement; owner and group
    // stay 0 and are not used here.
    target.mode = information.dwFileAttributes & keptAttributes;
    return true;
}

Creation createExclusive(const std::string& name, const WriteTarget&, SystemFile& file, std::string& reason)
{
    // CREATE_NEW fails if the name exists, and the share mode of 0 keeps others from opening the
    // temporary while it is being written.
    const HANDLE created =
        ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
        file.handle = reinterpret_cast<std::intptr_t>(created);
        return Creation::Created;
    }
    const DWORD code = ::GetLastError();
    reason = systemReason(code);
    // A taken name makes writeWholeFile try another; a refusing folder sends it to
    // overwriteInPlace when the target exists.
    return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Creation::NameTaken
           : code == ERROR_ACCESS_DENIED                             ? Creation::FolderRefuses
                                                                     : Creation::Failed;
}

bool keepAttributes(const WriteTarget& target, SystemFile& replacement, std::string& reason)
{
    // With nothing to carry over, the replacement keeps the attributes it was created with.
    if (!target.exists || target.mode == 0)
        return true;
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = target.mode;
    if (::SetFileInformationByHandle(asHandle(replacement), FileBasicInfo, &basic, sizeof basic))
        return true;
    reason = systemReason();
    return false;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& reason)
{
    // Without the replace flag an existing target makes the move fail. Write-through returns only
    // once the move is on disk, and as copying is not allowed, a move to another volume fails.
    if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemReason();
    return false;
}

// The temporary was opened without sharing, so it can be deleted only after its handle is closed;
// replaceThrough closes it first.
void removeFile(const std::string& name) { ::DeleteFileA(name.c_str()); }

bool overwriteInPlace(WriteTarget& target, std::string_view text, std::string& reason)
{
    const HANDLE file = asHandle(target.file);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file, &size)) {
        reason = systemReason();
        return false;
    }
    const int64_t length = static_cast<int64_t>(text.size());
    // Extending the file takes the room before an old byte is touched.
    if (length > size.QuadPart && !setLength(file, length)) {
        // Read before the old length is put back, which would replace the last error.
        reason = systemReason();
        setLength(file, size.QuadPart);
        return false;
    }
    // setLength may have left the file pointer at the new end.
    const bool positioned = setPosition(file, 0);
    const bool written = positioned && target.file.writeAll(text, reason);
    // The second setLength drops the old tail when the text is shorter than the file was.
    if (!written || !setLength(file, length) || !::FlushFileBuffers(file)) {
        // If writeAll failed, it has already set the reason. Otherwise the last error belongs to
        // the failed step and is read before the file is emptied.
        if (!positioned || written)
            reason = systemReason();
        setLength(file, 0);
        return false;
    }
    // Flushes once more and closes, so that a failing close is reported too.
    return target.file.finish(reason);
}

uint64_t processNumber() { return ::GetCurrentProcessId(); }
