// POSIX descriptors: rename(2) replaces a name in one step.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/display/whole_file_system.h"

namespace {

// On a closed file this yields -1, which every system call here rejects with EBADF.
int descriptor(const SystemFile& file) { return static_cast<int>(file.handle); }

// Has to be called straight after the failing call, since a later call may change errno.
std::string systemReason() { return std::strerror(errno); }

// A chain of links longer than this is a loop, as the system counts.
constexpr int mostLinksFollowed = 40;

// The name a symbolic link points to, relative to the link's folder.
bool followLink(std::string& name, std::string& reason)
{
    // readlink neither ends the name with a NUL nor reports a cut one: it just fills the buffer.
    // So only a length below the buffer's size is known to be whole; a name of exactly 256 bytes
    // goes round again with 512.
    std::string link(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
        if (length < 0) {
            reason = systemReason();
            return false;
        }
        if (static_cast<std::size_t>(length) < link.size()) {
            link.resize(static_cast<std::size_t>(length));
            break;
        }
        link.resize(link.size() * 2);
    }
    const std::size_t slash = name.rfind('/');
    // A relative link counts from the folder that holds it: "out/latest.txt" linking to "run7.txt"
    // gives "out/run7.txt". An absolute link, or one named without a folder, is taken as it
    // stands.
    name = link.front() == '/' || slash == std::string::npos ? link : name.substr(0, slash + 1) + link;
    return true;
}

// Completes "not a regular file but ..."; findWriteTarget comes here only after ruling out regular
// files and links.
const char* kindOf(mode_t mode)
{
    return S_ISDIR(mode)    ? "a directory"
           : S_ISFIFO(mode) ? "a FIFO"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
                            : "of an unknown kind";
}

// Carries its own offset with pwrite, so the descriptor's position neither matters nor moves. A
// short write goes on from where it stopped: 300 of 1000 bytes written leaves 700 to write at
// offset 300.
bool writeAllAt(int file, std::string_view text, off_t offset, std::string& reason)
{
    while (!text.empty()) {
        const ssize_t written = ::pwrite(file, text.data(), text.size(), offset);
        // Interrupted before a byte was written, so the same call is made again.
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would loop forever if retried; it is reported as a
        // full disk.
        if (written <= 0) {
            reason = written < 0 ? systemReason() : std::strerror(ENOSPC);
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

} // namespace

// Drops any error of the close; a caller that needs to know of one calls finish first.
SystemFile::~SystemFile() { close(); }

void SystemFile::close()
{
    if (isOpen())
        ::close(descriptor(*this));
    // Makes a second close do nothing. The system may already have given the same number to
    // another file, which a repeated close would shut.
    handle = closedHandle;
}

bool SystemFile::writeAll(std::string_view text, std::string& reason)
{
    return writeAllAt(descriptor(*this), text, 0, reason);
}

bool SystemFile::finish(std::string& reason)
{
    const bool synced = ::fsync(descriptor(*this)) == 0;
    // Kept because the close below may overwrite errno, and the failed sync is the reason to
    // report.
    const int syncErrno = errno;
    const bool closed = ::close(descriptor(*this)) == 0;
    // Marked closed even when close failed, so that the destructor does not close the number a
    // second time.
    handle = closedHandle;
    if (synced && closed)
        return true;
    reason = std::strerror(synced ? errno : syncErrno);
    return false;
}

// Follows links by name first, then opens the file and takes its facts from the descriptor. On a
// refusal after the open, the descriptor stays in target and is closed with it.
bool findWriteTarget(const std::string& path, WriteTarget& target, std::string& reason)
{
    target.path = path;
    struct stat status;
    for (int links = 0;; ++links) {
        // lstat describes a link itself, where stat would go through it and hide the name that has
        // to be replaced.
        if (::lstat(target.path.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                reason = systemReason();
                return false;
            }
            // Also the end of a link to a missing file: path then holds the name the link points
            // to, so the file is created there and the link stays.
            return true; // a new file; a missing folder shows when it is created
        }
        if (!S_ISLNK(status.st_mode))
            break;
        // Forty links are followed; a forty-first, met when links is 40, is refused.
        if (links == mostLinksFollowed) {
            reason = std::strerror(ELOOP);
            return false;
        }
        if (!followLink(target.path, reason))
            return false;
    }
    // Checked before the open, since opening a device or a FIFO can itself have effects.
    if (!S_ISREG(status.st_mode)) {
        reason = std::string("not a regular file but ") + kindOf(status.st_mode);
        return false;
    }
    // Opened as a writer of the file would open it, so that the system
    // decides who may write it; without waiting, should it have become a
    // FIFO since.
    target.file.handle = ::open(target.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!target.file.isOpen() || ::fstat(descriptor(target.file), &status) != 0) {
        reason = systemReason();
        return false;
    }
    // Asked again of the open file, because the name may have come to mean something else since
    // lstat. The fields below come from this second status.
    if (!S_ISREG(status.st_mode)) {
        reason = std::string("not a regular file but ") + kindOf(status.st_mode);
        return false;
    }
    target.exists = true;
    target.linked = status.st_nlink > 1;
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    target.mode = status.st_mode & 07777;
    target.owner = status.st_uid;
    target.group = status.st_gid;
    return true;
}

// O_EXCL makes the check for the name and its creation one step, and refuses a symbolic link of
// that name as well.
Creation createExclusive(const std::string& name, const WriteTarget& target, SystemFile& file,
                         std::string& reason)
{
    // A new file gets the permissions any new file gets; a replacement
    // starts private and takes the target's own before it is seen.
    const int created =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, target.exists ? 0600 : 0666);
    if (created >= 0) {
        file.handle = created;
        return Creation::Created;
    }
    reason = systemReason();
    // Decides what writeWholeFile does next: a taken name is tried again under another, a refusing
    // folder leads to overwriteInPlace for an existing file, and anything else ends the write.
    return errno == EEXIST                     ? Creation::NameTaken
           : errno == EACCES || errno == EPERM ? Creation::FolderRefuses
                                               : Creation::Failed;
}

bool keepAttributes(const WriteTarget& target, SystemFile& replacement, std::string& reason)
{
    if (!target.exists)
        return true;
    // Only the superuser gives a file away; anyone may give it a group of theirs.
    if (::fchown(descriptor(replacement), target.owner, target.group) != 0)
        (void)::fchown(descriptor(replacement), static_cast<uid_t>(-1), target.group);
    // Comes after fchown, which may clear the set-id bits. Unlike a refused change of owner, a
    // failure here fails the write.
    if (::fchmod(descriptor(replacement), static_cast<mode_t>(target.mode)) == 0)
        return true;
    reason = systemReason();
    return false;
}

bool replaceFile(const std::string& from, const std::string& to, std::string& reason)
{
    // rename cannot cross file systems, which is why the temporary is made in the target's own
    // folder. Whoever has the old file open goes on reading the old contents.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    reason = systemReason();
    return false;
}

void removeFile(const std::string& name) { ::unlink(name.c_str()); }

bool overwriteInPlace(WriteTarget& target, std::string_view text, std::string& reason)
{
    const int file = descriptor(target.file);
    struct stat status;
    if (::fstat(file, &status) != 0) {
        reason = systemReason();
        return false;
    }
    const off_t size = static_cast<off_t>(text.size());
    // Only growth needs new room: for a file of 100 bytes and a text of 250, the 150 bytes from
    // offset 100 are allocated.
    if (size > status.st_size) {
        const int failed = ::posix_fallocate(file, status.st_size, size - status.st_size);
        if (failed != 0) {
            (void)::ftruncate(file, status.st_size);
            // posix_fallocate returns its error number and does not set errno.
            reason = std::strerror(failed);
            return false;
        }
    }
    const bool written = writeAllAt(file, text, 0, reason);
    // Cuts off the old tail when the text is shorter: 100 bytes over 250 would otherwise leave 150
    // old ones behind.
    if (!written || ::ftruncate(file, size) != 0 || ::fsync(file) != 0) {
        // A failed write has already given its reason; for the other two steps errno is read here,
        // before the ftruncate below can change it.
        if (written)
            reason = systemReason();
        (void)::ftruncate(file, 0);
        return false;
    }
    const bool closed = ::close(file) == 0;
    // Closed by hand above, so target's destructor must not close it again.
    target.file.handle = SystemFile::closedHandle;
    if (!closed)
        reason = systemReason();
    return closed;
}

uint64_t processNumber() { return static_cast<uint64_t>(::getpid()); }
