#include "datafiles/wave_files.h"

#include <cstring>

#include "datafiles/block_transfer.h"
#include "datafiles/little_endian.h"
#include "datafiles/sample_type.h"
#include "datafiles/wave_header.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/file.h"
#include "host/result_array.h"
#include "host/working_memory.h"
#include "host/workspace.h"

namespace {

constexpr std::size_t headerBytes = 44;

enum HeaderRow { TagRow, ChannelsRow, RateRow, BitsRow, DataBytesRow, DataOffsetRow, HeaderRows };

// The header is read field by field, a few bytes at a time; a window of
// the file serves the fields, as a stream's buffer would, so that a walk
// over many small chunks costs one request per window, not one per field.
// A read that fails, rather than finding the file's end, is remembered.
struct FileWindow {
    BinaryFile& file;
    int64_t start = 0;  // of the bytes held
    int64_t filled = 0; // bytes held
    bool failed = false;
    unsigned char bytes[4096] = {};

    bool fill(int64_t offset)
    {
        start = offset;
        filled = file.readFullyAt(bytes, sizeof bytes, offset);
        failed = failed || filled < 0;
        return filled >= 0;
    }
};

bool readWindowed(void* context, int64_t offset, unsigned char* out, std::size_t count)
{
    auto& window = *static_cast<FileWindow*>(context);
    const auto wanted = static_cast<int64_t>(count);
    if (wanted > static_cast<int64_t>(sizeof window.bytes)) {
        const int64_t read = window.file.readFullyAt(out, count, offset);
        window.failed = window.failed || read < 0;
        return read == wanted;
    }
    if (offset < window.start || offset - window.start > window.filled - wanted) {
        if (!window.fill(offset) || window.filled < wanted)
            return false;
    }
    std::memcpy(out, window.bytes + (offset - window.start), count);
    return true;
}

// The 44 bytes before the samples: the RIFF and format chunks, and the data
// chunk's header. Every field is known before the file is touched, so the
// header is written once and never revisited.
void fillWaveHeader(unsigned char (&h)[headerBytes], int64_t channels, uint32_t sampleRate, int32_t width,
                    int64_t dataBytes)
{
    const int64_t blockAlign = width * channels;
    std::memcpy(h, "RIFF", 4);
    storeLittle32(h + 4, static_cast<uint32_t>(dataBytes + 36));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    storeLittle32(h + 16, 16);
    storeLittle16(h + 20, 1);
    storeLittle16(h + 22, static_cast<uint16_t>(channels));
    storeLittle32(h + 24, sampleRate);
    storeLittle32(h + 28, static_cast<uint32_t>(blockAlign) * sampleRate);
    storeLittle16(h + 32, static_cast<uint16_t>(blockAlign));
    storeLittle16(h + 34, static_cast<uint16_t>(8 * width));
    std::memcpy(h + 36, "data", 4);
    storeLittle32(h + 40, static_cast<uint32_t>(dataBytes));
}

// A WAVE format tag as its header field holds it, with its name where it
// is one of the common ones.
struct FormatTag {
    int16_t tag;
};

void addPiece(NoteText& text, FormatTag format)
{
    static constexpr struct {
        uint16_t tag;
        const char* name;
    } names[] = {{1, "PCM"}, {3, "IEEE float"}, {6, "A-law"}, {7, "mu-law"}, {0xFFFE, "extensible"}};
    const auto field = static_cast<uint16_t>(format.tag);
    static constexpr char hex[] = "0123456789ABCDEF";
    const char digits[] = {
        '0', 'x', hex[field >> 12], hex[(field >> 8) & 15], hex[(field >> 4) & 15], hex[field & 15]};
    text.add(std::string_view(digits, sizeof digits));
    for (const auto& known : names)
        if (known.tag == field) {
            text.add(" (");
            text.add(known.name);
            text.add(')');
        }
}

int16_t asInt16(double x) { return static_cast<int16_t>(static_cast<uint16_t>(truncateToInt64(x))); }

} // namespace

uint32_t ReadWavHdr(ComplexArray* result, const HostString* fn)
{
    // The result is asked for before the file is opened
    // (ReadWavHdrFunction.ErrorCodesInTheirOrder).
    if (!allocateResult(result, HeaderRows, 1))
        return InsufficientMemory;
    BinaryFile file = BinaryFile::openForReading(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);

    // The first window is read whatever length the system gives: a file
    // that cannot be read (/proc/self/mem, whose length reads as 0) is an
    // error of reading, not a file that is no WAVE file.
    FileWindow window{file};
    const int64_t length = file.length();
    if (length < 0 || !window.fill(0))
        return fileFailure(ErrorReadingFile, fn->text);
    const ByteSource source{length, &window, readWindowed};
    WaveHeader header{};
    const ErrorCode code = readWaveHeader(source, header);
    file.close();
    if (window.failed)
        return fileFailure(ErrorReadingFile, fn->text);
    if (code != Success)
        return explainFile(code, fn->text);

    double* row = result->realColumns[0];
    row[TagRow] = header.tag;
    row[ChannelsRow] = header.channels;
    row[RateRow] = header.sampleRate;
    row[BitsRow] = header.bitsPerSample;
    row[DataBytesRow] = header.dataBytes;
    row[DataOffsetRow] = static_cast<double>(header.dataOffset);
    return Success;
}

