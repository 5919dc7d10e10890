// RIFF WAVE files with 8-bit (unsigned) or 16-bit (signed) PCM samples.
// Samples cross to and from the worksheet as the file's raw integers.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// ReadWavHdr(fn): the 6 x 1 header vector: tag, channels, sample rate, bits
// per sample, bytes of data, header length (offset of the first sample).
uint32_t ReadWavHdr(ComplexArray* result, const HostString* fn);

// ReadWavDat(fn, hdr): the samples that hdr describes, one row per whole
// frame, one column per channel.
uint32_t ReadWavDat(ComplexArray* result, const HostString* fn, const ComplexArray* hdr);

// WriteWav(fn, data, rate, datatype): data's columns as channels, datatype
// bytes per sample, behind a 44-byte header. The result is not written.
uint32_t WriteWav(ComplexScalar* result, const HostString* fn, const ComplexArray* data, const ComplexScalar* rate,
                  const ComplexScalar* datatype);
