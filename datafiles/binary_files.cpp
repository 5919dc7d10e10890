#include "datafiles/binary_files.h"

#include <cstring>
#include <limits>

#include "host/platform.h"
#include "datafiles/sample_block.h"
#include "datafiles/sample_type.h"
#include "host/argument_conversion.h"
#include "host/error_code.h"
#include "host/open_file.h"
#include "host/result_array.h"
#include "host/working_memory.h"

namespace {

constexpr int64_t int32Limit = std::numeric_limits<int32_t>::max();

// The block's first byte: startByte + startRow * rowBytes, or -1 when that
// lies beyond any file (the sum has no 64-bit form). A negative sum is
// refused as a position, so the read starts at byte 0.
int64_t blockOffset(int64_t startRow, int32_t startByte, int64_t rowBytes)
{
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    if (startRow > limit / rowBytes)
        return -1;
    const int64_t rowsOffset = startRow * rowBytes;
    if (startByte > 0 && rowsOffset > limit - startByte)
        return -1;
    const int64_t offset = rowsOffset + startByte;
    return offset < 0 ? 0 : offset;
}

} // namespace

uint32_t ReadBin(ComplexArray* result, const HostString* fn, const ComplexScalar* S, const ComplexScalar* R,
                 const ComplexScalar* C, const ComplexScalar* datatype)
{
    const int64_t startRow = nearestInt64(S->real);
    const int32_t startByte = nearestInt32(S->imag);
    const int32_t rows = nearestInt32(R->real);
    const int32_t cols = nearestInt32(C->real);
    const int32_t code = truncateToInt32(datatype->real);

    const int64_t elements = static_cast<int64_t>(rows) * cols;
    if (startRow < 0 || elements < 1 || cols < 1 || rows < 1)
        return ErrorReadingFile;

    const bool complex = code == Complex32 || code == Complex64;
    // Values held, and later bytes, are 32-bit signed quantities.
    if ((complex ? 2 * elements : elements) > int32Limit)
        return InsufficientMemory;
    if (!allocateResult(result, rows, cols, complex))
        return InsufficientMemory;

    PlatformFile file = PlatformFile::openForReading(fn->text);
    if (!file.isOpen())
        return ErrorOpeningFile;
    if (!isSampleType(code))
        return NoSuchDataType;
    const auto type = static_cast<SampleType>(code);

    const int64_t blockBytes = elements * sampleWidth(type);
    if (blockBytes > int32Limit)
        return InsufficientMemory;
    auto block = takeWorkingArray<unsigned char>(blockBytes);
    if (!block)
        return InsufficientMemory;

    // A short file leaves the rest of the block 0; a failing read is an error.
    const int64_t offset = blockOffset(startRow, startByte, static_cast<int64_t>(cols) * sampleWidth(type));
    if (offset >= 0 && file.readFullyAt(block.get(), static_cast<std::size_t>(blockBytes), offset) < 0)
        return ErrorReadingFile;

    dispatchSampleType(type, [&](auto t) {
        decodeSampleBlock<decltype(t)::value>(block.get(), rows, cols, result->realColumns, result->imagColumns);
    });
    block.reset();
    file.close();
    return Success;
}

uint32_t WriteBin(ComplexScalar*, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                  const ComplexScalar* datatype)
{
    const int32_t code = truncateToInt32(datatype->real);
    const bool append = truncateToInt32(A->real) != 0;
    if (!isSampleType(code))
        return NoSuchDataType;
    const auto type = static_cast<SampleType>(code);

    // The buffer comes first: a failed allocation leaves an existing file as it was.
    const int64_t elements = static_cast<int64_t>(X->rows) * X->cols;
    auto block = takeWorkingMemory(elements, static_cast<std::size_t>(sampleWidth(type)));
    const WorkingArray<unsigned char> buffer(static_cast<unsigned char*>(block));
    if (!buffer)
        return InsufficientMemory;

    BufferedFile file = openFile(fn->text, append ? "ab" : "wb");
    if (!file)
        return ErrorOpeningFile;

    // A real X has no imaginary parts: the complex types store 0 for them.
    dispatchSampleType(type, [&](auto t) {
        encodeSampleBlock<decltype(t)::value>(X->realColumns, X->imagColumns, X->rows, X->cols, buffer.get());
    });
    const auto bytes = static_cast<std::size_t>(elements) * sampleWidth(type);
    const bool written = std::fwrite(buffer.get(), 1, bytes, file.get()) == bytes;
    // Buffered bytes can still fail to reach the file when it is closed.
    const bool closed = closeFile(file);
    return written && closed ? Success : ErrorReadingFile;
}

uint32_t FileLen(ComplexScalar* result, const HostString* fn)
{
    PlatformFile file = PlatformFile::openForReading(fn->text);
    if (!file.isOpen())
        return ErrorOpeningFile;
    const int64_t length = file.length();
    file.close();
    if (length < 0)
        return ErrorReadingFile;
    result->real = static_cast<double>(length);
    return Success;
}
