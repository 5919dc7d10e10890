#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/error_code.h"
#include "plugin/function_table.h"

namespace {

struct ExpectedRow {
    std::string name;
    std::string parameters;
    int32_t resultKind;
    std::vector<int32_t> argKinds;
    std::string description;
};

// The registered interface as users see it, in registration order.
const std::vector<ExpectedRow> expectedRows = {
    {"WriteBin", "fn,A,X,datatype", Scalar, {FileName, Scalar, Array, Scalar},
     "writes array X to a binary file; \r\n"
     "    fn is \"filename\"; A = 0 for overwrite, 1 for append;\r\n"
     "\tData Types:\r\n"
     "\t  char=0  int16=1  int32=2  float32=3  float64=4\r\n"
     "\t  complex32=5  complex64=6  uint16=7  uint32=8  uchar=9"},
    {"ReadBin", "fn,S,R,C,datatype", Array, {FileName, Scalar, Scalar, Scalar, Scalar},
     "Reads R rows & C columns from a binary file;\r\n"
     "      S gives starting point relative to the beginning of file in rows+bytes;\r\n"
     "         where the real part of S indicates rows, and the imaginary part indicates bytes;\r\n"
     "      fn is \"filename\";\r\n"
     "\t Data Types:\r\n"
     "\t   char=0  int16=1  int32=2  float32=3  float64=4\r\n"
     "\t   complex32=5  complex64=6  uint16=7  uint32=8  uchar=9"},
    {"WriteFor", "fn,A,X,Fstring,cols", Scalar, {FileName, Scalar, Array, Array, Scalar},
     "writes array X to an ACSII file with C columns left to right; \r\n"
     "    fn is \"filename\"; A = 0 for overwrite, 1 for append;\r\n"
     "\t Fstring is str2vec(\"%a.bf\"), where a and b are integers."},
    {"WriteForM", "fn,A,X,Fstring", Scalar, {FileName, Scalar, Array, Array},
     "writes array X to an ACSII file;\r\n"
     "    fn is \"filename\"; A = 0 for overwrite, 1 for append;\r\n"
     "\tFstring is str2vec(\"%a.bx ...\"), where a and b are integers;\r\n"
     "\tFstring must have a format designation for each column of the matrix."},
    {"Window", "w,n", Array, {Scalar, Scalar},
     "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = blackman "
     "harris  6 = flattop"},
    {"FileLen", "FileLen", Scalar, {FileName},
     "Gets the length (in bytes) of a file; \r\n"
     "    fn is \"filename\""},
    {"WriteStr", "fn,A,str2vec(\"S\")", Scalar, {FileName, Scalar, Array},
     "writes string S to a text file; \r\n"
     "    fn is \"filename\"; \r\n"
     "\tA = 0 for overwrite, 1 for append"},
    {"PowerSpectrum", "X,d,n,w", Array, {Array, Scalar, Scalar, Scalar},
     "returns windowed Power Spectrum of X; \r\n"
     "   d is the number of subdivisions of the data; \r\n"
     "   n is the number of points per subdivision;\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming 3 = triangle \r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"PSD", "X,r,d,n,w", Array, {Array, Scalar, Scalar, Scalar, Scalar},
     "returns windowed Power Spectral Density of X; \r\n"
     "   r is the sample rate; \r\n"
     "   d is the number of subdivisions of the data; \r\n"
     "   n is the number of points per subdivision;\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle \r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"Coherence", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed Coherenceence of X and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"TransferFunction", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed transfer function of X (input) and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"CrossSpectrum", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed cross spectrum of X and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"Overlap", "nt,d,n", Scalar, {Scalar, Scalar, Scalar},
     "returns the Overlap where:\r\n"
     "   nt is the total record length,\r\n"
     "   d is the number of divisions, \r\n"
     "   n is the number of points per division"},
    {"Butterworth", "X,N,F,A", Array, {Array, Scalar, Scalar, Scalar},
     "Passes X through a Butterworthorth filter or order N; \r\n   F is the cutoff frequency divided by the sample "
     "rate; \r\n   A = 1 is lowpass  = 2 is highpass"},
    {"Decimate", "fn,D,C", Scalar, {FileName, Scalar, Scalar},
     "Decimates file fn in int16 format;\r\n   D is points skipped per sample;  C is the number of channels;\r\n   fn is "
     "\"filename\"; \r\n   the output file is a *dec.bin file; \r\n   the return value is the number of points per "
     "channel in the Decimated file."},
    {"Resample", "Y,X0,dX,dXB", Array, {Array, Scalar, Scalar, Scalar},
     "Resamples Y(X) from dX, delta X, to dXB, delta XB:\r\n\tX0 is the starting value for X"},
    {"MakeFilter", "X,ft,p,pt,N,f1,f2", Array, {Array, Scalar, Scalar, Scalar, Scalar, Scalar, Scalar},
     "Passes X through a filter of order N;\r\n   ft:  1 = Bessel  2 = Butterworth  3 = Chebyshev  4 = Resonator;"
     "\r\n   fp: for Bessel and Butterworth filters, ignored but must be present;\r\n       for Chebyshev filter, "
     "specifies passband ripple in db (must be less than 0.);\r\n       for Resonator filter, specifies "
     "Q-factor;\r\n   pt:  1 = low pass  2 = high pass  3 = band pass  4 = band stop;\r\n   f1 and f2 are "
     "cutoff frequencies divided by the sample rate"},
    {"ReadWavHdr", "fn", Array, {FileName},
     "Returns an array containing the following information from a wave file;\r\n"
     "      tag  1=PCM \r\n"
     "\t   channels  1=mono, 2=stereo \r\n"
     "\t   sample rate \r\n"
     "\t   bits per sample \r\n"
     "\t   bytes of data \r\n"
     "      header length \r\n"
     "    fn is \"filename\"."},
    {"ReadWavDat", "fn, hdr", Array, {FileName, Array},
     "Returns an array containing the data from a PCM wave file;\r\n"
     "    fn is \"filename\" \r\n"
     "    hdr is the array returned by ReadWavHdr(fn)."},
    {"WriteWav", "fn,data,rate,datatype", Scalar, {FileName, Array, Scalar, Scalar},
     "writes array data to a Wave file; \r\n"
     "    data has 1 column for mono and 2 for stereo;\r\n"
     "    fn is \"filename\"; rate is the sample rate; \r\n"
     "\t datatype is 1 for 8 bit and 2 for 16 bit."},
};

} // namespace

