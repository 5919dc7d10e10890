// WAVE files built byte by byte for the tests: any chunk layout, any field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

inline void put32(Bytes& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

struct Chunk {
    std::string id;
    Bytes content;
    int64_t size = -1; // the content's size when negative
};

// The 16-byte PCM format fields, plus extra bytes (2 make an 18-byte chunk).
inline Chunk formatChunk(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits, std::size_t extra = 0)
{
    Bytes b;
    put16(b, tag);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * bits / 8);
    put16(b, channels * bits / 8);
    put16(b, bits);
    b.resize(b.size() + extra, 0);
    return {"fmt ", b};
}

// "RIFF", size, "WAVE", then each chunk with its pad byte when odd.
inline Bytes waveFile(const std::vector<Chunk>& chunks)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        put32(body, static_cast<uint32_t>(c.size < 0 ? static_cast<int64_t>(c.content.size()) : c.size));
        body.insert(body.end(), c.content.begin(), c.content.end());
        if (c.content.size() % 2 == 1)
            body.push_back(0);
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

inline Bytes truncated(Bytes b, std::size_t length)
{
    b.resize(length);
    return b;
}
