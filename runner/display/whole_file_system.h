// What writing a file whole needs of the system, the steps that differ
// between systems: whole_file_posix.cpp and whole_file_windows.cpp. Every
// reason is in the words the C run time gives errno, so that both systems
// report a failure alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file of the system open for writing, closed when it goes.
class SystemFile {
public:
    SystemFile() = default;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;
    ~SystemFile();

    bool isOpen() const { return handle != closedHandle; }
    // Every byte from the start of a new file, or from the file's start
    // over what it held; false with the reason.
    bool writeAll(std::string_view text, std::string& reason);
    // Makes what was written durable and closes: a full disk or a failing
    // device shows here at the latest. False with the reason.
    bool finish(std::string& reason);
    void close();
    // A POSIX descriptor or a Windows handle; -1 is neither.
    std::intptr_t handle = closedHandle;
    static constexpr std::intptr_t closedHandle = -1;
};

// The file that a name stands for.
struct WriteTarget {
    std::string path;    // the name to replace or create, symbolic links followed
    bool exists = false; // a regular file is there, open in file
    bool linked = false; // it has other names (hard links), which must keep it
    SystemFile file;     // for writing, as a writer of the file itself would open it
    uint32_t mode = 0;   // what a replacement keeps: the permission bits, or the attributes
    uint32_t owner = 0, group = 0;
};

// Finds what path names and opens it for writing when it exists. Refuses,
// with the reason, what is not a regular file and a file that may not be
// written.
bool findWriteTarget(const std::string& path, WriteTarget& target, std::string& reason);

enum class Creation { Created, NameTaken, FolderRefuses, Failed };
// A new file of that name, created by this call alone (never one that was
// there); FolderRefuses when the folder takes no new file from this user,
// Failed with the reason.
Creation createExclusive(const std::string& name, const WriteTarget& target, SystemFile& file,
                         std::string& reason);

// Gives a replacement what the target had: its owner where the system
// allows it, and its permission bits or attributes.
bool keepAttributes(const WriteTarget& target, SystemFile& replacement, std::string& reason);

// Puts from in the place of to, in one step that leaves to either as it was
// or replaced whole.
bool replaceFile(const std::string& from, const std::string& to, std::string& reason);
void removeFile(const std::string& name);

// The target's own file written over, for names that a replacement would
// separate from it. The room is taken first, so that a full disk leaves the
// file as it was; a failure after that leaves it empty, never a part that
// looks whole.
bool overwriteInPlace(WriteTarget& target, std::string_view text, std::string& reason);

// Distinguishes this process's temporaries from another's.
uint64_t processNumber();
