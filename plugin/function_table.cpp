/*
 * Holds the plug-in's user functions as one constant array, in which each row ties a C++ function,
 * passed as a template argument, to the kinds of its arguments and to three texts: name, argument
 * list and description. The kinds follow the function's parameters after the leading result
 * pointer, so Array, Scalar, Scalar, Scalar for Resample stand for Y, X0, dX and dXB. A change to
 * a function's parameters therefore also touches the kinds and the argument text of its row. The
 * array is local to this source, and other code reaches it through functionTable() alone.
 */
#include "plugin/function_table.h"

#include "datafiles/binary_files.h"
#include "datafiles/decimate.h"
#include "datafiles/text_writers.h"
#include "datafiles/wave_files.h"
#include "filter/butterworth.h"
#include "filter/make_filter.h"
#include "host/user_entry.h"
#include "resample/resample.h"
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
    functionRow<&Butterworth, Array, Scalar, Scalar, Scalar>(
        "Butterworth", "X,N,F,A",
        "Passes X through a Butterworthorth filter or order N; \r\n   F is the cutoff frequency divided by the "
        "sample rate; \r\n   A = 1 is lowpass  = 2 is highpass"),
    functionRow<&Decimate, FileName, Scalar, Scalar>(
        "Decimate", "fn,D,C",
        "Decimates file fn in int16 format;\r\n   D is points skipped per sample;  C is the number of channels;\r\n   "
        "fn is \"filename\"; \r\n   the output file is a *dec.bin file; \r\n   the return value is the number of "
        "points per channel in the Decimated file."),
    functionRow<&Resample, Array, Scalar, Scalar, Scalar>(
        "Resample", "Y,X0,dX,dXB",
        "Resamples Y(X) from dX, delta X, to dXB, delta XB:\r\n\tX0 is the starting value for X"),
    functionRow<&MakeFilter, Array, Scalar, Scalar, Scalar, Scalar, Scalar, Scalar>(
        "MakeFilter", "X,ft,p,pt,N,f1,f2",
        "Passes X through a filter of order N;\r\n   ft:  1 = Bessel  2 = Butterworth  3 = Chebyshev  4 = "
        "Resonator;\r\n   fp: for Bessel and Butterworth filters, ignored but must be present;\r\n       for "
        "Chebyshev filter, specifies passband ripple in db (must be less than 0.);\r\n       for Resonator filter, "
        "specifies Q-factor;\r\n   pt:  1 = low pass  2 = high pass  3 = band pass  4 = band stop;\r\n   f1 and "
        "f2 are cutoff frequencies divided by the sample rate"),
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

// The span takes its length from the array's type, so adding or removing a row needs no count to
// be kept in step: with the present twenty rows, index 0 is WriteBin and index 19 is WriteWav. It
// refers to the rows and copies none of them. The array has static storage duration, so a caller
// may hold on to the span after the call, and the const element type keeps callers from altering a
// row through it.
std::span<const FunctionInfo> functionTable() { return table; }
