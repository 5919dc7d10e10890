/*
 * Checks the binary writer against exact bytes: a matrix is written under a numeric type code, and
 * the raw file is compared or read back through readBin. Values go out row by row, low byte first,
 * with real and imaginary parts side by side for the complex types. The mode argument decides
 * between emptying the file and appending, so tests that write twice depend on what the previous
 * call left. Failure tests also check that an existing file survives a refusal.
 */
#include <bit>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <vector>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the low byte first, so 0x0102 with width 2 gives 02 01. The width may be at most 8, as a
// larger shift is undefined for 64 bits.
Bytes bytesOf(uint64_t bits, int width)
{
    Bytes bytes;
    for (int k = 0; k < width; ++k)
        bytes.push_back(static_cast<unsigned char>(bits >> (8 * k)));
    return bytes;
}

// Comparing bit patterns instead of values tells -0.0 from 0.0 and lets a NaN match itself.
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

    // The mode defaults to 0, which empties the file, so the returned bytes come from this call
    // alone. With another mode they include the earlier content.
    Bytes written(const HostArray& x, double type, double a = 0)
    {
        EXPECT_EQ(writeBin(path, a, x, type), Success);
        return readFileBytes(path);
    }
};

} // namespace

TEST_F(WriteBinFunction, Int16MatrixRowByRow)
{
    // Arrays keep their values by column; the expected order 1, 2, 3, 4 shows that the writer goes
    // along the rows.
    const auto x = HostArray::matrix({{1, 2}, {3, 4}});
    EXPECT_EQ(written(x, 1), (Bytes{1, 0, 2, 0, 3, 0, 4, 0}));
}

TEST_F(WriteBinFunction, IntegersTruncateAndWrapWithoutClipping)
{
    const double inf = INFINITY;
    // Values are truncated, then cut to the low bytes: -129 leaves 0x7F and 4294967296 + 5 leaves
    // 5. The last two rows use 2^63 - 1024, the largest double that still fits a signed 64-bit
    // integer. Adding 255 rounds back to it, so its low byte is 0, and its low four bytes are 00
    // FC FF FF.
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
    const double above = 1.0 + std::ldexp(1.0, -24); // halfway between 1 and the next single
    // Singles near the maximum are 2^104 apart, so adding 2^102 is under half a step and rounds
    // back to FLT_MAX. The next value, with 2^103, is exactly halfway and becomes infinity.
    const double beyondMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 102);
    const double halfwayPastMax = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    // The third value lies halfway between 1 + 2^-23 and 1 + 2^-22 and goes to the second, whose
    // last bit is even. 1e-50 is too small for a single and becomes 0.
    const std::vector<double> values = {0.1, above, 1.0 + 3 * std::ldexp(1.0, -24), beyondMax, halfwayPastMax,
                                        -1e39, 1e-50, -0.0};
    const Bytes expected = concat({floatBytes(0.1f), floatBytes(1.0f), floatBytes(1.0f + std::ldexp(1.0f, -22)),
                                   floatBytes(FLT_MAX), floatBytes(INFINITY), floatBytes(-INFINITY),
                                   floatBytes(0.0f), floatBytes(-0.0f)});
    EXPECT_EQ(written(HostArray::column(values), 3), expected);
}

TEST_F(WriteBinFunction, DoublesAndComplexValuesKeepTheirParts)
{
    // The low bits 0x123 must survive, which shows that type 4 stores a double unchanged instead
    // of producing some other NaN.
    const double nanPayload = std::bit_cast<double>(uint64_t{0x7FF8000000000123});
    EXPECT_EQ(written(HostArray::column({nanPayload, -0.0}), 4), concat({doubleBytes(nanPayload), doubleBytes(-0.0)}));

    const auto x = HostArray::matrix({{0.1, 2}}, {{-0.1, 3}});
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
    // The writes build on one another: 0.7 truncates to 0 and replaces the three bytes, -1 and 1
    // append, and -0.9 truncates to 0 again. Their order must stay as it is.
    writeFileBytes(path, {9, 9, 9});
    EXPECT_EQ(written(one, 9, 0.7), (Bytes{1}));
    EXPECT_EQ(written(two, 9, -1), (Bytes{1, 2}));
    EXPECT_EQ(written(two, 9, 1), (Bytes{1, 2, 2}));
    EXPECT_EQ(written(one, 9, -0.9), (Bytes{1}));
    const std::string fresh = dir.file("fresh.bin");
    // Appending to a file that does not exist creates it.
    EXPECT_EQ(writeBin(fresh, 1, one, 9), Success);
    EXPECT_EQ(readFileBytes(fresh), (Bytes{1}));
}

// Every value that a type represents exactly comes back from ReadBin.
TEST_F(WriteBinFunction, RoundTripsEveryType)
{
    // Values are listed row by row and must fit their type exactly, which is why type 3 uses
    // single literals such as 0.1f; a plain 0.1 would come back changed.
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
        // An empty imag makes the matrix real; otherwise it needs as many rows as the real part.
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
        // This comparison treats -0.0 and 0.0 as equal; the sign of zero is covered by the byte
        // comparisons above.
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
    // The type is checked before the file is opened, as the row with a bad type and a missing
    // directory shows. A failed write is reported with the same code as a failed read.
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
        writeFileBytes(path, {5, 6, 7});
        EXPECT_EQ(writeBin(c.file, 0, x, c.type), c.expected) << c.what;
        // Refusals before opening leave an existing file as it was.
        EXPECT_EQ(readFileBytes(path), (Bytes{5, 6, 7})) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(WriteBinFunction, ShortWritesAreErrorsAtAnySize)
{
    // Small blocks stay buffered until the file is closed; large ones fail at once.
    for (int rows : {1, 100000}) {
        // The sizes run from a single byte (type 9) to 800000 bytes (type 4), in both the emptying
        // and the appending mode, so an error reported at closing must be noticed too.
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
    // Restores the content, since the sweep above may have written the file. The buffer has to be
    // obtained before the file is opened, or emptying it would lose the three bytes when memory
    // runs out.
    writeFileBytes(path, {5, 6, 7});
    sigplugFailAllocationAt(1);
    EXPECT_EQ(writeBin(path, 0, x, 2), InsufficientMemory);
    EXPECT_EQ(readFileBytes(path), (Bytes{5, 6, 7}));
}
