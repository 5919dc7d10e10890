#include "datafiles/decimate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "datafiles/little_endian.h"
#include "datafiles/low_pass6/low_pass6.h"
#include "datafiles/low_pass6/low_pass6_run.h"
#include "datafiles/low_pass6/round_to_int16.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/file.h"
#include "host/working_memory.h"
#include "host/workspace.h"

namespace {

constexpr int64_t historySlots = LowPass6Channels::historySlots;

// The block starts on a page boundary: the system copies to and from
// aligned buffers several times faster.
constexpr int64_t page = 4096;

// The length of the base: up to the last "." of the last path component, or
// the whole name when that component has none.
std::size_t baseLength(const char* name)
{
    const std::size_t length = std::strlen(name);
    std::size_t component = 0;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] == '/' || name[i] == '\\')
            component = i + 1;
    for (std::size_t i = length; i > component; --i)
        if (name[i - 1] == '.')
            return i - 1;
    return length;
}

// The base of name followed by suffix, into derived (base + suffix + 1 bytes).
void writeDerivedName(char* derived, const char* name, std::size_t base, std::string_view suffix)
{
    std::memcpy(derived, name, base);
    std::memcpy(derived + base, suffix.data(), suffix.size());
    derived[base + suffix.size()] = '\0';
}

constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::string_view outputSuffix = "dec.bin";

// The working storage of one call, taken in the order of the members.
struct DecimationWorkspace {
    WorkingArray<int16_t> inputFrame, outputFrame; // one sample per channel
    WorkingArray<double> current;                  // each channel's last output, unrounded
    WorkingArray<double> xHistory, yHistory;       // historySlots per channel
    WorkingArray<unsigned char> block;             // blockFrames frames, and a page to align them
    WorkingArray<char> temporaryName, outputName;

    ErrorCode take(const char* name, int32_t channels, int64_t blockFrames)
    {
        const std::size_t base = baseLength(name);
        const auto nameBytes = [&](std::string_view suffix) {
            return static_cast<int64_t>(base + suffix.size() + 1);
        };
        if (const ErrorCode code = takeWorkspace({{inputFrame, channels},
                                                  {outputFrame, channels},
                                                  {current, channels},
                                                  {xHistory, historySlots * channels},
                                                  {yHistory, historySlots * channels},
                                                  {block, blockFrames * 2 * int64_t{channels} + page},
                                                  {temporaryName, nameBytes(temporarySuffix)},
                                                  {outputName, nameBytes(outputSuffix)}});
            code != Success)
            return code;
        writeDerivedName(temporaryName.get(), name, base, temporarySuffix);
        writeDerivedName(outputName.get(), name, base, outputSuffix);
        return Success;
    }

    unsigned char* alignedBlock() const
    {
        const auto misalignment = static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(block.get()) % page);
        return block.get() + (page - misalignment) % page;
    }
};

// What both passes and the copy work with: the filter, every channel's
// state, and the buffer of blockFrames frames that each request moves.
struct Passes {
    LowPass6 filter;
    int16_t* inputFrame;
    int16_t* outputFrame;
    LowPass6Channels channels;
    unsigned char* buffer;
    int64_t frameBytes;
    int64_t blockFrames;
    // For the call's note when a transfer fails.
    const char* inputName;
    const char* temporaryName;
    const char* outputName;
};

// Starts every channel of a pass on the frame at p and overwrites the frame
// with the rounded outputs.
void primeFrame(Passes& passes, unsigned char* p)
{
    LowPass6Channels& f = passes.channels;
    for (int32_t c = 0; c < f.count; ++c) {
        passes.inputFrame[c] = static_cast<int16_t>(loadLittle16(p + 2 * c));
        LowPass6History h;
        f.current[c] = primeLowPass6(passes.filter, h, passes.inputFrame[c]);
        std::copy_n(h.x, 6, f.xHistory + historySlots * c);
        std::copy_n(h.y, 6, f.yHistory + historySlots * c);
        passes.outputFrame[c] = roundToInt16(f.current[c]);
        storeLittle16(p + 2 * c, static_cast<uint16_t>(passes.outputFrame[c]));
    }
}