TEST(Registry, RowsMatchTheRegisteredInterfaceByteForByte)
{
    const auto table = functionTable();
    ASSERT_EQ(table.size(), expectedRows.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        const FunctionInfo& row = table[k];
        const ExpectedRow& expected = expectedRows[k];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(row.name, expected.name);
        EXPECT_EQ(row.parameters, expected.parameters);
        EXPECT_EQ(row.description, expected.description);
        EXPECT_EQ(row.resultKind, expected.resultKind);
        ASSERT_EQ(row.argCount, static_cast<int32_t>(expected.argKinds.size()));
        for (int32_t a = 0; a < MaxUserFunctionArguments; ++a)
            EXPECT_EQ(row.argKinds[a], a < row.argCount ? expected.argKinds[a] : 0) << "slot " << a;
        EXPECT_NE(row.entry, nullptr);
    }
}

TEST(Registry, NamesAreUniqueAndKindsAreTheThreeRecords)
{
    std::set<std::string> names;
    for (const FunctionInfo& row : functionTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(row.resultKind == Scalar || row.resultKind == Array) << row.name;
        for (int32_t a = 0; a < row.argCount; ++a)
            EXPECT_TRUE(row.argKinds[a] == Scalar || row.argKinds[a] == Array || row.argKinds[a] == FileName)
                << row.name;
    }
}

TEST(Registry, ErrorMessagesInCodeOrder)
{
    const char* expected[] = {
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
    ASSERT_EQ(errorMessageCount, 14);
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(errorMessages[k], expected[k]) << "code " << k + 1;
    EXPECT_STREQ(errorMessages[NotPcmData - 1], "data is not in PCM format");
    EXPECT_STREQ(errorMessages[NoSuchWindow - 1], "no such window");
}
