/*
 * Checks the reading, writing and measuring of binary files byte by byte, through readBin,
 * writeBin and fileLen. The read tests put hand-made bytes in a file and compare the decoded
 * matrix; the write tests compare the file's bytes with a list built by hand, and one test sends
 * values out and back. Each fixture has its own temporary directory and one path in it, which a
 * test may rewrite many times. The tables of error codes also fix the order in which a call makes
 * its checks, so moving a check in the functions can fail them even when every code is still
 * returned. Some tests need a POSIX system, and the full-disk ones need /dev/full.
 */
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian bytes of 16-bit values.
Bytes int16Bytes(const std::vector<int>& values)
{
    Bytes bytes;
    for (int v : values) {
        // The cast keeps the low 8 bits, so 256 becomes 0x00 followed by 0x01, and -1 becomes 0xFF
        // twice.
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    return bytes;
}

// The values 0 to n - 1. Each equals its own index, so a value that is read back tells which
// element of the file it came from.
std::vector<int> counting(int n)
{
    std::vector<int> values;
    for (int k = 0; k < n; ++k)
        values.push_back(k);
    return values;
}

// The path is built from dir, so dir has to stay declared before it: members are initialised in
// the order of their declaration.
class ReadBinFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("samples.bin");

    // Writes the contents afresh, reads a block and returns it row by row, which is file order, so
    // that expected lists can be written as the file holds them. A wrong code is recorded without
    // ending the test.
    std::vector<double> readValues(const Bytes& contents, ComplexScalar s, double r, double c, double type)
    {
        writeFileBytes(path, contents);
        HostArray result;
        EXPECT_EQ(readBin(result, path, s, r, c, type), Success);
        return rowMajor(result);
    }
};

} // namespace