// Frames moved within the block: to the front, never overlapping unless in
// place. The common small frames move without a library call.
void copyFrame(unsigned char* to, const unsigned char* from, int64_t frameBytes)
{
    if (to == from)
        return;
    if (frameBytes == 2)
        std::memcpy(to, from, 2);
    else if (frameBytes == 4)
        std::memcpy(to, from, 4);
    else
        std::memcpy(to, from, static_cast<std::size_t>(frameBytes));
}

// Whole transfers of frames: false when a request fails or moves nothing
// before all of them are moved.
bool readFrames(BinaryFile& file, const Passes& passes, int64_t count, int64_t firstFrame)
{
    const int64_t bytes = count * passes.frameBytes;
    return file.readFullyAt(passes.buffer, static_cast<std::size_t>(bytes), firstFrame * passes.frameBytes) == bytes;
}

bool writeFrames(BinaryFile& file, const Passes& passes, int64_t count, int64_t firstFrame)
{
    const int64_t bytes = count * passes.frameBytes;
    return file.writeFullyAt(passes.buffer, static_cast<std::size_t>(bytes), firstFrame * passes.frameBytes) ==
           bytes;
}

// Forward pass, input to temporary, block after block from the first frame,
// which primes every channel.
ErrorCode forwardPass(Passes& passes, BinaryFile& input, BinaryFile& temporary, int64_t frames)
{
    for (int64_t first = 0; first < frames; first += passes.blockFrames) {
        const int64_t count = std::min(passes.blockFrames, frames - first);
        if (!readFrames(input, passes, count, first))
            return fileFailure(InsufficientMemory, passes.inputName, "reading");
        unsigned char* p = passes.buffer;
        int64_t rest = count;
        if (first == 0) {
            primeFrame(passes, p);
            p += passes.frameBytes;
            --rest;
        }
        lowPass6Frames(passes.filter, p, static_cast<std::ptrdiff_t>(passes.frameBytes), rest, passes.channels);
        if (!writeFrames(temporary, passes, count, first))
            return fileFailure(InsufficientMemory, passes.temporaryName, "writing");
    }
    return Success;
}

// Backward pass over the rounded forward output, in the temporary, block
// after block from the last frame, which primes every channel. Of its result
// only frames 0, M, 2M, ... are kept; kept frame j goes to frame slot
// gathered + j of the temporary (gathered = frames - kept), so that they end
// up in order at its end. That slot is never below the block being filtered
// (j M >= first and kept <= frames / M), so no frame is overwritten before
// it is read.
ErrorCode backwardPass(Passes& passes, BinaryFile& temporary, int64_t frames, int64_t factor, int64_t kept)
{
    const int64_t gathered = frames - kept;
    for (int64_t end = frames; end > 0;) {
        const int64_t count = std::min(passes.blockFrames, end);
        const int64_t first = end - count;
        if (!readFrames(temporary, passes, count, first))
            return fileFailure(InsufficientMemory, passes.temporaryName, "reading");
        unsigned char* p = passes.buffer + (count - 1) * passes.frameBytes;
        int64_t rest = count;
        if (end == frames) {
            primeFrame(passes, p);
            p -= passes.frameBytes;
            --rest;
        }
        lowPass6Frames(passes.filter, p, -static_cast<std::ptrdiff_t>(passes.frameBytes), rest, passes.channels);
        const int64_t firstKept = (first + factor - 1) / factor;
        const int64_t endKept = std::min(kept, (end - 1) / factor + 1);
        for (int64_t j = firstKept; j < endKept; ++j)
            copyFrame(passes.buffer + (j - firstKept) * passes.frameBytes,
                      passes.buffer + (j * factor - first) * passes.frameBytes, passes.frameBytes);
        if (endKept > firstKept && !writeFrames(temporary, passes, endKept - firstKept, gathered + firstKept))
            return fileFailure(InsufficientMemory, passes.temporaryName, "writing");
        end = first;
    }
    return Success;
}

// The kept frames, gathered at the temporary's end, to the output from its
// first frame on; written counts the frames that reached it whole.
ErrorCode copyOut(Passes& passes, BinaryFile& temporary, BinaryFile& output, int64_t frames, int64_t kept,
                  int64_t& written)
{
    const int64_t gathered = frames - kept;
    for (written = 0; written < kept; written += passes.blockFrames) {
        const int64_t count = std::min(passes.blockFrames, kept - written);
        if (!readFrames(temporary, passes, count, gathered + written))
            return fileFailure(InsufficientMemory, passes.temporaryName, "reading");
        if (!writeFrames(output, passes, count, written))
            return fileFailure(InsufficientMemory, passes.outputName, "writing");
    }
    written = kept;
    return Success;
}

} // namespace

