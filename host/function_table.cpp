/*
 * Gathers the plug-in's user functions into one constant array of registration records and hands
 * it out as a read-only view. Each row ties a function's address to the kinds of its arguments and
 * to the texts for its name, parameters and description; functionRow turns these into a
 * FunctionInfo. The kinds stand in the order in which the host passes the arguments: ReadBin's
 * "fn,S,R,C,datatype" goes with FileName and four Scalars. A row spells out neither the argument
 * count nor the result kind, though the record has fields for both, so these are left to
 * functionRow. No row may exceed MaxUserFunctionArguments, the size of argKinds.
 */
#include "host/function_table.h"

#include "datafiles/binary_files.h"
#include "datafiles/text_writers.h"
#include "datafiles/wave_files.h"
#include "host/user_entry.h"
#include "spectral/auto_spectra.h"
#include "spectral/two_channel_spectra.h"
#include "spectral/window.h"

namespace {

// Registration order; every text is registered byte for byte as it stands.
const FunctionInfo table[] = {
    functionRow<&WriteBin, FileName, Scalar, Array, Scalar>(
        "WriteBin", "fn,A,X,datatype",
        "writes array X to a binary file; \r\n    fn is \"filename\"; A = 0 for overwrite, 1 for append;\r\n\tData "
        "Types:\r\n\t  char=0  int16=1  int32=2  float32=3  float64=4\r\n\t  complex32=5  complex64=6  uint16=7  "
        "uint32=8  uchar=9"),
    functionRow<&ReadBin, FileName, Scalar, Scalar, Scalar, Scalar>(
        "ReadBin", "fn,S,R,C,datatype",
        "Reads R rows & C columns from a binary file;\r\n      S gives starting point relative to the beginning of "
        "file in rows+bytes;\r\n         where the real part of S indicates rows, and the imaginary part indicates "
        "bytes;\r\n      fn is \"filename\";\r\n\t Data Types:\r\n\t   char=0  int16=1  int32=2  float32=3  "
        "float64=4\r\n\t   complex32=5  complex64=6  uint16=7  uint32=8  uchar=9"),
    functionRow<&WriteFor, FileName, Scalar, Array, Array, Scalar>(
        "WriteFor", "fn,A,X,Fstring,cols",
        "writes array X to an ACSII file with C columns left to right; \r\n    fn is \"filename\"; A = 0 for "
        "overwrite, 1 for append;\r\n\t Fstring is str2vec(\"%a.bf\"), where a and b are integers."),
    functionRow<&WriteForM, FileName, Scalar, Array, Array>(
        "WriteForM", "fn,A,X,Fstring",
        "writes array X to an ACSII file;\r\n    fn is \"filename\"; A = 0 for overwrite, 1 for "
        "append;\r\n\tFstring is str2vec(\"%a.bx ...\"), where a and b are integers;\r\n\tFstring must have a "
        "format designation for each column of the matrix."),
    functionRow<&Window, Scalar, Scalar>(
        "Window", "w,n",
        "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = "
        "blackman harris  6 = flattop"),
    functionRow<&FileLen, FileName>(
        "FileLen", "FileLen", "Gets the length (in bytes) of a file; \r\n    fn is \"filename\""),
    functionRow<&WriteStr, FileName, Scalar, Array>(
        "WriteStr", "fn,A,str2vec(\"S\")",
        "writes string S to a text file; \r\n    fn is \"filename\"; \r\n\tA = 0 for overwrite, 1 for append"),
    functionRow<&PowerSpectrum, Array, Scalar, Scalar, Scalar>(
        "PowerSpectrum", "X,d,n,w",
        "returns windowed Power Spectrum of X; \r\n"
        "   d is the number of subdivisions of the data; \r\n"
        "   n is the number of points per subdivision;\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming 3 = triangle \r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&PSD, Array, Scalar, Scalar, Scalar, Scalar>(
        "PSD", "X,r,d,n,w",
        "returns windowed Power Spectral Density of X; \r\n"
        "   r is the sample rate; \r\n"
        "   d is the number of subdivisions of the data; \r\n"
        "   n is the number of points per subdivision;\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle \r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&Coherence, Array, Array, Scalar, Scalar, Scalar>(
        "Coherence", "X,Z,d,n,w",
        "returns windowed Coherenceence of X and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&TransferFunction, Array, Array, Scalar, Scalar, Scalar>(
        "TransferFunction", "X,Z,d,n,w",
        "returns windowed transfer function of X (input) and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&CrossSpectrum, Array, Array, Scalar, Scalar, Scalar>(
        "CrossSpectrum", "X,Z,d,n,w",
        "returns windowed cross spectrum of X and Z;\r\n"
        "   d is the number of subdivisions of the data;\r\n"
        "   n is the number of points per subdivision.\r\n"
        "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
        "   4 = blackman  5 = blackman harris  6 = flattop"),
    functionRow<&Overlap, Scalar, Scalar, Scalar>(
        "Overlap", "nt,d,n",
        "returns the Overlap where:\r\n"
        "   nt is the total record length,\r\n"
        "   d is the number of divisions, \r\n"
        "   n is the number of points per division"),
    functionRow<&ReadWavHdr, FileName>(
        "ReadWavHdr", "fn",
        "Returns an array containing the following information from a wave file;\r\n      tag  1=PCM \r\n\t   "
        "channels  1=mono, 2=stereo \r\n\t   sample rate \r\n\t   bits per sample \r\n\t   bytes of data \r\n      "
        "header length \r\n    fn is \"filename\"."),
    functionRow<&ReadWavDat, FileName, Array>(
        "ReadWavDat", "fn, hdr",
        "Returns an array containing the data from a PCM wave file;\r\n    fn is \"filename\" \r\n    hdr is the "
        "array returned by ReadWavHdr(fn)."),
    functionRow<&WriteWav, FileName, Array, Scalar, Scalar>(
        "WriteWav", "fn,data,rate,datatype",
        "writes array data to a Wave file; \r\n    data has 1 column for mono and 2 for stereo;\r\n    fn is "
        "\"filename\"; rate is the sample rate; \r\n\t datatype is 1 for 8 bit and 2 for 16 bit."),
};

} // namespace

// The span takes its length from the array's type, so the table needs no separate count: its 16
// rows give a span of 16, and one more row gives 17 with no change here. It copies and owns
// nothing; it points at the rows themselves, which have static storage and stay at the same
// addresses for as long as the library is loaded. That matters because the host keeps the
// FunctionInfo pointer it is given: register the address of an element of this span, not of a
// local copy, which would be gone once the registering code returned. Iterating the span from the
// front yields the rows in registration order.
std::span<const FunctionInfo> functionTable() { return table; }
