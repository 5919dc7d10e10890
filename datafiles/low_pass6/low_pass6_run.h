// The low pass run over a block of 16-bit frames in place, every channel
// carrying its state from one block to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datafiles/low_pass6/low_pass6.h"

// Each channel's last six inputs and outputs (historySlots per channel, the
// first six used, oldest first) and its last output, unrounded.
struct LowPass6Channels {
    static constexpr int64_t historySlots = 7;
    int32_t count;
    double* xHistory;
    double* yHistory;
    double* current;
};

// Replaces count frames of little-endian int16 samples, the first at frame
// and the others stride bytes apart (negative to run backward), by the
// rounded outputs of one filter step each.
void lowPass6Frames(const LowPass6& filter, unsigned char* frame, std::ptrdiff_t stride, int64_t count,
                    LowPass6Channels& channels);

// Where the processor has packed double arithmetic, channels go through in
// pairs; every lane computes exactly what one channel alone would. The pair
// rounding is here for tests: both values as roundToInt16 gives them.
void roundPairToInt16(double a, double b, int16_t out[2]);
