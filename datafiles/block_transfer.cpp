/*
 * Sizes working blocks and reads spans in sequence: offset_ carries the position between next
 * calls, and its sign decides whether the file is asked.
 */
#include "datafiles/block_transfer.h"

#include <cstring>

int64_t elementsPerBlock(int64_t count, int64_t width)
{
    return std::max<int64_t>(1, std::min(count, transferBlockBytes / width));
}

SpanReader::SpanReader(BinaryFile& file, int64_t offset) : file_(file), offset_(offset) {}

void SpanReader::next(unsigned char* out, int64_t bytes)
{
    int64_t got = 0;
    if (offset_ >= 0) {
        got = file_.readFullyAt(out, static_cast<std::size_t>(bytes), offset_);
        if (got < 0) {
            failed_ = true;
            got = 0;
        }
        // Getting 60 of 100 bytes ends the span: later calls skip the file, and the last 40 are
        // zeroed below.
        offset_ = got < bytes ? -1 : offset_ + bytes;
        read_ += got;
    }
    std::memset(out + got, 0, static_cast<std::size_t>(bytes - got));
}
