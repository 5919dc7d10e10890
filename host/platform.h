// What the library needs of the platform beyond standard C and C++, kept to
// this one place: descriptor-level files with 64-bit offsets and lengths,
// exclusive temporaries, 64-bit positioning of C streams, and advice on
// large blocks of memory. platform.cpp holds what both systems share;
// platform_posix.cpp and platform_windows.cpp the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A descriptor-level file, closed by its destructor.
class PlatformFile {
public:
    PlatformFile() = default;
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;
    PlatformFile(PlatformFile&& other) noexcept;
    PlatformFile& operator=(PlatformFile&& other) noexcept;
    ~PlatformFile();

    // An existing file for reading.
    static PlatformFile openForReading(const char* name);
    // For writing, created when absent, never emptied.
    static PlatformFile openForWriting(const char* name);
    // A new file for reading and writing that no other file of that name may
    // precede; it disappears when closed, also when the process dies.
    static PlatformFile createTemporary(const char* name);

    bool isOpen() const { return handle_ != closedHandle; }
    // The length in bytes, or -1.
    int64_t length() const;
    bool setLength(int64_t bytes);
    // Bytes moved at the offset (fewer at the end of the file), or -1.
    int64_t readAt(void* buffer, std::size_t bytes, int64_t offset);
    int64_t writeAt(const void* buffer, std::size_t bytes, int64_t offset);
    // Reads until the request is met or the file ends, whatever the system
    // moves per call: the bytes read, or -1 when a read fails.
    int64_t readFullyAt(void* buffer, std::size_t bytes, int64_t offset);
    // Requests until every byte is written or the system writes nothing;
    // the bytes written, or -1.
    int64_t writeFullyAt(const void* buffer, std::size_t bytes, int64_t offset);
    // False when the system reports an error at closing.
    bool close();

private:
    // A POSIX descriptor or a Windows handle; -1 is neither.
    using Handle = std::intptr_t;
    static constexpr Handle closedHandle = -1;
    explicit PlatformFile(Handle handle);
    // The system's close; false when it reports an error.
    static bool closeHandle(Handle handle);
    // No file reaches past the largest offset: of a request across it only
    // the bytes before it are asked for, so that it reads as any other end
    // of file instead of failing.
    static std::size_t bytesBeforeLargestOffset(std::size_t bytes, int64_t offset);
    Handle handle_ = closedHandle;
};

// 64-bit positioning of a stream from its beginning; false when refused.
bool seekStream(std::FILE* stream, int64_t offset);
// The length of an open stream's file, or -1.
int64_t streamLength(std::FILE* stream);

// Large working blocks are filled once, front to back: asks the system to
// back the untouched block with large pages, which spares most of the page
// faults. Only advice; nothing changes when it is not taken.
void adviseLargeBlock(void* block, std::size_t bytes);
