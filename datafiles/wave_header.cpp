#include "datafiles/wave_header.h"

#include <cstring>

#include "datafiles/little_endian.h"

namespace {

// A chunk's identifier and content size; odd contents carry one pad byte
// that the size does not count.
struct ChunkHeader {
    unsigned char id[4];
    uint32_t size;
    int64_t start;

    bool is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
    int64_t next() const { return start + 8 + size + (size & 1u); }
};

// Reads at a running position that never passes the end of the source.
class BoundedCursor {
public:
    explicit BoundedCursor(const ByteSource& source) : source_(source) {}

    void moveTo(int64_t position) { position_ = position; }

    bool read(unsigned char* out, std::size_t count)
    {
        const auto wanted = static_cast<int64_t>(count);
        if (position_ < 0 || position_ > source_.length || wanted > source_.length - position_)
            return false;
        if (!source_.readAt(source_.context, position_, out, count))
            return false;
        position_ += wanted;
        return true;
    }

    // A little-endian field of 2 or 4 bytes.
    template <class Field>
    bool read(Field& value)
    {
        static_assert(sizeof(Field) == 2 || sizeof(Field) == 4);
        unsigned char bytes[sizeof(Field)];
        if (!read(bytes, sizeof bytes))
            return false;
        if constexpr (sizeof(Field) == 2)
            value = loadLittle16(bytes);
        else
            value = loadLittle32(bytes);
        return true;
    }

    // Walks the chunks from the position on to the first with the id, and
    // reads its header; false when the source ends first. Each step moves on
    // by at least 8 bytes, so the walk ends at the end of the source.
    bool findChunk(const char* id, ChunkHeader& chunk)
    {
        for (;;) {
            chunk.start = position_;
            if (!read(chunk.id, 4) || !read(chunk.size))
                return false;
            if (chunk.is(id))
                return true;
            position_ = chunk.next();
        }
    }

private:
    const ByteSource& source_;
    int64_t position_ = 0;
};

bool readMemory(void* context, int64_t offset, unsigned char* out, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(context);
    std::memcpy(out, bytes + offset, count);
    return true;
}

} // namespace

ErrorCode readWaveHeader(const ByteSource& source, WaveHeader& header)
{
    BoundedCursor cursor(source);
    unsigned char tag[4];
    uint32_t riffSize = 0;
    if (!cursor.read(tag, 4) || std::memcmp(tag, "RIFF", 4) != 0)
        return NotAWaveFile;
    if (!cursor.read(riffSize) || !cursor.read(tag, 4) || std::memcmp(tag, "WAVE", 4) != 0)
        return NotAWaveFile;

    // The format chunk normally comes first; chunks such as "JUNK" or "bext"
    // before it are stepped over.
    ChunkHeader format{};
    if (!cursor.findChunk("fmt ", format))
        return NotAWaveFile;

    // tag, channels, rate, byte rate and block alignment (not reported), bits.
    uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0;
    if (!cursor.read(formatTag) || !cursor.read(channels) || !cursor.read(rate) || !cursor.read(byteRate) ||
        !cursor.read(blockAlign) || !cursor.read(bits))
        return NotAWaveFile;

    cursor.moveTo(format.next());
    ChunkHeader data{};
    if (!cursor.findChunk("data", data))
        return NotAWaveFile;

    header.tag = static_cast<int16_t>(formatTag);
    header.channels = static_cast<int16_t>(channels);
    header.sampleRate = rate;
    header.bitsPerSample = static_cast<int16_t>(bits);
    header.dataBytes = data.size;
    header.dataOffset = data.start + 8;
    return Success;
}

ByteSource memoryByteSource(const unsigned char* bytes, std::size_t size)
{
    return {static_cast<int64_t>(size), const_cast<unsigned char*>(bytes), readMemory};
}