TEST_F(ReadBinFunction, DecodesEveryTypeFromItsBytes)
{
    // Types that share a width are given the same bytes, so that only the decoding can tell them
    // apart: 0x80 is -128 as type 0 and 128 as type 9, and the eight bytes of type 3 are two real
    // values but a single complex one as type 5. The expected 0.1f is widened from single
    // precision, because the double 0.1 is a different number.
    const struct {
        int type;
        Bytes bytes;
        std::vector<double> real, imag;
    } cases[] = {
        {0, {0xFF, 0x80, 0x7F, 0x00}, {-1, -128, 127, 0}, {}},
        {9, {0xFF, 0x80, 0x7F, 0x00}, {255, 128, 127, 0}, {}},
        {1, {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, {-1, -32768, 32767}, {}},
        {7, {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F}, {65535, 32768, 32767}, {}},
        {2, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, {-1, -2147483648.0}, {}},
        {8, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80}, {4294967295.0, 2147483648.0}, {}},
        {3, {0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0xC0, 0xBF}, {static_cast<double>(0.1f), -1.5}, {}},
        {4, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, {0.1}, {}},
        {5, {0xCD, 0xCC, 0xCC, 0x3D, 0x00, 0x00, 0xC0, 0xBF}, {static_cast<double>(0.1f)}, {-1.5}},
        {6, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF}, {1.5}, {-0.1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        writeFileBytes(path, c.bytes);
        HostArray result;
        // The row count comes from the real parts, so a complex pair counts as one element.
        ASSERT_EQ(readBin(result, path, scalar(0), static_cast<double>(c.real.size()), 1, c.type), Success);
        EXPECT_EQ(result.real(), c.real);
        // A real type must leave the result without an imaginary part, not with one full of zeros.
        EXPECT_EQ(result.isComplex(), !c.imag.empty());
        EXPECT_EQ(result.imag(), c.imag);
    }
}

TEST_F(ReadBinFunction, DoublesKeepTheirBitsExactly)
{
    // NaNs with payloads, a negative zero and the smallest subnormal are values that a detour
    // through arithmetic or a narrower type could change.
    const uint64_t patterns[] = {0x7FF8000000000001u, 0xFFF0000000000001u, 0x8000000000000000u,
                                 0x0000000000000001u, 0x7FF0000000000000u};
    Bytes bytes;
    for (uint64_t p : patterns)
        for (int k = 0; k < 8; ++k)
            bytes.push_back(static_cast<unsigned char>(p >> (8 * k)));
    writeFileBytes(path, bytes);
    for (int type : {4, 6}) {
        HostArray result;
        // The five patterns make five real elements or two complex ones; as type 6 the fifth is
        // not read.
        const int count = 5 / (type == 6 ? 2 : 1);
        ASSERT_EQ(readBin(result, path, scalar(0), count, 1, type), Success);
        for (int k = 0; k < count; ++k) {
            // Complex element k takes pattern 2k as its real part and 2k + 1 as its imaginary
            // part.
            const int value = type == 6 ? 2 * k : k;
            // The bits are compared because a NaN is unequal to itself and -0.0 equals 0.0.
            EXPECT_EQ(std::bit_cast<uint64_t>(result.real()[k]), patterns[value]) << type << " " << k;
            if (type == 6) {
                EXPECT_EQ(std::bit_cast<uint64_t>(result.imag()[k]), patterns[value + 1]) << k;
            }
        }
    }
}

TEST_F(ReadBinFunction, ElementsFillTheMatrixRowByRow)
{
    // 2 x 3 of int16 values 0 .. 5: row 0 holds 0 1 2.
    writeFileBytes(path, int16Bytes(counting(6)));
    HostArray result;
    ASSERT_EQ(readBin(result, path, scalar(0), 2, 3, 1), Success);
    ASSERT_EQ(result.rows(), 2);
    ASSERT_EQ(result.cols(), 3);
    // The host array is looked at by column here, so column 0 holds the first value of each row.
    EXPECT_EQ(result.real(0), (std::vector<double>{0, 3}));
    EXPECT_EQ(result.real(2), (std::vector<double>{2, 5}));
}

TEST_F(ReadBinFunction, StartIsRowsOfTheBlockPlusBytes)
{
    // In the third read below, 0.5, 1.5, 2.5 and 0.6 become start row 1, byte 2, 3 rows and 1
    // column. The start is byte 2 + 1 * 1 * 2 = 4, hence elements 2, 3 and 4.
    const Bytes file = int16Bytes(counting(64));
    // S = 2 + 10i with 3 int16 columns: byte 10 + 2 * 3 * 2 = 22, element 11.
    EXPECT_EQ(readValues(file, scalar(2, 10), 2, 3, 1), (std::vector<double>{11, 12, 13, 14, 15, 16}));
    // An odd byte offset splits the values: bytes 1, 2 give 0x0100.
    EXPECT_EQ(readValues(file, scalar(0, 1), 1, 1, 1), (std::vector<double>{256}));
    // Sizes and offsets go to the nearest integer, halves up; the type truncates.
    EXPECT_EQ(readValues(file, scalar(0.5, 1.5), 2.5, 0.6, 1.9), (std::vector<double>{2, 3, 4}));
    // Halves go up for negative numbers too: -0.5 becomes row 0, which is accepted, and -2.5
    // becomes byte -2, a negative total that reads from byte 0.
    EXPECT_EQ(readValues(file, scalar(-0.5, -2.5), 1, 1, 1), (std::vector<double>{0}));
}

TEST_F(ReadBinFunction, TypeCodeTruncates)
{
    const double value = 1234.5678;
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    // Rounding 4.9 would select type 5 and read the eight bytes as two singles.
    EXPECT_EQ(readValues(bytes, scalar(0), 1, 1, 4.9), (std::vector<double>{value}));
}

TEST_F(ReadBinFunction, WhatTheFileDoesNotHoldReadsAsZero)
{
    // The three values fill 6 bytes. The large start row is 2^62 - 512, which at 2 bytes a row is
    // byte 2^63 - 1024. Adding 1021 puts the element at 2^63 - 3, so that it ends exactly on 2^63
    // - 1, the largest 64-bit offset; adding 1020 starts a 6-byte block one byte earlier, and it
    // runs across that limit. For the negative byte with a positive total, 2 * 2 - 2 = 2 is
    // element 1, the value 8.
    const Bytes file = int16Bytes({7, 8, 9});
    const struct {
        const char* what;
        ComplexScalar s;
        double rows;
        std::vector<double> expected;
    } cases[] = {
        {"short file", scalar(0), 5, {7, 8, 9, 0, 0}},
        {"start inside", scalar(2), 3, {9, 0, 0}},
        {"start at the end", scalar(3), 2, {0, 0}},
        {"start far beyond", scalar(1e12), 2, {0, 0}},
        {"start beyond any offset", scalar(1e300), 2, {0, 0}},
        {"beyond any offset by the bytes", scalar(4611686018427387392.0, 2147483647.0), 1, {0}},
        {"ending on the largest offset", scalar(4611686018427387392.0, 1021), 1, {0}},
        {"block across the largest offset", scalar(4611686018427387392.0, 1020.0), 3, {0, 0, 0}},
        // A negative total offset cannot be a position: the read starts at byte 0.
        {"negative total offset", scalar(1, -100), 2, {7, 8}},
        {"negative start byte", scalar(0, -1), 1, {7}},
        {"negative byte, positive total", scalar(2, -2), 1, {8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readValues(file, c.s, c.rows, 1, 1), c.expected) << c.what;
}

TEST_F(ReadBinFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, int16Bytes(counting(8)));
    const std::string missing = dir.file("absent.bin");
    const std::string directory = dir.path();
    // Pairs of faults in one call pin the order: the start row is checked first, then the host is
    // asked for the result, then the file is opened, and the type is judged last. That is why type
    // 10 on a missing file reports the file. With -1 rows and -1 columns the product is 1, so a
    // check of the product alone would let the call through.
    const struct {
        const char* what;
        const std::string& file;
        ComplexScalar s;
        double rows, cols, type;
        int refuseArray;
        uint32_t expected;
    } cases[] = {
        {"negative start row", path, scalar(-1), 1, 1, 1, 0, ErrorReadingFile},
        {"start row -0.6 rounds to -1", path, scalar(-0.6), 1, 1, 1, 0, ErrorReadingFile},
        {"start row before a missing file", missing, scalar(-1), 1, 1, 10, 0, ErrorReadingFile},
        {"no elements", path, scalar(0), 0, 1, 1, 0, ErrorReadingFile},
        {"rows and columns both negative", path, scalar(0), -1, -1, 1, 0, ErrorReadingFile},
        {"no columns", path, scalar(0), 3, 0.4, 1, 0, ErrorReadingFile},
        {"negative rows", path, scalar(0), -2, -2, 1, 0, ErrorReadingFile},
        {"host refuses the result", path, scalar(0), 2, 2, 1, 1, InsufficientMemory},
        {"refusal before opening", missing, scalar(0), 2, 2, 1, 1, InsufficientMemory},
        {"complex values beyond 32 bits", missing, scalar(0), 32768, 32768, 5, 0, InsufficientMemory},
        {"missing file", missing, scalar(0), 2, 2, 1, 0, ErrorOpeningFile},
        {"missing file before the type", missing, scalar(0), 2, 2, 10, 0, ErrorOpeningFile},
        {"type 10", path, scalar(0), 2, 2, 10, 0, NoSuchDataType},
        {"type -1", path, scalar(0), 2, 2, -1, 0, NoSuchDataType},
        {"type far out", path, scalar(0), 2, 2, 1e10, 0, NoSuchDataType},
        // Only a regular file is read: a directory is refused at opening.
        {"directory", directory, scalar(0), 2, 2, 1, 0, ErrorOpeningFile},
    };
    for (const auto& c : cases) {
        // A count of 1 refuses the very next array request, and 0 refuses none.
        standinRefuseArrayAllocationAt(c.refuseArray);
        HostArray result;
        EXPECT_EQ(readBin(result, c.file, c.s, c.rows, c.cols, c.type), c.expected) << c.what;
        standinRefuseArrayAllocationAt(0);
    }
}

TEST_F(ReadBinFunction, BlockBeyond32BitBytesGivesInsufficientMemory)
{
    // 2^28 doubles fit the element limit, their 2^31 bytes do not. The host
    // array is never touched, so it costs address space only.
    standinFillNewArrays(-1);
    writeFileBytes(path, int16Bytes(counting(8)));
    HostArray result;
    EXPECT_EQ(readBin(result, path, scalar(0), 268435456, 1, 4), InsufficientMemory);
    HostArray typed;
    // The size is the same, but the type is unknown: the type has to be judged before the block's
    // bytes are counted, since their number depends on it.
    EXPECT_EQ(readBin(typed, path, scalar(0), 268435456, 1, 11), NoSuchDataType);
}

TEST_F(ReadBinFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    writeFileBytes(path, int16Bytes(counting(8)));
    // A fresh result in every run keeps one attempt's array out of the next. The block needs 32
    // bytes and the file has 16; the missing ones read as zero, so a short file cannot be mistaken
    // for a failed allocation.
    auto attempt = [this] {
        HostArray result;
        return readBin(result, path, scalar(0), 2, 2, 5);
    };
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 1);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}

// A sparse file of 5 GiB with values just past 4 GiB: offsets and the length
// are 64-bit all the way.
TEST_F(ReadBinFunction, BlocksPastFourGibibytesOfASparseFile)
{
    // The odd 3 bytes make a length that is no multiple of a value or a block, so a rounded size
    // would show.
    constexpr int64_t length = (int64_t{5} << 30) + 3;
    constexpr int64_t offset = (int64_t{1} << 32) + 4096;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    std::vector<double> values;
    for (int k = 0; k < 16; ++k)
        values.push_back(k * 1.25 - 3);
    // ftruncate gives the file its length without data, and pwrite then stores the 16 doubles, 128
    // bytes, at the offset. The outcome is kept in a variable because a failing ASSERT returns at
    // once and would leave the descriptor open.
    const bool made = ::ftruncate(descriptor, length) == 0 &&
                      ::pwrite(descriptor, values.data(), 128, offset) == 128;
    ::close(descriptor);
    ASSERT_TRUE(made);

    // Rows of two doubles: start row 2^28 is byte 2^32, plus 4096 bytes.
    HostArray result;
    ASSERT_EQ(readBin(result, path, scalar(268435456.0, 4096), 8, 2, 4), Success);
    EXPECT_EQ(rowMajor(result), values);

    double size = 0;
    // A double holds integers exactly up to 2^53, so the length can be compared for equality.
    ASSERT_EQ(fileLen(path, size), Success);
    EXPECT_EQ(size, static_cast<double>(length));
}

namespace {

// The lowest width bytes of the pattern, low byte first: 0x3F800000, the single 1.0, gives 00 00
// 80 3F. Working from bits lets the expected bytes carry NaN payloads and the sign of zero.
Bytes bytesOf(uint64_t bits, int width)
{
    Bytes bytes;
    for (int k = 0; k < width; ++k)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    return bytes;
}

Bytes floatBytes(float f) { return bytesOf(std::bit_cast<uint32_t>(f), 4); }
Bytes doubleBytes(double d) { return bytesOf(std::bit_cast<uint64_t>(d), 8); }

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class WriteBinFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("out.bin");

    // Writes x and returns the whole file. With the default mode 0 the file is overwritten, so the
    // bytes are those of this call alone; any mode that does not truncate to 0 leaves the earlier
    // bytes in front.
    Bytes written(const HostArray& x, double type, double a = 0)
    {
        EXPECT_EQ(writeBin(path, a, x, type), Success);
        return readFileBytes(path);
    }
};

} // namespace

