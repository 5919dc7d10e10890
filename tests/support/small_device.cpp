/*
 * Mounts a size-limited tmpfs in a temporary folder and uses it up with a filler file, so that a
 * test can meet a full device at a chosen point. The constructor leaves either mounted_ set or a
 * reason in why_.
 */
#include "tests/support/small_device.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr uint64_t page = 4096;
const char* const fillerName = ".filler";

} // namespace

SmallDevice::SmallDevice(uint64_t bytes) : path_(dir_.file("device"))
{
    if (::geteuid() != 0) {
        why_ = "mounting a small tmpfs needs root (as CI has it); this run is not root";
        return;
    }
    std::filesystem::create_directory(path_);
    // Rounded up to whole pages: 5000 bytes become 8192.
    const std::string options = "size=" + std::to_string((bytes + page - 1) / page * page) + ",mode=0755";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_ = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDevice::~SmallDevice()
{
    // This runs before dir_ is destroyed, so the folder is unmounted before it is removed;
    // MNT_DETACH works even with files still open.
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
}

std::string SmallDevice::file(const std::string& name) const { return path_ + "/" + name; }

bool SmallDevice::fillLeaving(uint64_t room)
{
    const int descriptor = ::open(file(fillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // tmpfs gives out whole pages: the filler ends full, at a page boundary.
    const std::vector<char> block(64 * page, 'f');
    while (::write(descriptor, block.data(), block.size()) > 0) {
    }
    // errno is read before another call can change it.
    const bool full = errno == ENOSPC;
    const off_t size = ::lseek(descriptor, 0, SEEK_END);
    // Room is rounded up too: asking for 1 byte cuts 4096 off the filler.
    const off_t keep = size - static_cast<off_t>((room + page - 1) / page * page);
    const bool left = full && keep >= 0 && ::ftruncate(descriptor, keep) == 0;
    ::close(descriptor);
    return left;
}

void SmallDevice::empty() { ::unlink(file(fillerName).c_str()); }
