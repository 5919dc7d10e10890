/*
 * Writes small files byte by byte, reads them back with readBin and compares the decoded values,
 * the starting position and the returned codes. The start is a complex scalar: its real part
 * counts rows of the requested block, its imaginary part adds bytes. Tests that expect success on
 * plain values go through the fixture's readValues, while those that look at error codes, complex
 * parts or exact bits call readBin themselves. The last test also checks fileLen on a file longer
 * than 4 GiB.
 */
#include <bit>
#include <cmath>
#include <cstring>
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
    // Each value gives its low byte first: 256 becomes 0x00, 0x01. The casts keep only the low 8
    // bits, so bits above the sixteenth are dropped.
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    return bytes;
}

// Every value equals its own index, so a decoded number tells which element was read; after
// int16Bytes, value k starts at byte 2k.
std::vector<int> counting(int n)
{
    std::vector<int> values;
    for (int k = 0; k < n; ++k)
        values.push_back(k);
    return values;
}

class ReadBinFunction : public PluginTest {
protected:
    // Must stay declared before path, whose initializer calls it: members are initialized in
    // declaration order.
    TempDir dir;
    std::string path = dir.file("samples.bin");

    // Replaces the file's contents on each call and returns the block flattened row by row. The
    // check is an EXPECT because ASSERT needs a function returning void.
    std::vector<double> readValues(const Bytes& contents, ComplexScalar s, double r, double c, double type)
    {
        writeFileBytes(path, contents);
        HostArray result;
        EXPECT_EQ(readBin(result, path, s, r, c, type), Success);
        return rowMajor(result);
    }
};

} // namespace

// Each case reads one column with as many rows as expected real values. Types 5 and 6 use two
// stored numbers per element, real part first. The same bytes appear under signed and unsigned
// types: 0x00, 0x80 is -32768 for type 1 and 32768 for type 7.
TEST_F(ReadBinFunction, DecodesEveryTypeFromItsBytes)
{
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
        ASSERT_EQ(readBin(result, path, scalar(0), static_cast<double>(c.real.size()), 1, c.type), Success);
        EXPECT_EQ(result.real(), c.real);
        // An empty imag in the table marks a real type, whose result must not be complex at all.
        EXPECT_EQ(result.isComplex(), !c.imag.empty());
        EXPECT_EQ(result.imag(), c.imag);
    }
}

