// libFuzzer entry: any bytes as a WAVE file. The header reader must end in a
// code, and a header it accepts must put the samples inside the file.
#include <cstdint>
#include <cstdlib>

#include "datafiles/wave_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveHeader header{};
    const ErrorCode code = readWaveHeader(memoryByteSource(data, size), header);
    if (code != Success && code != NotAWaveFile)
        std::abort();
    if (code == Success && (header.dataOffset < 28 || header.dataOffset > static_cast<int64_t>(size)))
        std::abort();
    return 0;
}
