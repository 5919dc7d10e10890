// The header of a RIFF WAVE file: the format fields and where the samples
// start, found by walking the chunks. Every read is checked against the
// bytes the file holds, so a damaged or hostile header ends in a code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/error_code.h"

// Random access to the bytes of a file of known length.
struct ByteSource {
    int64_t length;
    void* context;
    // Exactly count bytes at offset into out; false otherwise.
    bool (*readAt)(void* context, int64_t offset, unsigned char* out, std::size_t count);
};

struct WaveHeader {
    int16_t tag;        // 1 for PCM
    int16_t channels;
    uint32_t sampleRate;
    int16_t bitsPerSample;
    uint32_t dataBytes;  // size of the "data" chunk
    int64_t dataOffset;  // its first sample: the chunk's start + 8
};

// NotAWaveFile when the file is no RIFF WAVE file, or ends before its format
// fields or before a "data" chunk.
ErrorCode readWaveHeader(const ByteSource& source, WaveHeader& header);

// A source over bytes in memory.
ByteSource memoryByteSource(const unsigned char* bytes, std::size_t size);