DecimationOutcome decimateFile(const char* name, int64_t factor, int32_t channels, int64_t blockBytes)
{
    // Decimate's D is the factor less 1.
    if (factor <= 1)
        return {explain(DecimationFactorTooSmall, "D = ", factor - 1,
                        "; D must be at least 1 (points skipped per sample)"),
                0};
    if (channels < 1)
        return {explain(DecimationFactorTooSmall, "C = ", channels, " channels; C must be at least 1"), 0};

    const int64_t frameBytes = 2 * int64_t{channels};
    const int64_t blockFrames = std::max<int64_t>(1, blockBytes / frameBytes);
    DecimationWorkspace work;
    if (const ErrorCode code = work.take(name, channels, blockFrames); code != Success)
        return {code, 0};
    // Cutoff at a third of the new sample rate.
    Passes passes{lowPass6((1.0 / static_cast<double>(factor)) * (1.0 / 3.0)),
                  work.inputFrame.get(),
                  work.outputFrame.get(),
                  {channels, work.xHistory.get(), work.yHistory.get(), work.current.get()},
                  work.alignedBlock(),
                  frameBytes,
                  blockFrames,
                  name,
                  work.temporaryName.get(),
                  work.outputName.get()};

    // The storage is taken before the input is opened
    // (DecimateFunction.ErrorCodesInTheirOrder).
    BinaryFile input = BinaryFile::openForReading(name);
    if (!input.isOpen())
        return {fileFailure(ErrorOpeningFile, name), 0};
    const int64_t length = input.length();
    if (length < 0)
        return {fileFailure(InsufficientMemory, name, "measuring"), 0};
    const int64_t frames = length / channels / 2;
    BinaryFile temporary = BinaryFile::createTemporary(passes.temporaryName);
    if (!temporary.isOpen())
        return {fileFailure(ErrorOpeningFile, passes.temporaryName), 0};
    if (!temporary.setLength(length))
        return {fileFailure(InsufficientMemory, passes.temporaryName, "sizing"), 0};
    // Without a whole first frame there is nothing to start the filter on.
    if (frames == 0)
        return {explain(InsufficientMemory, NamedFile{name}, " holds ", length,
                        length == 1 ? " byte" : " bytes", ", less than a frame of ", channels,
                        channels == 1 ? " channel" : " channels"),
                0};

    if (const ErrorCode code = forwardPass(passes, input, temporary, frames); code != Success)
        return {code, 0};
    input.close();
    const int64_t kept = frames / factor;
    if (const ErrorCode code = backwardPass(passes, temporary, frames, factor, kept); code != Success)
        return {code, 0};

    // The output is floor(L / M) bytes long; what follows the last whole
    // frame is zero, whatever an earlier file of that name held there. It
    // takes that length only once every frame is in: an output that fails
    // on the way keeps the whole frames it reached and nothing after them,
    // so that its length tells it from a finished one.
    BinaryFile output = BinaryFile::openForWriting(passes.outputName);
    if (!output.isOpen())
        return {fileFailure(ErrorOpeningFile, passes.outputName), 0};
    if (!output.setLength(0))
        return {fileFailure(InsufficientMemory, passes.outputName, "sizing"), 0};
    int64_t written = 0;
    ErrorCode code = copyOut(passes, temporary, output, frames, kept, written);
    if (code == Success && !output.setLength(length / factor))
        code = fileFailure(InsufficientMemory, passes.outputName, "sizing");
    if (code != Success) {
        output.setLength(written * frameBytes);
        return {code, 0};
    }
    return {Success, kept};
}

uint32_t Decimate(ComplexScalar* result, const HostString* fn, const ComplexScalar* D, const ComplexScalar* C)
{
    const int64_t factor = int64_t{truncateToInt32(D->real)} + 1;
    const int32_t channels = truncateToInt32(C->real);
    const DecimationOutcome outcome = decimateFile(fn->text != nullptr ? fn->text : "", factor, channels);
    if (outcome.code != Success)
        return outcome.code;
    result->real = static_cast<double>(outcome.frames);
    return Success;
}
