// The numbers a user function returns; the host shows entry code - 1 of
// errorMessages for each.
#pragma once

#include <cstdint>

enum ErrorCode : uint32_t {
    Success = 0,
    ErrorOpeningFile = 1,           // a file cannot be opened or created, or is not a regular
                                    // file where one is read or written at offsets
    InsufficientMemory = 2,         // working or result storage cannot be had; Decimate also
                                    // reports failed reads, writes and length changes with it
    Interrupted = 3,                // Butterworth with fewer than one stage
    ErrorReadingFile = 4,           // a read or write moved fewer bytes than asked, or a
                                    // block or header describes nothing readable
    NoSuchDataType = 5,             // a sample type or format outside the accepted set
    ArgumentMustBeReal = 6,         // a signal with an imaginary table
    NoSuchWindow = 7,               // a window kind outside 0 to 6
    WrongArraySize = 8,             // an array too short or an impossible size
    CornerFrequencyOutOfRange = 9,  // a corner frequency outside (0, 0.5]
    FilterParameterOutOfRange = 10, // a filter type, pass type, order or design refused
    StagesBelowOne = 11,            // registered, not returned by any function
    DecimationFactorTooSmall = 12,  // Decimate with D + 1 or C below 2 and 1
    NotAWaveFile = 13,              // no RIFF/WAVE header, or a header that ends early
    NotPcmData = 14,                // a WAVE format tag other than PCM
};

inline constexpr int32_t errorMessageCount = 14;

// Entry k - 1 is the message of ErrorCode k.
extern const char* const errorMessages[errorMessageCount];
