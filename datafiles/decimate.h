// Decimation of multichannel files of 16-bit samples, from file to file.
// Every channel is low-pass filtered forward and then backward (zero phase)
// at a third of the new sample rate, and every M-th frame of the result goes
// to base + "dec.bin" beside the input; base + ".tmp" holds the forward pass
// meanwhile. The base is the name up to the last "." of its last component.
#pragma once

#include <cstdint>

#include "host/error_code.h"
#include "host/host_interface.h"

// Bytes per read or write request: whole frames, at least one.
inline constexpr int64_t decimateBlockBytes = int64_t{1} << 20;

// What a decimation did: Success and the number of frames written (0 for
// none), or the ErrorCode that ended it and no frames.
struct DecimationOutcome {
    ErrorCode code;
    int64_t frames;
};

// Decimates the file name by the factor M (at least 2) over C channels (at
// least 1). The memory used depends on C and blockBytes only.
DecimationOutcome decimateFile(const char* name, int64_t factor, int32_t channels,
                               int64_t blockBytes = decimateBlockBytes);

// Decimate(fn, D, C): M = D + 1, both truncated; the result is the number of
// frames written.
uint32_t Decimate(ComplexScalar* result, const HostString* fn, const ComplexScalar* D, const ComplexScalar* C);
