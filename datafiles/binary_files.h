// Raw binary sample files: no header, elements stored row by row, of one
// SampleType. Each call opens its file, works and closes it again.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// ReadBin(fn, S, R, C, datatype): R x C elements from byte
// Im(S) + Re(S) * C * width on; what the file does not hold reads as 0.
uint32_t ReadBin(ComplexArray* result, const HostString* fn, const ComplexScalar* S, const ComplexScalar* R,
                 const ComplexScalar* C, const ComplexScalar* datatype);

// WriteBin(fn, A, X, datatype): X row by row, replacing the file when A is 0,
// appended to it otherwise. The result is not written.
uint32_t WriteBin(ComplexScalar* result, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                  const ComplexScalar* datatype);

// FileLen(fn): the file's length in bytes.
uint32_t FileLen(ComplexScalar* result, const HostString* fn);