TEST_F(WriteBinFunction, Int16MatrixRowByRow)
{
    const auto x = HostArray::matrix({{1, 2}, {3, 4}});
    // Writing by columns would give 1, 3, 2, 4.
    EXPECT_EQ(written(x, 1), (Bytes{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST_F(WriteBinFunction, IntegersTruncateAndWrapWithoutClipping)
{
    const double inf = INFINITY;
    // A value is cut toward zero to a 64-bit integer and its low bytes are stored: 300 = 256 + 44
    // leaves 44, and -129 leaves 0x7F. Signed and unsigned types of one width therefore write the
    // same bytes. The last two rows use 2^63 - 1024, the largest double below 2^63: its low 32
    // bits are 0xFFFFFC00, and adding 255 rounds back to the same double, whose low byte is 0.
    const struct {
        double type;
        std::vector<double> values;
        Bytes expected;
    } cases[] = {
        {0, {300, -1, 127.9, -128.9, -129}, {44, 0xFF, 127, 0x80, 0x7F}},
        {9, {-1, 255, 256, 2.99, -0.99}, {0xFF, 0xFF, 0, 2, 0}},
        {7, {-1.9, 65536, 65537}, {0xFF, 0xFF, 0, 0, 1, 0}},
        {1, {-1.9, 65536, 65537}, {0xFF, 0xFF, 0, 0, 1, 0}},
        {1, {32768, -32769}, {0x00, 0x80, 0xFF, 0x7F}},
        {2, {4294967296.0 + 5, -2147483649.0}, {5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {8, {-1, 4294967295.0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        // Beyond 64-bit integers, infinities and NaN store 0.
        {2, {9223372036854775808.0, -9223372036854775808.0, inf, -inf, NAN},
         Bytes(20, 0)},
        {9, {9223372036854774784.0 + 255}, {0}},
        {8, {9223372036854774784.0}, {0x00, 0xFC, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(written(HostArray::column(c.values), c.type), c.expected);
    }
}

TEST_F(WriteBinFunction, SinglesRoundToNearestWithTiesToEven)
{
    // Between 1 and 2 the singles are 2^-23 apart. This tie goes down to 1, whose last bit is
    // even, while 1 + 3 * 2^-24 lies between the first and second single above 1 and goes up to
    // the second, 1 + 2^-22.
    const double above = 1.0 + std::ldexp(1.0, -24); // halfway between 1 and the next single
    // Singles next to FLT_MAX are 2^104 apart, so 2^102 beyond it is a quarter step and rounds
    // back to FLT_MAX.
    const double beyondMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 102);
    // Half a step beyond FLT_MAX is a tie, and the even neighbour is already out of range, so the
    // result is infinity.
    const double halfwayPastMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    const std::vector<double> values = {0.1, above, 1.0 + 3 * std::ldexp(1.0, -24), beyondMax, halfwayPastMax,
                                        -1e39, 1e-50, -0.0};
    const Bytes expected = concat({floatBytes(0.1f), floatBytes(1.0f), floatBytes(1.0f + std::ldexp(1.0f, -22)),
                                   floatBytes(FLT_MAX), floatBytes(INFINITY), floatBytes(-INFINITY),
                                   floatBytes(0.0f), floatBytes(-0.0f)});
    EXPECT_EQ(written(HostArray::column(values), 3), expected);
}

TEST_F(WriteBinFunction, DoublesAndComplexValuesKeepTheirParts)
{
    // The payload shows that the value is copied as it is; the comparison is made on bytes, where
    // a NaN can match.
    const double nanPayload = std::bit_cast<double>(uint64_t{0x7FF8000000000123});
    EXPECT_EQ(written(HostArray::column({nanPayload, -0.0}), 4), concat({doubleBytes(nanPayload), doubleBytes(-0.0)}));

    const auto x = HostArray::matrix({{0.1, 2}}, {{-0.1, 3}});
    // Each element is written as its real part followed by its imaginary part, not as two separate
    // blocks.
    EXPECT_EQ(written(x, 6), concat({doubleBytes(0.1), doubleBytes(-0.1), doubleBytes(2), doubleBytes(3)}));
    EXPECT_EQ(written(x, 5), concat({floatBytes(0.1f), floatBytes(-0.1f), floatBytes(2), floatBytes(3)}));
    // The real types ignore imaginary parts; a real X has 0 for them.
    EXPECT_EQ(written(x, 1), (Bytes{0, 0, 2, 0}));
    EXPECT_EQ(written(HostArray::column({2.5}), 5), concat({floatBytes(2.5f), floatBytes(0.0f)}));
    EXPECT_EQ(written(HostArray::column({2.5}), 6), concat({doubleBytes(2.5), doubleBytes(0.0)}));
}

TEST_F(WriteBinFunction, ModeTruncatesZeroOverwritesAnythingElseAppends)
{
    const auto one = HostArray::column({1});
    const auto two = HostArray::column({2});
    writeFileBytes(path, {9, 9, 9});
    // Mode 0.7 truncates to 0, so the three old bytes must be gone, not just the first one
    // replaced.
    EXPECT_EQ(written(one, 9, 0.7), (Bytes{1}));
    EXPECT_EQ(written(two, 9, -1), (Bytes{1, 2}));
    EXPECT_EQ(written(two, 9, 1), (Bytes{1, 2, 2}));
    // -0.9 also truncates to 0 and overwrites, where rounding to -1 would append a fourth byte.
    EXPECT_EQ(written(one, 9, -0.9), (Bytes{1}));
    const std::string fresh = dir.file("fresh.bin");
    // Appending to a file that does not exist creates it.
    EXPECT_EQ(writeBin(fresh, 1, one, 9), Success);
    EXPECT_EQ(readFileBytes(fresh), (Bytes{1}));
}

// Every value that a type represents exactly comes back from ReadBin.
TEST_F(WriteBinFunction, RoundTripsEveryType)
{
    // The integer rows include both ends of their range, and the single-precision rows use values
    // that a single holds exactly, since anything else would come back rounded.
    const struct {
        int type;
        std::vector<double> real, imag;
    } cases[] = {
        {0, {-128, -1, 0, 1, 127, 5, -77, 64}, {}},
        {1, {-32768, -1, 0, 1, 32767, 1000, -1000, 12345}, {}},
        {2, {-2147483648.0, -1, 0, 1, 2147483647.0, 65536, -65537, 99999}, {}},
        {3, {0.1f, -1e30f, 1e-40f, 0, -0.0, 16777216, 3.5, FLT_MAX}, {}},
        {4, {0.1, -1e300, 5e-324, 0, -0.0, INFINITY, -INFINITY, 1.0 / 3}, {}},
        {5, {0.1f, -2, 3, 4}, {-0.5f, 1e-30f, 0, 8}},
        {6, {0.1, -2, 5e-324, 4}, {-0.5, 1e300, 0, 1.0 / 3}},
        {7, {0, 1, 65535, 32768, 2, 3, 4, 5}, {}},
        {8, {0, 1, 4294967295.0, 2147483648.0, 2, 3, 4, 5}, {}},
        {9, {0, 1, 255, 128, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // 2 x 2 or 4 x 2, so that the row-by-row order matters both ways.
        const int rows = static_cast<int>(c.real.size()) / 2;
        // An empty list of imaginary rows makes x real; the complex types alone fill it.
        std::vector<std::vector<double>> real(rows), imag(c.imag.empty() ? 0 : rows);
        for (int r = 0; r < rows; ++r) {
            real[r] = {c.real[2 * r], c.real[2 * r + 1]};
            if (!c.imag.empty())
                imag[r] = {c.imag[2 * r], c.imag[2 * r + 1]};
        }
        const auto x = HostArray::matrix(real, imag);
        ASSERT_EQ(writeBin(path, 0, x, c.type), Success);
        HostArray back;
        ASSERT_EQ(readBin(back, path, scalar(0), rows, 2, c.type), Success);
        // This comparison treats -0.0 and 0.0 as equal, so the sign of zero is covered by the
        // tests that compare bits and bytes.
        EXPECT_EQ(rowMajor(back), c.real);
        if (!c.imag.empty()) {
            EXPECT_EQ(rowMajor(back, true), c.imag);
        }
    }
}

TEST_F(WriteBinFunction, ErrorCodesInTheirOrder)
{
    const auto x = HostArray::matrix({{1, 2}, {3, 4}});
    const std::string nowhere = dir.file("no/such/dir/out.bin");
    // Unlike a read, a write judges its type before it opens the file, so type 10 in a missing
    // directory reports the type. /dev/full can be opened but has no room, so it reaches the write
    // itself, whose failure has the same code as a failed read.
    const struct {
        const char* what;
        const std::string& file;
        double type;
        uint32_t expected;
    } cases[] = {
        {"type 11", path, 11, NoSuchDataType},
        {"type -1", path, -1, NoSuchDataType},
        {"type before opening", nowhere, 10, NoSuchDataType},
        {"missing directory", nowhere, 1, ErrorOpeningFile},
        {"a directory as the file", dir.path(), 1, ErrorOpeningFile},
        {"full device", "/dev/full", 4, ErrorReadingFile},
    };
    for (const auto& c : cases) {
        // Every case starts from the same three bytes, so a change made by one cannot hide in the
        // next.
        writeFileBytes(path, {5, 6, 7});
        EXPECT_EQ(writeBin(c.file, 0, x, c.type), c.expected) << c.what;
        // Refusals before opening leave an existing file as it was.
        EXPECT_EQ(readFileBytes(path), (Bytes{5, 6, 7})) << c.what;
    }
    // A failed write must not create the missing directories on its way.
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(WriteBinFunction, ShortWritesAreErrorsAtAnySize)
{
    // Small blocks stay buffered until the file is closed; large ones fail at once.
    for (int rows : {1, 100000}) {
        // As type 4 the blocks are 8 and 800000 bytes, and as type 9 they are 1 and 100000. The
        // second call uses the appending mode, so both ways of opening are covered.
        const std::vector<double> values(rows, 1.0);
        EXPECT_EQ(writeBin("/dev/full", 0, HostArray::column(values), 4), ErrorReadingFile) << rows;
        EXPECT_EQ(writeBin("/dev/full", 1, HostArray::column(values), 9), ErrorReadingFile) << rows;
    }
}

TEST_F(WriteBinFunction, FailedBufferLeavesTheFileUntouched)
{
    const auto x = HostArray::matrix({{1, 2}, {3, 4}});
    writeFileBytes(path, {5, 6, 7});
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory([&] { return writeBin(path, 0, x, 2); }), 1);
    // The attempts above may have written the file, so the known bytes are put back before the
    // single failure is examined.
    writeFileBytes(path, {5, 6, 7});
    // Armed only after x and the file are ready, so that the first allocation to fail belongs to
    // the write. The old bytes survive only if the buffer is taken before the file is opened for
    // overwriting.
    sigplugFailAllocationAt(1);
    EXPECT_EQ(writeBin(path, 0, x, 2), InsufficientMemory);
    EXPECT_EQ(readFileBytes(path), (Bytes{5, 6, 7}));
}

namespace {
class FileLenFunction : public PluginTest {};
} // namespace

// Lengths past 4 GiB are covered with the sparse file of the ReadBin tests.
TEST_F(FileLenFunction, ReportsExactSizesAndOpeningFailures)
{
    TempDir dir;
    const std::string path = dir.file("f.bin");
    for (std::size_t size : {0, 1, 12345}) {
        writeFileBytes(path, std::vector<unsigned char>(size, 1));
        // Starting at -1 keeps the empty file honest: a length that was never stored would not
        // pass for 0.
        double length = -1;
        ASSERT_EQ(fileLen(path, length), Success);
        EXPECT_EQ(length, static_cast<double>(size));
    }
    double untouched = -1;
    EXPECT_EQ(fileLen(dir.file("absent"), untouched), ErrorOpeningFile);
    // A failed call must leave the caller's value alone.
    EXPECT_EQ(untouched, -1);
}
