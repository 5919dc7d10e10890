#include "datafiles/binary_files.h"

#include <bit>
#include <limits>

#include "datafiles/block_transfer.h"
#include "datafiles/sample_type.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/file.h"
#include "host/result_array.h"
#include "host/working_memory.h"
#include "host/workspace.h"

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

// float64 elements of a single column are the column's bytes as they stand:
// they move between file and matrix without a block.
bool movesStraightThroughColumn(SampleType type, int64_t cols)
{
    static_assert(std::endian::native == std::endian::little && sizeof(double) == 8);
    return type == Float64 && cols == 1;
}

// A type code that is none.
ErrorCode explainSampleType(int32_t code)
{
    return explain(NoSuchDataType, "datatype = ", code, "; the types are 0 (", sampleTypeNames[0], ") to ",
                   sampleTypeCount - 1, " (", sampleTypeNames[sampleTypeCount - 1], ")");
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
    const bool complex = isSampleType(code) && isComplexSampleType(static_cast<SampleType>(code));

    if (startRow < 0)
        return explainFile(ErrorReadingFile, fn->text, "S = ", startRow,
                           " rows; the first row must be at least 0");
    if (rows < 1)
        return explainFile(ErrorReadingFile, fn->text, "R = ", rows, " rows; R must be at least 1");
    if (cols < 1)
        return explainFile(ErrorReadingFile, fn->text, "C = ", cols, " columns; C must be at least 1");
    // Values held, and later bytes, are 32-bit signed quantities.
    if ((complex ? 2 * elements : elements) > int32Limit)
        return explain(InsufficientMemory, "R x C = ", elements, complex ? " complex" : "",
                       " values; a result holds at most ", int32Limit, " numbers");

    // The result is asked for and the file opened before the type, and with
    // it the block's size, is tested (ReadBinFunction.ErrorCodesInTheirOrder).
    if (!allocateResult(result, rows, cols, complex))
        return InsufficientMemory;
    BinaryFile file = BinaryFile::openForReading(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);
    if (!isSampleType(code))
        return explainSampleType(code);
    const auto type = static_cast<SampleType>(code);
    const int64_t width = sampleWidth(type);
    if (elements * width > int32Limit)
        return explain(InsufficientMemory, "R x C = ", elements, " values of ", width,
                       " bytes; a read moves at most ", int32Limit, " bytes");

    const bool straight = movesStraightThroughColumn(type, cols);
    WorkingArray<unsigned char> block;
    if (const ErrorCode taken = takeWorkspace({transferBlock(block, elements, width, !straight)}); taken != Success)
        return taken;

    SpanReader reader(file, blockOffset(startRow, startByte, cols * width));
    if (straight) {
        reader.next(reinterpret_cast<unsigned char*>(result->realColumns[0]), elements * width);
    } else {
        dispatchSampleType(type, [&](auto t) {
            readElements<decltype(t)::value>(reader, block.get(), elements, elements, cols, result->realColumns,
                                             result->imagColumns);
        });
    }
    // A short file leaves the rest 0; a failing read is an error.
    if (reader.failed())
        return fileFailure(ErrorReadingFile, fn->text);
    file.close();
    return Success;
}

uint32_t WriteBin(ComplexScalar*, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                  const ComplexScalar* datatype)
{
    const int32_t code = truncateToInt32(datatype->real);
    const bool append = truncateToInt32(A->real) != 0;

    if (!isSampleType(code))
        return explainSampleType(code);
    // Counts below 0 describe no matrix.
    if (X->rows < 0 || X->cols < 0)
        return explain(InsufficientMemory, "X has ", X->rows, " x ", X->cols, " elements");

    const auto type = static_cast<SampleType>(code);
    const int64_t elements = int64_t{X->rows} * X->cols;
    const int64_t width = sampleWidth(type);
    const bool straight = movesStraightThroughColumn(type, X->cols);
    // The block is taken before the file is opened, so that a refusal leaves
    // an existing file as it was (WriteBinFunction.FailedBufferLeavesTheFileUntouched).
    WorkingArray<unsigned char> block;
    if (const ErrorCode taken = takeWorkspace({transferBlock(block, elements, width, !straight)}); taken != Success)
        return taken;
    BinaryFile file = append ? BinaryFile::openToAppend(fn->text) : BinaryFile::openToReplace(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);

    bool written = false;
    if (straight) {
        const int64_t bytes = elements * width;
        written = file.writeFully(X->realColumns[0], static_cast<std::size_t>(bytes)) == bytes;
    } else {
        // A real X has no imaginary parts: the complex types store 0 for them.
        dispatchSampleType(type, [&](auto t) {
            written = writeElements<decltype(t)::value>(file, block.get(), elements, X->cols, X->realColumns,
                                                        X->imagColumns);
        });
    }
    // A failed append leaves the file as it was, a failed overwrite empty.
    return file.closeWritten(written) ? Success : fileFailure(ErrorReadingFile, fn->text, "writing");
}

uint32_t FileLen(ComplexScalar* result, const HostString* fn)
{
    BinaryFile file = BinaryFile::openForReading(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);
    const int64_t length = file.length();
    if (length < 0)
        return fileFailure(ErrorReadingFile, fn->text, "measuring");
    file.close();
    result->real = static_cast<double>(length);
    return Success;
}
