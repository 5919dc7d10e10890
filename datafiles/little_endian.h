// Fields of sample and WAVE files are little-endian; they are decoded byte by
// byte so that neither the host's byte order nor alignment matters.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t loadLittle16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t loadLittle32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t loadLittle64(const unsigned char* p)
{
    return static_cast<uint64_t>(loadLittle32(p)) | static_cast<uint64_t>(loadLittle32(p + 4)) << 32;
}

inline void storeLittle16(unsigned char* p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void storeLittle32(unsigned char* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(v >> (8 * k));
}

inline void storeLittle64(unsigned char* p, uint64_t v)
{
    storeLittle32(p, static_cast<uint32_t>(v));
    storeLittle32(p + 4, static_cast<uint32_t>(v >> 32));
}