TEST_F(ReadBinFunction, DoublesKeepTheirBitsExactly)
{
    // The patterns include NaNs and a negative zero. Comparing doubles with == would fail on a
    // correct NaN and miss a lost sign of zero, so the checks below compare the 64-bit patterns.
    const uint64_t patterns[] = {0x7FF8000000000001u, 0xFFF0000000000001u, 0x8000000000000000u,
                                 0x0000000000000001u, 0x7FF0000000000000u};
    Bytes bytes;
    for (uint64_t p : patterns)
        for (int k = 0; k < 8; ++k)
            bytes.push_back(static_cast<unsigned char>(p >> (8 * k)));
    writeFileBytes(path, bytes);
    for (int type : {4, 6}) {
        HostArray result;
        // Five stored doubles make five elements of type 4 but only two of type 6, which leaves
        // the fifth unread.
        const int count = 5 / (type == 6 ? 2 : 1);
        ASSERT_EQ(readBin(result, path, scalar(0), count, 1, type), Success);
        for (int k = 0; k < count; ++k) {
            // Element k of type 6 takes its real part from pattern 2k and its imaginary part from
            // 2k + 1.
            const int value = type == 6 ? 2 * k : k;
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
    // The file runs along rows while real(n) returns column n: element (r, c) is value 3r + c, so
    // column 0 holds 0 and 3.
    HostArray result;
    ASSERT_EQ(readBin(result, path, scalar(0), 2, 3, 1), Success);
    ASSERT_EQ(result.rows(), 2);
    ASSERT_EQ(result.cols(), 3);
    EXPECT_EQ(result.real(0), (std::vector<double>{0, 3}));
    EXPECT_EQ(result.real(2), (std::vector<double>{2, 5}));
}

TEST_F(ReadBinFunction, StartIsRowsOfTheBlockPlusBytes)
{
    // In the rounding case below, 0.5 becomes 1 row and 1.5 becomes 2 bytes, with 3 rows of 1
    // column: the read starts at byte 1 * 2 + 2 = 4, which is element 2.
    const Bytes file = int16Bytes(counting(64));
    // S = 2 + 10i with 3 int16 columns: byte 10 + 2 * 3 * 2 = 22, element 11.
    EXPECT_EQ(readValues(file, scalar(2, 10), 2, 3, 1), (std::vector<double>{11, 12, 13, 14, 15, 16}));
    // An odd byte offset splits the values: bytes 1, 2 give 0x0100.
    EXPECT_EQ(readValues(file, scalar(0, 1), 1, 1, 1), (std::vector<double>{256}));
    // Sizes and offsets go to the nearest integer, halves up; the type truncates.
    EXPECT_EQ(readValues(file, scalar(0.5, 1.5), 2.5, 0.6, 1.9), (std::vector<double>{2, 3, 4}));
    // The row -0.5 rounds up to 0, so it is not refused as negative; -2.5 rounds to -2 bytes, and
    // a total below zero reads from byte 0.
    EXPECT_EQ(readValues(file, scalar(-0.5, -2.5), 1, 1, 1), (std::vector<double>{0}));
}

// Rounding 4.9 would select type 5, which decodes the same 8 bytes as a pair of floats.
TEST_F(ReadBinFunction, TypeCodeTruncates)
{
    const double value = 1234.5678;
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    EXPECT_EQ(readValues(bytes, scalar(0), 1, 1, 4.9), (std::vector<double>{value}));
}

TEST_F(ReadBinFunction, WhatTheFileDoesNotHoldReadsAsZero)
{
    // The file is 6 bytes long, and readValues expects Success even where nothing can be read. The
    // large start row is 2^62 - 512, or byte 2^63 - 1024 at 2 bytes a row. Adding 1021 makes one
    // value end at 2^63 - 1, the largest signed 64-bit offset; adding 1020 with three values makes
    // the block cross it.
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

// Cases with two faults fix the order of the checks: start row, then the result array, then
// opening the file, then the type. The 32768 x 32768 complex case asks for 2^30 elements, so 2^31
// real and imaginary values, and is refused before the missing file is noticed.
TEST_F(ReadBinFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, int16Bytes(counting(8)));
    const std::string missing = dir.file("absent.bin");
    const std::string directory = dir.path();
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
        // Opening a directory works; reading it fails, and that is no short file.
        {"directory", directory, scalar(0), 2, 2, 1, 0, ErrorReadingFile},
    };
    for (const auto& c : cases) {
        // Set for each case and cleared after it, so that a refusal cannot reach a later case;
        // EXPECT below lets a failing case go on to the reset.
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
    // With the same oversized block, an unknown type is reported first: the type is checked before
    // the byte count.
    HostArray typed;
    EXPECT_EQ(readBin(typed, path, scalar(0), 268435456, 1, 11), NoSuchDataType);
}

TEST_F(ReadBinFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    writeFileBytes(path, int16Bytes(counting(8)));
    // Each attempt gets a fresh HostArray. Four elements of type 5 need 32 bytes and the file has
    // 16, which is no error in itself.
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
    // Both numbers need more than 32 bits. An offset cut to 32 bits would land on byte 4096,
    // inside the hole, and read zeros instead of the values.
    constexpr int64_t length = (int64_t{5} << 30) + 3;
    constexpr int64_t offset = (int64_t{1} << 32) + 4096;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    // Multiples of 1.25 are exact in binary, and none of the 16 doubles, 128 bytes together, needs
    // a tolerance.
    std::vector<double> values;
    for (int k = 0; k < 16; ++k)
        values.push_back(k * 1.25 - 3);
    const bool made = ::ftruncate(descriptor, length) == 0 &&
                      ::pwrite(descriptor, values.data(), 128, offset) == 128;
    ::close(descriptor);
    // Asserted only after the close, because a failing ASSERT leaves the test at once and would
    // keep the descriptor open.
    ASSERT_TRUE(made);

    // Rows of two doubles: start row 2^28 is byte 2^32, plus 4096 bytes.
    HostArray result;
    ASSERT_EQ(readBin(result, path, scalar(268435456.0, 4096), 8, 2, 4), Success);
    EXPECT_EQ(rowMajor(result), values);

    // A double holds integers exactly up to 2^53, so the length, with its odd 3 bytes, must match
    // exactly.
    double size = 0;
    ASSERT_EQ(fileLen(path, size), Success);
    EXPECT_EQ(size, static_cast<double>(length));
}
