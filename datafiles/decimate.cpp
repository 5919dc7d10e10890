#include "datafiles/decimate.h"

#include <algorithm>
#include <cstring>

#include "datafiles/little_endian.h"
#include "datafiles/low_pass6.h"
#include "datafiles/platform_file.h"
#include "datafiles/round_to_int16.h"
#include "host/argument_conversion.h"
#include "host/error_code.h"
#include "host/working_memory.h"

namespace {

// Slots per channel in each history array; the filter uses the first six.
constexpr int64_t historySlots = 7;

// The filter state of every channel between blocks.
struct ChannelState {
    int32_t channels;
    int16_t* inputFrame;
    int16_t* outputFrame;
    double* current;  // each channel's last output, unrounded
    double* xHistory; // historySlots per channel, oldest first
    double* yHistory;
};

LowPass6History loadHistory(const ChannelState& s, int32_t channel)
{
    LowPass6History h;
    std::copy_n(s.xHistory + historySlots * channel, 6, h.x);
    std::copy_n(s.yHistory + historySlots * channel, 6, h.y);
    return h;
}

void storeHistory(ChannelState& s, int32_t channel, const LowPass6History& h)
{
    std::copy_n(h.x, 6, s.xHistory + historySlots * channel);
    std::copy_n(h.y, 6, s.yHistory + historySlots * channel);
}

// Starts every channel of a pass on the frame at p and overwrites the frame
// with the rounded outputs.
void primeFrame(const LowPass6& filter, unsigned char* p, ChannelState& s)
{
    for (int32_t c = 0; c < s.channels; ++c) {
        s.inputFrame[c] = static_cast<int16_t>(loadLittle16(p + 2 * c));
        LowPass6History h;
        s.current[c] = primeLowPass6(filter, h, s.inputFrame[c]);
        storeHistory(s, c, h);
        s.outputFrame[c] = roundToInt16(s.current[c]);
        storeLittle16(p + 2 * c, static_cast<uint16_t>(s.outputFrame[c]));
    }
}

// Filters `count` frames in place, the first at p and the next ones stride
// bytes apart, for the Group channels from first on. The channels of a group
// run side by side with their state in locals: their steps are independent,
// so the processor overlaps them.
template <int Group>
void filterGroup(const LowPass6& filter, unsigned char* p, std::ptrdiff_t stride, int64_t count, int32_t first,
                 ChannelState& s)
{
    LowPass6History h[Group];
    double y[Group];
    for (int g = 0; g < Group; ++g) {
        h[g] = loadHistory(s, first + g);
        y[g] = s.current[first + g];
    }
    unsigned char* sample = p + 2 * first;
    for (int64_t n = 0; n < count; ++n, sample += stride)
        for (int g = 0; g < Group; ++g) {
            const auto x = static_cast<int16_t>(loadLittle16(sample + 2 * g));
            y[g] = lowPass6Step(filter, h[g], x);
            storeLittle16(sample + 2 * g, static_cast<uint16_t>(roundToInt16(y[g])));
        }
    for (int g = 0; g < Group; ++g) {
        storeHistory(s, first + g, h[g]);
        s.current[first + g] = y[g];
    }
}

void filterFrames(const LowPass6& filter, unsigned char* p, std::ptrdiff_t stride, int64_t count, ChannelState& s)
{
    if (count <= 0)
        return;
    int32_t c = 0;
    for (; s.channels - c >= 4; c += 4)
        filterGroup<4>(filter, p, stride, count, c, s);
    switch (s.channels - c) {
    case 3: filterGroup<3>(filter, p, stride, count, c, s); break;
    case 2: filterGroup<2>(filter, p, stride, count, c, s); break;
    case 1: filterGroup<1>(filter, p, stride, count, c, s); break;
    default: break;
    }
}

// Whole transfers: false when a request fails or moves nothing before all
// bytes are moved.
bool readWhole(PlatformFile& file, unsigned char* buffer, int64_t bytes, int64_t offset)
{
    while (bytes > 0) {
        const int64_t moved = file.readAt(buffer, static_cast<std::size_t>(bytes), offset);
        if (moved <= 0)
            return false;
        buffer += moved;
        bytes -= moved;
        offset += moved;
    }
    return true;
}

bool writeWhole(PlatformFile& file, const unsigned char* buffer, int64_t bytes, int64_t offset)
{
    while (bytes > 0) {
        const int64_t moved = file.writeAt(buffer, static_cast<std::size_t>(bytes), offset);
        if (moved <= 0)
            return false;
        buffer += moved;
        bytes -= moved;
        offset += moved;
    }
    return true;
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
    auto block = takeWorkingArray<unsigned char>(blockFrames * frameBytes);
    const std::size_t base = baseLength(name);
    auto temporaryName = derivedName(name, base, ".tmp");
    auto outputName = derivedName(name, base, "dec.bin");
    if (!inputFrame || !outputFrame || !current || !xHistory || !yHistory || !block || !temporaryName ||
        !outputName)
        return InsufficientMemory;
    ChannelState state{channels, inputFrame.get(), outputFrame.get(), current.get(), xHistory.get(), yHistory.get()};
    unsigned char* const buffer = block.get();

    // Cutoff at a third of the new sample rate.
    const LowPass6 filter = lowPass6((1.0 / static_cast<double>(factor)) * (1.0 / 3.0));

    PlatformFile input = PlatformFile::openForReading(name);
    if (!input.isOpen())
        return ErrorOpeningFile;
    const int64_t length = input.length();
    if (length < 0)
        return InsufficientMemory;
    const int64_t frames = length / channels / 2;

    PlatformFile temporary = PlatformFile::createTemporary(temporaryName.get());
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
        filterFrames(filter, p, static_cast<std::ptrdiff_t>(frameBytes), rest, state);
        if (!writeWhole(temporary, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
    }
    input.close();

    // Backward pass over the rounded forward output, in place.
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
        filterFrames(filter, p, -static_cast<std::ptrdiff_t>(frameBytes), rest, state);
        if (!writeWhole(temporary, buffer, count * frameBytes, first * frameBytes))
            return InsufficientMemory;
        end = first;
    }

    // Frames 0, M, 2M, ... to the output. The output is floor(L / M) bytes
    // long; what follows the last whole frame is zero, whatever an earlier
    // file of that name held there.
    const int64_t kept = frames / factor;
    PlatformFile output = PlatformFile::openForWriting(outputName.get());
    if (!output.isOpen())
        return ErrorOpeningFile;
    if (!output.setLength(kept * frameBytes) || !output.setLength(length / factor))
        return InsufficientMemory;
    // Close frames are read in one span and gathered; far ones one by one.
    const bool spans = factor < blockFrames;
    const int64_t keptPerBlock = spans ? (blockFrames - 1) / factor + 1 : blockFrames;
    for (int64_t first = 0; first < kept; first += keptPerBlock) {
        const int64_t count = std::min(keptPerBlock, kept - first);
        if (spans) {
            if (!readWhole(temporary, buffer, ((count - 1) * factor + 1) * frameBytes, first * factor * frameBytes))
                return InsufficientMemory;
            for (int64_t i = 1; i < count; ++i)
                std::memcpy(buffer + i * frameBytes, buffer + i * factor * frameBytes,
                            static_cast<std::size_t>(frameBytes));
        } else {
            for (int64_t i = 0; i < count; ++i)
                if (!readWhole(temporary, buffer + i * frameBytes, frameBytes, (first + i) * factor * frameBytes))
                    return InsufficientMemory;
        }
        if (!writeWhole(output, buffer, count * frameBytes, first * frameBytes))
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