uint32_t ReadWavDat(ComplexArray* result, const HostString* fn, const ComplexArray* hdr)
{
    if (hdr->rows < HeaderRows || hdr->cols < 1)
        return explain(WrongArraySize, "hdr has ", hdr->rows, " x ", hdr->cols,
                       " elements; ReadWavHdr gives ", HeaderRows, " x 1");
    const double* entry = hdr->realColumns[0];
    const int16_t tag = asInt16(entry[TagRow]);
    const int16_t channels = asInt16(entry[ChannelsRow]);
    const int16_t bits = asInt16(entry[BitsRow]);
    const auto dataBytes = static_cast<uint32_t>(truncateToInt64(entry[DataBytesRow]));
    const int64_t dataOffset = truncateToInt64(entry[DataOffsetRow]);

    if (tag != 1)
        return explain(NotPcmData, "hdr gives format tag ", FormatTag{tag}, " and ", bits,
                       " bits per sample; only tag 1 (PCM) of 8 or 16 bits is read");
    if (bits != 8 && bits != 16)
        return explainFile(ErrorReadingFile, fn->text, "hdr gives ", bits,
                           " bits per sample; only 8 or 16 bits are read");
    const int64_t width = bits / 8;
    const int64_t samples = dataBytes / width;
    if (channels < 1)
        return explainFile(ErrorReadingFile, fn->text, "hdr gives ", channels, " channels");
    const char* const bytesWord = dataBytes == 1 ? " data byte" : " data bytes";
    if (samples < 1)
        return explainFile(ErrorReadingFile, fn->text, "hdr gives ", dataBytes, bytesWord,
                           ", not a whole sample");
    // A trailing incomplete frame is not delivered.
    const int64_t frames = samples / channels;
    if (frames < 1)
        return explainFile(ErrorReadingFile, fn->text, "hdr gives ", dataBytes, bytesWord,
                           ", not a whole frame of ", channels, " channels");

    // The file is opened before the result is asked for, so that a claim of
    // more samples than the file holds from the offset on (a header vector
    // can come from anywhere) is refused before any storage is taken for
    // it; the block comes last (ReadWavDatFunction.ErrorCodesInTheirOrder
    // and .BlockIsTakenOnceTheFileIsOpen).
    BinaryFile file = BinaryFile::openForReading(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);
    const int64_t length = file.length();
    if (length < 0)
        return fileFailure(ErrorReadingFile, fn->text, "measuring");
    if (dataOffset < 0 || dataOffset > length || length - dataOffset < samples * width)
        return explainFile(ErrorReadingFile, fn->text, "hdr gives ", dataBytes, bytesWord, " from byte ", dataOffset,
                           ", and the file holds ", length, length == 1 ? " byte" : " bytes");
    if (!allocateResult(result, frames, channels))
        return InsufficientMemory;
    WorkingArray<unsigned char> block;
    if (const ErrorCode code = takeWorkspace({transferBlock(block, samples, width)}); code != Success)
        return code;

    // Those of an incomplete last frame are read but not delivered. A file
    // cut short meanwhile leaves the samples it lacks 0.
    SpanReader reader(file, dataOffset);
    if (width == 1)
        readElements<Uchar>(reader, block.get(), samples, frames * channels, channels, result->realColumns, nullptr);
    else
        readElements<Int16>(reader, block.get(), samples, frames * channels, channels, result->realColumns, nullptr);
    if (reader.failed())
        return fileFailure(ErrorReadingFile, fn->text);
    file.close();
    if (reader.bytesRead() < samples * width)
        return explainFile(ErrorReadingFile, fn->text, "the file ends after ", reader.bytesRead(), " of the ",
                           samples * width, " data bytes that hdr gives from byte ", dataOffset);
    return Success;
}

uint32_t WriteWav(ComplexScalar*, const HostString* fn, const ComplexArray* data, const ComplexScalar* rate,
                  const ComplexScalar* datatype)
{
    const auto sampleRate = static_cast<uint32_t>(truncateToInt64(rate->real));
    const int32_t width = truncateToInt32(datatype->real);
    const int64_t channels = data->cols < 0 ? 0 : data->cols;
    const int64_t frames = data->rows < 0 ? 0 : data->rows;

    if (width != 1 && width != 2)
        return explain(NoSuchDataType, "datatype = ", width, "; 1 for 8 bit, 2 for 16 bit");
    // Refuse what the 16-bit and 32-bit header fields cannot describe; each
    // size is formed once the one before it is known to be small.
    const int64_t blockAlign = width * channels;
    if (channels > 0xFFFF || blockAlign > 0xFFFF)
        return explain(WrongArraySize, "data has ", channels, " columns, ", width * channels,
                       " bytes a frame; a WAVE file's frame holds at most 65535 bytes");
    const int64_t dataBytes = blockAlign * frames;
    if (dataBytes + 36 > 0xFFFFFFFF)
        return explain(WrongArraySize, "data makes ", dataBytes,
                       " bytes of samples; a WAVE file holds at most 4294967259");

    // The block is taken before the file is opened, so that a refusal leaves
    // an existing file as it was (WriteWavFunction.RefusalsLeaveAnExistingFileAsItWas).
    const int64_t samples = frames * channels;
    WorkingArray<unsigned char> block;
    if (const ErrorCode code = takeWorkspace({transferBlock(block, samples, width)}); code != Success)
        return code;

    unsigned char h[headerBytes];
    fillWaveHeader(h, channels, sampleRate, width, dataBytes);
    BinaryFile file = BinaryFile::openToReplace(fn->text);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);
    bool written = file.writeFully(h, headerBytes) == static_cast<int64_t>(headerBytes);
    if (written)
        written = width == 1 ? writeElements<Uchar>(file, block.get(), samples, data->cols, data->realColumns, nullptr)
                             : writeElements<Int16>(file, block.get(), samples, data->cols, data->realColumns, nullptr);
    // A failed write leaves the file empty, not a header without its samples.
    return file.closeWritten(written) ? Success : fileFailure(ErrorReadingFile, fn->text, "writing");
}
