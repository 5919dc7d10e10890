#include "datafiles/decimate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "datafiles/little_endian.h"
#include "datafiles/low_pass6/low_pass6.h"
#include "datafiles/low_pass6/low_pass6_run.h"
#include "datafiles/low_pass6/round_to_int16.h"
#include "host/argument_conversion.h"
#include "host/error_code.h"
#include "host/file.h"
#include "host/working_memory.h"

namespace {

constexpr int64_t historySlots = LowPass6Channels::historySlots;

// The working storage of one call besides the block buffer.
struct ChannelState {
    int16_t* inputFrame;
    int16_t* outputFrame;
    LowPass6Channels filter;
};

// Starts every channel of a pass on the frame at p and overwrites the frame
// with the rounded outputs.
void primeFrame(const LowPass6& filter, unsigned char* p, ChannelState& s)
{
    LowPass6Channels& f = s.filter;
    for (int32_t c = 0; c < f.count; ++c) {
        s.inputFrame[c] = static_cast<int16_t>(loadLittle16(p + 2 * c));
        LowPass6History h;
        f.current[c] = primeLowPass6(filter, h, s.inputFrame[c]);
        std::copy_n(h.x, 6, f.xHistory + historySlots * c);
        std::copy_n(h.y, 6, f.yHistory + historySlots * c);
        s.outputFrame[c] = roundToInt16(f.current[c]);
        storeLittle16(p + 2 * c, static_cast<uint16_t>(s.outputFrame[c]));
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

// Whole transfers: false when a request fails or moves nothing before all
// bytes are moved.
bool readWhole(BinaryFile& file, unsigned char* buffer, int64_t bytes, int64_t offset)
{
    return file.readFullyAt(buffer, static_cast<std::size_t>(bytes), offset) == bytes;
}

bool writeWhole(BinaryFile& file, const unsigned char* buffer, int64_t bytes, int64_t offset)
{
    return file.writeFullyAt(buffer, static_cast<std::size_t>(bytes), offset) == bytes;
}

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

WorkingArray<char> derivedName(const char* name, std::size_t base, const char* suffix)
{
    const std::size_t suffixLength = std::strlen(suffix);
    auto derived = takeWorkingArray<char>(static_cast<int64_t>(base + suffixLength + 1));
    if (derived) {
        std::memcpy(derived.get(), name, base);
        std::memcpy(derived.get() + base, suffix, suffixLength + 1);
    }
    return derived;
}

} // namespace

int64_t decimateFile(const char* name, int64_t factor, int32_t channels, int64_t blockBytes)
{
    if (factor <= 1 || channels < 1)
        return DecimationFactorTooSmall;

    const int64_t frameBytes = 2 * int64_t{channels};
    const int64_t blockFrames = std::max<int64_t>(1, blockBytes / frameBytes);
    auto inputFrame = takeWorkingArray<int16_t>(channels);
    auto outputFrame = takeWorkingArray<int16_t>(channels);
    auto current = takeWorkingArray<double>(channels);
    auto xHistory = takeWorkingArray<double>(historySlots * channels);
    auto yHistory = takeWorkingArray<double>(historySlots * channels);
    // The block starts on a page boundary: the system copies to and from
    // aligned buffers several times faster.
    constexpr int64_t page = 4096;
    auto block = takeWorkingArray<unsigned char>(blockFrames * frameBytes + page);
    const std::size_t base = baseLength(name);
    auto temporaryName = derivedName(name, base, ".tmp");
    auto outputName = derivedName(name, base, "dec.bin");
    if (!inputFrame || !outputFrame || !current || !xHistory || !yHistory || !block || !temporaryName ||
        !outputName)
        return InsufficientMemory;
    ChannelState state{inputFrame.get(), outputFrame.get(), {channels, xHistory.get(), yHistory.get(), current.get()}};
    unsigned char* const buffer =
        block.get() + (page - static_cast<int64_t>(reinterpret_cast<std::uintptr_t>(block.get()) % page)) % page;

    // Cutoff at a third of the new sample rate.
    const LowPass6 filter = lowPass6((1.0 / static_cast<double>(factor)) * (1.0 / 3.0));

    BinaryFile input = BinaryFile::openForReading(name);
    if (!input.isOpen())
        return ErrorOpeningFile;
    const int64_t length = input.length();
    if (length < 0)
        return InsufficientMemory;
    const int64_t frames = length / channels / 2;

    BinaryFile temporary = BinaryFile::createTemporary(temporaryName.get());
    if (!temporary.isOpen())
        return ErrorOpeningFile;
    if (!temporary.setLength(length))
        return InsufficientMemory;

    // Forward pass, input to temporary. Without a whole first frame there is
    // nothing to start the filter on.
    if (frames == 0)
        return InsufficientMemory;
    for (int64_t first = 0; first < frames; first += blockFrames) {
        const int64_t count = std::min(blockFrames, frames - first);
        if (!readWhole(input, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
        unsigned char* p = buffer;
        int64_t rest = count;
        if (first == 0) {
            primeFrame(filter, p, state);
            p += frameBytes;
            --rest;
        }
        lowPass6Frames(filter, p, static_cast<std::ptrdiff_t>(frameBytes), rest, state.filter);
        if (!writeWhole(temporary, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
    }
    input.close();

    // Backward pass over the rounded forward output. Of its result only
    // frames 0, M, 2M, ... are kept; kept frame j goes to frame slot
    // frames - kept + j of the temporary, so that they end up in order at its
    // end. That slot is never below the block being filtered (j M >= first
    // and kept <= frames / M), so no frame is overwritten before it is read.
    const int64_t kept = frames / factor;
    const int64_t stage = frames - kept;
    for (int64_t end = frames; end > 0;) {
        const int64_t count = std::min(blockFrames, end);
        const int64_t first = end - count;
        if (!readWhole(temporary, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
        unsigned char* p = buffer + (count - 1) * frameBytes;
        int64_t rest = count;
        if (end == frames) {
            primeFrame(filter, p, state);
            p -= frameBytes;
            --rest;
        }
        lowPass6Frames(filter, p, -static_cast<std::ptrdiff_t>(frameBytes), rest, state.filter);
        const int64_t firstKept = (first + factor - 1) / factor;
        const int64_t endKept = std::min(kept, (end - 1) / factor + 1);
        for (int64_t j = firstKept; j < endKept; ++j)
            copyFrame(buffer + (j - firstKept) * frameBytes, buffer + (j * factor - first) * frameBytes, frameBytes);
        if (endKept > firstKept &&
            !writeWhole(temporary, buffer, (endKept - firstKept) * frameBytes, (stage + firstKept) * frameBytes))
            return InsufficientMemory;
        end = first;
    }

    // The kept frames to the output. The output is floor(L / M) bytes long;
    // what follows the last whole frame is zero, whatever an earlier file of
    // that name held there.
    BinaryFile output = BinaryFile::openForWriting(outputName.get());
    if (!output.isOpen())
        return ErrorOpeningFile;
    if (!output.setLength(kept * frameBytes) || !output.setLength(length / factor))
        return InsufficientMemory;
    for (int64_t first = 0; first < kept; first += blockFrames) {
        const int64_t count = std::min(blockFrames, kept - first);
        if (!readWhole(temporary, buffer, count * frameBytes, (stage + first) * frameBytes) ||
            !writeWhole(output, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
    }
    return -kept;
}

uint32_t Decimate(ComplexScalar* result, const HostString* fn, const ComplexScalar* D, const ComplexScalar* C)
{
    const int64_t factor = int64_t{truncateToInt32(D->real)} + 1;
    const int32_t channels = truncateToInt32(C->real);
    const int64_t r = decimateFile(fn->text != nullptr ? fn->text : "", factor, channels);
    if (r > 0)
        return static_cast<uint32_t>(r);
    result->real = static_cast<double>(-r);
    return Success;
}
