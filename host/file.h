// The files a call opens, of two kinds under one discipline: each is held by
// an object that closes it on every path, and every open one is counted, so
// that tests can see that none is left open (sigplugOpenFiles).
// - BinaryFile: sample, WAVE and decimation files, moved as bytes through
//   the system's own calls, at 64-bit offsets and with 64-bit lengths, and
//   exclusive temporaries. What the systems do differently is in
//   file_posix.cpp and file_windows.cpp, the rest in file.cpp.
// - TextFile: the text writers' files and MakeFilter's logs, C streams in
//   text mode, whose line feeds become the platform's line endings.
// What is read, and what is written at offsets, must be a regular file: a
// directory, FIFO, device or socket there is refused at opening. A file
// written from its start or at its end may also be a device or a FIFO that
// someone reads, written in place as a stream. No opening waits for the
// other end of a FIFO. A write that fails leaves a regular file as it was
// opened: an appended one as it was, a replaced one empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

class BinaryFile {
public:
    BinaryFile() = default;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    ~BinaryFile();

    // An existing regular file for reading.
    static BinaryFile openForReading(const char* name);
    // A regular file for writing at offsets, created when absent, never emptied.
    static BinaryFile openForWriting(const char* name);
    // For writing from its start: created, or emptied if it exists.
    static BinaryFile openToReplace(const char* name);
    // For writing at its end: created when absent.
    static BinaryFile openToAppend(const char* name);
    // A new file for reading and writing that no other file of that name may
    // precede; it disappears when closed, also when the process dies.
    static BinaryFile createTemporary(const char* name);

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
    // the bytes written, or -1. At an offset, or at the file's position,
    // which follows the bytes written so far (from the start of a replaced
    // file, from the end of an appended one).
    int64_t writeFullyAt(const void* buffer, std::size_t bytes, int64_t offset);
    int64_t writeFully(const void* buffer, std::size_t bytes);
    // False when the system reports an error at closing.
    bool close();
    // Closes a file opened to replace or append. When what was written did
    // not all reach it (written is false, or closing reports an error), a
    // regular file is cut back to the length it had at opening, and the
    // result is false, with errno as the failure left it.
    bool closeWritten(bool written);

private:
    friend class TextFile;
    // A C stream in text mode on a second handle to this file, which it
    // closes; at the end of the file for every write when append is set.
    // Null, with errno set, when there is none.
    std::FILE* textStream(bool append) const;

    // A POSIX descriptor or a Windows handle; -1 is neither.
    using Handle = std::intptr_t;
    static constexpr Handle closedHandle = -1;
    explicit BinaryFile(Handle handle);
    // The system's close; false when it reports an error.
    static bool closeHandle(Handle handle);
    // One request at the file's position: the bytes written, or -1.
    int64_t write(const void* buffer, std::size_t bytes);
    // A second handle on the same file, with the same length to cut back to;
    // not open when the system gives none.
    BinaryFile duplicate() const;
    // Back to the length at opening, where there is one; errno is kept.
    void cutBack();
    // No file reaches past the largest offset: of a request across it only
    // the bytes before it are asked for, so that it reads as any other end
    // of file instead of failing.
    static std::size_t bytesBeforeLargestOffset(std::size_t bytes, int64_t offset);
    Handle handle_ = closedHandle;
    // What a failed write cuts the file back to: 0 for a replaced regular
    // file, an appended one's length at opening; -1 for none (a stream).
    int64_t lengthAtOpening_ = -1;
};

class TextFile {
public:
    // Created, or emptied if it exists.
    static TextFile openToReplace(const char* name);
    // Created, or written at its end.
    static TextFile openToAppend(const char* name);

    bool isOpen() const { return stream_ != nullptr; }
    std::FILE* stream() const { return stream_.get(); }
    // Closes now. When written is false, the stream has seen an error, or
    // what was buffered did not all reach the file, the file is cut back
    // as BinaryFile::closeWritten does and the result is false.
    bool closeWritten(bool written);

private:
    struct StreamClose {
        void operator()(std::FILE* stream) const;
    };
    static TextFile open(BinaryFile file, bool append);
    // The file itself, for cutting it back once the stream is closed.
    BinaryFile file_;
    std::unique_ptr<std::FILE, StreamClose> stream_;
};
