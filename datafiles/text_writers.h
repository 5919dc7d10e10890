// Text files written from the worksheet. Text and formats arrive as vectors
// of character codes (str2vec); each code gives one byte, and a text ends
// before its first 0 byte. A is 0 to replace the file, else to append.
// Results are not written; the return code reports the outcome.
#pragma once

#include <cstdint>

#include "host/host_interface.h"

// WriteStr(fn, A, S): the text of S literally, then a line feed.
uint32_t WriteStr(ComplexScalar* result, const HostString* fn, const ComplexScalar* A, const ComplexArray* S);

// WriteFor(fn, A, X, Fstring, cols): X's elements row by row, each with the
// one format, cols to a line; a shorter last line ends with a line feed too.
uint32_t WriteFor(ComplexScalar* result, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                  const ComplexArray* Fstring, const ComplexScalar* cols);

// WriteForM(fn, A, X, Fstring): one line per row of X, the k-th blank-
// separated format token applied to column k.
uint32_t WriteForM(ComplexScalar* result, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                   const ComplexArray* Fstring);
