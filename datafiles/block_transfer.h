// Samples between files and worksheet matrices through one bounded working
// block, converted a block at a time. Every transfer ends as one request for
// the whole span would have ended: a read yields what the file holds and 0
// after its end; a write stops at the first short block, so that the file
// holds the bytes the system took and nothing after them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "datafiles/sample_block.h"
#include "datafiles/sample_type.h"
#include "host/file.h"
#include "host/working_memory.h"
#include "host/workspace.h"

// The working block's size, whatever the matrix's: large enough that each
// request costs little beside the bytes it moves, small enough to stay in
// the processor's caches while it is converted.
inline constexpr int64_t transferBlockBytes = int64_t{1} << 20;

// Whole elements of width bytes per block: at least one, no more than count.
int64_t elementsPerBlock(int64_t count, int64_t width);

// The working block for moving count elements of width bytes, as an array
// of a call's workspace; not asked for when not wanted.
inline WorkspaceArray transferBlock(WorkingArray<unsigned char>& block, int64_t count, int64_t width,
                                    bool wanted = true)
{
    return {block, elementsPerBlock(count, width) * width, wanted};
}

// A span of a file from a byte offset on, read piece after piece.
class SpanReader {
public:
    // A negative offset lies beyond any file: the whole span reads as 0, and
    // so does what lies past the largest file offset.
    SpanReader(BinaryFile& file, int64_t offset);

    // Fills out with the span's next bytes; what the file does not hold, or
    // a failing read does not deliver, is 0. Once the file has ended nothing
    // more is asked of it.
    void next(unsigned char* out, int64_t bytes);

    bool failed() const { return failed_; }
    // Bytes the file delivered so far.
    int64_t bytesRead() const { return read_; }

private:
    BinaryFile& file_;
    int64_t offset_; // of the next piece; -1 once nothing more is read
    int64_t read_ = 0;
    bool failed_ = false;
};

// Reads count elements of the type into a matrix of cols columns, of which
// the first delivered go to the matrix (the rest are read and dropped).
template <SampleType Type>
void readElements(SpanReader& reader, unsigned char* block, int64_t count, int64_t delivered, int32_t cols,
                  double* const* real, double* const* imag)
{
    constexpr int64_t width = sampleWidth(Type);
    const int64_t perBlock = elementsPerBlock(count, width);
    for (int64_t first = 0; first < count; first += perBlock) {
        const int64_t n = std::min(perBlock, count - first);
        reader.next(block, n * width);
        if (first < delivered)
            decodeSampleBlock<Type>(block, first, std::min(n, delivered - first), cols, real, imag);
    }
}

// Writes count elements of a matrix of cols columns as the type at the
// file's position; false at the first block the file does not take whole.
template <SampleType Type>
bool writeElements(BinaryFile& file, unsigned char* block, int64_t count, int32_t cols, const double* const* real,
                   const double* const* imag)
{
    constexpr int64_t width = sampleWidth(Type);
    const int64_t perBlock = elementsPerBlock(count, width);
    for (int64_t first = 0; first < count; first += perBlock) {
        const int64_t n = std::min(perBlock, count - first);
        encodeSampleBlock<Type>(real, imag, first, n, cols, block);
        if (file.writeFully(block, static_cast<std::size_t>(n * width)) != n * width)
            return false;
    }
    return true;
}
