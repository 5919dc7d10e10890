/*
 * Holds the message texts by position, so dropping one would still compile, shift the later ones
 * and leave a null last entry.
 */
#include "host/error_code.h"

const char* const errorMessages[errorMessageCount] = {
    "error opening file",
    "insufficient memory",
    "interrupted",
    "error reading from file",
    "no such data type",
    "argument must be real",
    "no such window",
    "wrong array size",
    "corner frequency not between 0.0 and 0.5",
    "filter parameter out of range",
    "number of stages is < 1",
    "D and C must be >1",
    "not a wave file",
    "data is not in PCM format",
};
