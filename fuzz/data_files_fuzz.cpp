// libFuzzer entry: the binary and WAVE file functions through their
// registered entries, on files of random bytes and random parameters, each
// result held against the file's bytes decoded here afresh:
// - ReadBin: every element is the file's element at start byte + start row
//   x columns x width, bytes past the end reading as 0; the codes in their
//   order; the file untouched.
// - FileLen: the file's size.
// - ReadWavHdr and ReadWavDat (with the header vector read or made up): the
//   format fields and the "data" chunk the walk finds; samples as the file
//   holds them; code 4, with no result taken, when it holds fewer than
//   announced.
// - WriteBin and WriteWav: the exact bytes of the documented layouts,
//   overwriting or appending; an existing file untouched on a refusal.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "host/error_code.h"
#include "host/testing_hooks.h"
#include "standin_host/standin_host.h"

namespace {

// Larger blocks are left to the other targets: here every element is checked.
constexpr int64_t elementLimit = 1 << 14;

// Name of the one file that is written before each operation; the expected error codes for a bad
// name hinge on comparing with this constant.
const char* const file = "data.bin";

// Builds a little-endian number from the highest byte down, so bytes 34 12 (hex) with width 2 give
// 0x1234. The unsigned char cast keeps a byte above 0x7F from sign-extending over the others.
// Nothing checks the range: the caller must make sure that at + width stays within the string.
uint64_t little(const std::string& bytes, int64_t at, int width)
{
    uint64_t v = 0;
    for (int k = width - 1; k >= 0; --k)
        v = v << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at + k)]);
    return v;
}

// Element widths and one stored value of each type, from its bytes.
constexpr int valueWidths[] = {1, 2, 4, 4, 8, 4, 8, 2, 4, 1};
// Types 5 and 6 hold two consecutive values, real then imaginary, so type 6 takes 2 x 8 = 16
// bytes. Both helpers need a type already checked to be 0 to 9, as the width table is indexed
// directly.
bool isComplexType(int type) { return type == 5 || type == 6; }
int elementWidth(int type) { return (isComplexType(type) ? 2 : 1) * valueWidths[type]; }

// Expects v to come from little() with the width of the type. The cast to the exact stored type
// decides the sign: 0xFF is -1 as type 0 but 255 as type 9. For complex types it decodes one half,
// so callers call it twice.
double decodeValue(int type, uint64_t v)
{
    switch (type) {
    case 0: return static_cast<int8_t>(v);
    case 1: return static_cast<int16_t>(v);
    case 2: return static_cast<int32_t>(v);
    case 7: return static_cast<uint16_t>(v);
    case 8: return static_cast<uint32_t>(v);
    case 9: return static_cast<uint8_t>(v);
    case 3:
    case 5: {
        float f;
        const auto bits = static_cast<uint32_t>(v);
        // Copies the bit pattern; a plain conversion would turn the integer's value into a float
        // instead.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // Reached by types 4 and 6, whose 8 bytes are a double's bit pattern.
    default: {
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
    }
}

// The integer a worksheet value stores: truncated, 0 without a 64-bit form.
int64_t storedInteger(double x) { return std::fabs(x) < 9223372036854775808.0 ? static_cast<int64_t>(x) : 0; }

// Counterpart of decodeValue: appends one value, lowest byte first, and is called twice for a
// complex element.
void appendValue(std::string& out, int type, double x)
{
    uint64_t v;
    // The range test comes before the cast because converting a double beyond float's range is
    // undefined in C++. A NaN fails the comparison and goes through the cast.
    if (type == 3 || type == 5) {
        // Nearest, ties to even; from halfway past the largest single on, infinite.
        const float f = std::fabs(x) >= 0x1.ffffffp127 ? (x > 0 ? INFINITY : -INFINITY) : static_cast<float>(x);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        v = bits;
    } else if (type == 4 || type == 6) {
        std::memcpy(&v, &x, 8);
    } else {
        // Only the low bytes are appended below, so out-of-range integers wrap: 300 (0x12C) stored
        // as type 9 becomes 44 (0x2C), and -1 becomes all FF bytes.
        v = static_cast<uint64_t>(storedInteger(x));
    }
    for (int k = 0; k < valueWidths[type]; ++k)
        out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
}

// Unlike ==, this accepts a NaN that matches bit for bit and tells 0.0 from -0.0, both of which
// random file bytes can produce.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Arrays are indexed column first, then row. Real and imaginary parts are drawn alternately, so
// changing the order changes what an existing fuzz input means.
void fillMatrix(FuzzedDataProvider& in, ComplexArray& x, int32_t rows, int32_t cols, bool complex)
{
    FUZZ_EXPECT(standinCreateArray(&x, rows, cols, complex ? 1 : 0) != 0);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            x.realColumns[c][r] = fuzzNumber(in);
            if (complex)
                x.imagColumns[c][r] = fuzzNumber(in);
        }
}

// Called straight after an entry returns, on refusals as well as on success. Result arrays are
// still alive at that point, so the allocation count must not include them.
void expectNothingLeft()
{
    FUZZ_EXPECT(sigplugLiveAllocations() == 0);
    FUZZ_EXPECT(sigplugOpenFiles() == 0);
}

// A size parameter: mostly small, with halves to round, now and then anything.
double sizeNumber(FuzzedDataProvider& in)
{
    // One draw in six takes any number; the rest lie between -2 and 24.5, so that most sizes pass
    // the limit on elements.
    if (in.ConsumeIntegralInRange<int>(0, 5) == 0)
        return fuzzNumber(in);
    return in.ConsumeIntegralInRange<int>(-2, 24) + (in.ConsumeBool() ? 0.5 : 0.0);
}

// Predicts the return code from the parameters alone, calls the entry, and on success rebuilds
// each element from the file's bytes.
void readBin(FuzzedDataProvider& in, const std::string& bytes)
{
    // The real part is the start row and the imaginary part an extra offset in bytes, which may be
    // negative.
    const ComplexScalar start = {in.ConsumeBool() ? sizeNumber(in) : fuzzNumber(in),
                                 in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-40, 40) : fuzzNumber(in)};
    const ComplexScalar rows = {sizeNumber(in), 0}, cols = {sizeNumber(in), 0};
    // The added 0.9 shows that the type is truncated, not rounded: 9.9 is still type 9, 10.9 is
    // refused as 10, and -0.1 counts as type 0.
    const ComplexScalar type = {in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 10) + 0.9 : fuzzNumber(in), 0};
    const HostString fn = {in.ConsumeIntegralInRange<int>(0, 7) == 0 ? "missing.bin" : file};

    const int64_t startRow = nearest(start.real, INT64_MIN, INT64_MAX);
    const int64_t startByte = nearest(start.imag, INT32_MIN, INT32_MAX);
    const int64_t r = nearest(rows.real, INT32_MIN, INT32_MAX), c = nearest(cols.real, INT32_MIN, INT32_MAX);
    const int64_t t = truncatedInt32(type.real);
    uint32_t expected = Success;
    // The order of these tests is the order of precedence when several parameters are bad: size
    // first, then opening the file, then the type. A missing file with type 12 must give
    // ErrorOpeningFile. Rows and columns are also tested singly because two negatives have a
    // positive product, as -2 x -3 = 6.
    if (startRow < 0 || r * c < 1 || c < 1 || r < 1)
        expected = ErrorReadingFile;
    else if (r * c > elementLimit)
        return;
    else if (fn.text != file)
        expected = ErrorOpeningFile;
    else if (t < 0 || t > 9)
        expected = NoSuchDataType;

    HostArray result;
    const void* records[] = {&fn, &start, &rows, &cols, &type};
    const uint32_t code = callEntry(registeredFunction("ReadBin"), &result.a, records);
    FUZZ_EXPECT_EQ(code, expected);
    expectNothingLeft();
    if (code != Success)
        return;

    // Within 0 to 9 from here on, since success was only expected for such a type; the width
    // lookups depend on it.
    const int type_ = static_cast<int>(t);
    const int width = elementWidth(type_);
    FUZZ_EXPECT(result.a.rows == r && result.a.cols == c);
    FUZZ_EXPECT((result.a.imagColumns != nullptr) == isComplexType(type_));
    // The block's first byte; a negative one is refused as a position, so
    // the read starts at byte 0; one past any 64-bit offset reads nothing.
    const __int128 first = static_cast<__int128>(startRow) * c * width + startByte;
    // With start row 1, 2 columns, width 4 and start byte -3 the offset is 8 - 3 = 5; with start
    // row 0 it would be -3 and becomes 0. The 128-bit product is needed because a 64-bit start row
    // times the row size can overflow.
    const int64_t offset = first < 0 ? 0 : first > INT64_MAX ? INT64_MAX : static_cast<int64_t>(first);
    const auto length = static_cast<int64_t>(bytes.size());
    // Starts as zeros, so whatever the copy below doesn't reach already has the value expected
    // past the end of the file.
    std::string block(static_cast<std::size_t>(r * c * width), '\0');
    // The bound is written as a subtraction because offset + k could overflow when offset is
    // INT64_MAX. With 10 bytes and offset 8, k = 0 and 1 are copied and k = 2 stops the loop; an
    // empty file copies nothing.
    for (int64_t k = 0; k < static_cast<int64_t>(block.size()) && offset <= length - 1 - k; ++k)
        block[static_cast<std::size_t>(k)] = bytes[static_cast<std::size_t>(offset + k)];
    for (int64_t row = 0; row < r; ++row)
        for (int64_t col = 0; col < c; ++col) {
            // The file holds the matrix row by row, while the result is indexed by column first.
            const int64_t at = (row * c + col) * width;
            FUZZ_EXPECT(sameBits(result.a.realColumns[col][row], decodeValue(type_, little(block, at, valueWidths[type_]))));
            if (isComplexType(type_))
                FUZZ_EXPECT(sameBits(result.a.imagColumns[col][row],
                                     decodeValue(type_, little(block, at + width / 2, valueWidths[type_]))));
        }
}

// The 16-bit fields are signed, so a stored channel count of 0xFFFF reads as -1. The data size is
// the one the chunk announces, not checked against the file's length; the offset points just past
// the chunk's 8-byte header.
struct WaveFields {
    int16_t tag, channels, bits;
    uint32_t rate, dataBytes;
    int64_t dataOffset;
};

// The chunk walk: "RIFF" and "WAVE", chunks stepped over (with the pad byte
// of an odd size) up to "fmt ", its fields, then on to "data". False when
// the file ends first.
bool walkWave(const std::string& bytes, WaveFields& f)
{
    const auto length = static_cast<int64_t>(bytes.size());
    // The length test must come first: compare() throws when its start position lies past the end
    // of the string.
    if (length < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    // Returns the position of the chunk's header, or -1 when fewer than 8 bytes are left for one.
    // On a match, next is set to the chunk after it; otherwise it is left alone.
    auto chunkAt = [&](int64_t at, const char* id, int64_t& next) {
        while (true) {
            if (at > length - 8)
                return int64_t{-1};
            // Kept in 64 bits so that adding a size near 4 GiB can't wrap. Each step moves on by
            // at least 8 bytes, so the walk ends even when sizes are 0.
            const int64_t size = static_cast<int64_t>(little(bytes, at + 4, 4));
            if (bytes.compare(static_cast<std::size_t>(at), 4, id) == 0) {
                // The pad byte makes a chunk of size 5 take 8 + 5 + 1 = 14 bytes.
                next = at + 8 + size + (size & 1);
                return at;
            }
            at += 8 + size + (size & 1);
        }
    };
    int64_t next = 0;
    const int64_t format = chunkAt(12, "fmt ", next);
    // The 16 bytes of fields must be present in the file, whatever size the chunk itself
    // announces.
    if (format < 0 || format + 8 + 16 > length)
        return false;
    f.tag = static_cast<int16_t>(little(bytes, format + 8, 2));
    f.channels = static_cast<int16_t>(little(bytes, format + 10, 2));
    f.rate = static_cast<uint32_t>(little(bytes, format + 12, 4));
    f.bits = static_cast<int16_t>(little(bytes, format + 22, 2));
    // The search goes on after the format chunk, so a "data" chunk placed before "fmt " is not
    // found.
    const int64_t data = chunkAt(next, "data", next);
    if (data < 0)
        return false;
    f.dataBytes = static_cast<uint32_t>(little(bytes, data + 4, 4));
    f.dataOffset = data + 8;
    return true;
}

// A WAVE file whose chunks and fields come from the input: ids from a few
// known ones, sizes small or wild.
std::string waveBytes(FuzzedDataProvider& in)
{
    // "fmt\0" differs from "fmt " in its last byte only; the explicit length 4 in the append below
    // keeps that zero byte.
    static const char* const ids[] = {"fmt ", "data", "LIST", "JUNK", "fmt\0", "RIFF"};
    std::string bytes = in.ConsumeBool() ? "RIFF" : in.ConsumeBytesAsString(4);
    bytes += in.ConsumeBytesAsString(4);
    // The provider returns fewer bytes once the input runs out; padding keeps the next id at
    // offset 8, where the walk looks for it.
    bytes.resize(8, '\0');
    bytes += in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.ConsumeBytesAsString(4) : "WAVE";
    for (int chunks = in.ConsumeIntegralInRange<int>(0, 4); chunks > 0; --chunks) {
        bytes.append(ids[in.ConsumeIntegralInRange<int>(0, 5)], 4);
        const uint32_t size = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 40) : in.ConsumeIntegral<uint32_t>();
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<char>(size >> (8 * k)));
        // The body's length is drawn independently of the announced size, so the walk may land
        // inside another chunk or past the end of the file.
        bytes += in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 48));
    }
    return bytes + in.ConsumeRandomLengthString(400);
}

// Checks the header entry against walkWave, then hands ReadWavDat a header vector that may have
// been altered and predicts its code and samples from that vector.
void readWave(FuzzedDataProvider& in, const std::string& bytes)
{
    const HostString fn = {file};
    HostArray header;
    const void* hdrRecords[] = {&fn};
    const uint32_t code = callEntry(registeredFunction("ReadWavHdr"), &header.a, hdrRecords);
    expectNothingLeft();
    WaveFields f{};
    const bool wave = walkWave(bytes, f);
    FUZZ_EXPECT(code == (wave ? Success : NotAWaveFile));
    if (wave) {
        // The order of the header vector: tag, channels, rate, bits, data bytes, data offset. The
        // indices into h below rely on it.
        const double expected[] = {static_cast<double>(f.tag), static_cast<double>(f.channels),
                                   static_cast<double>(f.rate), static_cast<double>(f.bits),
                                   static_cast<double>(f.dataBytes), static_cast<double>(f.dataOffset)};
        FUZZ_EXPECT(header.a.rows == 6 && header.a.cols == 1 && header.a.imagColumns == nullptr);
        for (int k = 0; k < 6; ++k)
            FUZZ_EXPECT(header.a.realColumns[0][k] == expected[k]);
    }

    // The vector read, or one made up, with entries changed by the input.
    HostArray hdr;
    FUZZ_EXPECT(standinCreateArray(&hdr.a, 6, 1, 0) != 0);
    double* h = hdr.a.realColumns[0];
    for (int k = 0; k < 6; ++k)
        h[k] = wave ? header.a.realColumns[0][k] : std::array<double, 6>{1, 1, 8000, 16, 8, 44}[k];
    // Small nudges reach the neighbours of valid values, such as one byte too many; the same entry
    // can be changed more than once.
    for (int changes = in.ConsumeIntegralInRange<int>(0, 3); changes > 0; --changes) {
        const int k = in.ConsumeIntegralInRange<int>(0, 5);
        h[k] = in.ConsumeBool() ? fuzzNumber(in) : h[k] + in.ConsumeIntegralInRange<int>(-3, 3);
    }
    // Fields are cut to their low 16 bits, so 65537 counts as tag 1. The data size is likewise cut
    // to 32 unsigned bits, which turns -1 into 4294967295.
    const int16_t tag = static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(h[0])));
    const int16_t channels = static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(h[1])));
    const int16_t bits = static_cast<int16_t>(static_cast<uint16_t>(truncatedInt64(h[3])));
    const int64_t dataBytes = static_cast<uint32_t>(truncatedInt64(h[4]));
    const int64_t offset = truncatedInt64(h[5]);
    uint32_t expected = Success;
    int64_t width = 0, samples = 0;
    // Again an order of precedence: the tag is judged before the bit depth, and both before the
    // sample counts.
    if (tag != 1) {
        expected = NotPcmData;
    } else if (bits != 8 && bits != 16) {
        expected = ErrorReadingFile;
    } else {
        width = bits / 8;
        samples = dataBytes / width;
        // Testing channels before the division rules out dividing by zero. With 4 samples, 3
        // channels make one row, while 5 channels make none and are refused.
        if (samples < 1 || channels < 1 || samples / channels < 1)
            expected = ErrorReadingFile;
        else if (samples > elementLimit)
            return;
    }
    // Whole samples the file holds from the offset on.
    const auto length = static_cast<int64_t>(bytes.size());
    // An offset outside the file holds nothing. For 51 bytes, offset 44 and width 2 this gives 3
    // samples, short of the 4 that 8 announced bytes call for. Width is still 0 when the header
    // was refused above, hence the max.
    const int64_t held = offset < 0 || offset > length ? 0 : (length - offset) / std::max<int64_t>(width, 1);
    // Requires all announced samples, even those of an incomplete last row that would not be
    // returned, and leaves the code of an earlier refusal in place.
    const bool beyondTheFile = expected == Success && held < samples;
    if (beyondTheFile)
        expected = ErrorReadingFile;

    HostArray data;
    const void* datRecords[] = {&fn, &hdr.a};
    const uint32_t datCode = callEntry(registeredFunction("ReadWavDat"), &data.a, datRecords);
    expectNothingLeft();
    FUZZ_EXPECT_EQ(datCode, expected);
    FUZZ_EXPECT(!beyondTheFile || data.a.realColumns == nullptr);
    if (datCode != Success || data.a.realColumns == nullptr)
        return;
    FUZZ_EXPECT(data.a.rows == samples / channels && data.a.cols == channels && data.a.imagColumns == nullptr);
    // Samples are interleaved by channel: with 2 channels, sample 5 is row 2, column 1. Samples
    // beyond the last whole row are not compared.
    for (int64_t s = 0; s < static_cast<int64_t>(data.a.rows) * channels; ++s) {
        const double value = data.a.realColumns[s % channels][s / channels];
        const uint64_t v = little(bytes, offset + s * width, static_cast<int>(width));
        // 8-bit samples are unsigned, 0 to 255; 16-bit ones are signed, so bytes FF FF read as -1.
        FUZZ_EXPECT(value == (width == 1 ? static_cast<double>(v) : static_cast<double>(static_cast<int16_t>(v))));
    }
}

// Builds the whole expected file in memory and compares it with the real one; on a refusal the
// earlier content must still be there.
void writeBin(FuzzedDataProvider& in, const std::string& bytes)
{
    const int32_t rows = in.ConsumeIntegralInRange<int32_t>(1, 12), cols = in.ConsumeIntegralInRange<int32_t>(1, 4);
    HostArray x;
    fillMatrix(in, x.a, rows, cols, in.ConsumeBool());
    const ComplexScalar mode = {in.ConsumeBool() ? 0.0 : fuzzNumber(in), 0};
    const ComplexScalar type = {in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 10) + 0.5 : fuzzNumber(in), 0};
    const HostString fn = {in.ConsumeIntegralInRange<int>(0, 7) == 0 ? "nodir/data.bin" : file};
    const int64_t t = truncatedInt32(type.real);
    // The mode is truncated before the test, so 0.9 still overwrites.
    const bool append = truncatedInt32(mode.real) != 0;

    // The marker values must survive the call: WriteBin reports through its return code and leaves
    // the result alone.
    ComplexScalar result = {-7.0, -7.0};
    const void* records[] = {&fn, &mode, &x.a, &type};
    const uint32_t code = callEntry(registeredFunction("WriteBin"), &result, records);
    expectNothingLeft();
    FUZZ_EXPECT(result.real == -7.0 && result.imag == -7.0);
    // Here the type is judged before the file is opened, the reverse of ReadBin, so a bad type
    // wins over a bad path.
    if (t < 0 || t > 9) {
        FUZZ_EXPECT(code == NoSuchDataType && fileText(file) == bytes);
        return;
    }
    if (fn.text != file) {
        FUZZ_EXPECT(code == ErrorOpeningFile && fileText(file) == bytes);
        return;
    }
    FUZZ_EXPECT(code == Success);
    std::string expected = append ? bytes : "";
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            appendValue(expected, static_cast<int>(t), x.a.realColumns[c][r]);
            // Whether the matrix is complex is drawn apart from the type: a real matrix stored as
            // a complex type gets zero imaginary parts, and a complex one stored as a real type
            // loses its own.
            if (isComplexType(static_cast<int>(t)))
                appendValue(expected, static_cast<int>(t), x.a.imagColumns != nullptr ? x.a.imagColumns[c][r] : 0.0);
        }
    FUZZ_EXPECT(fileText(file) == expected);
}

void writeWav(FuzzedDataProvider& in, const std::string& bytes)
{
    const int32_t rows = in.ConsumeIntegralInRange<int32_t>(1, 16), cols = in.ConsumeIntegralInRange<int32_t>(1, 3);
    HostArray x;
    fillMatrix(in, x.a, rows, cols, false);
    const ComplexScalar rate = {fuzzNumber(in), 0};
    // The type is the number of bytes per sample; the halves make 0.5 and 3.5 refusals (0 and 3),
    // and 1.5 and 2.5 valid widths.
    const ComplexScalar type = {in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 3) + 0.5 : fuzzNumber(in), 0};
    const HostString fn = {file};
    const int64_t width = truncatedInt32(type.real);

    ComplexScalar result = {-7.0, -7.0};
    const void* records[] = {&fn, &x.a, &rate, &type};
    const uint32_t code = callEntry(registeredFunction("WriteWav"), &result, records);
    expectNothingLeft();
    FUZZ_EXPECT(result.real == -7.0 && result.imag == -7.0);
    if (width != 1 && width != 2) {
        FUZZ_EXPECT(code == NoSuchDataType && fileText(file) == bytes);
        return;
    }
    FUZZ_EXPECT(code == Success);
    // Starts empty, unlike in writeBin: a successful WriteWav replaces whatever the file held.
    std::string expected;
    auto put = [&](uint64_t v, int n) {
        for (int k = 0; k < n; ++k)
            expected.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    };
    // An arbitrary rate is accepted, and its low 32 bits are what the header stores.
    const auto sampleRate = static_cast<uint32_t>(truncatedInt64(rate.real));
    const int64_t dataBytes = width * cols * rows;
    expected += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    put(static_cast<uint64_t>(dataBytes + 36), 4);
    expected += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(static_cast<uint64_t>(cols), 2);
    put(sampleRate, 4);
    // Bytes per second, multiplied in unsigned 32-bit arithmetic so that a huge rate wraps as the
    // 4-byte field does.
    put(static_cast<uint32_t>(width * cols) * sampleRate, 4);
    put(static_cast<uint64_t>(width * cols), 2);
    put(static_cast<uint64_t>(8 * width), 2);
    expected += "data";
    put(static_cast<uint64_t>(dataBytes), 4);
    // One row is one frame, its columns the channels. Values are truncated and cut to the sample
    // width without clamping, so 300 in one byte is stored as 44.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            put(static_cast<uint64_t>(storedInteger(x.a.realColumns[c][r])), static_cast<int>(width));
    FUZZ_EXPECT(fileText(file) == expected);
}

} // namespace

// libFuzzer calls this once before the first input; the entries must be registered before
// registeredFunction can look them up.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzDirectory();
    registerLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const InFuzzDirectory here;
    FuzzedDataProvider in(data, size);
    const int operation = in.ConsumeIntegralInRange<int>(0, 4);
    // Drawn after the operation, because only the WAVE readers need bytes shaped like chunks;
    // purely random ones would seldom get past the "RIFF" test.
    const std::string bytes = operation == 1 ? waveBytes(in) : in.ConsumeRandomLengthString(600);
    writeFile(file, bytes);
    switch (operation) {
    case 0:
        readBin(in, bytes);
        break;
    case 1:
        readWave(in, bytes);
        break;
    case 2:
        // The writers return at once: they change the file and have compared its content
        // themselves, so the check after the switch would not hold for them.
        writeBin(in, bytes);
        return 0;
    case 3:
        writeWav(in, bytes);
        return 0;
    default: {
        const HostString fn = {file};
        // FileLen must set the real part only; the -3 shows that the imaginary part is left as it
        // was.
        ComplexScalar result = {-1, -3};
        const void* records[] = {&fn};
        FUZZ_EXPECT(callEntry(registeredFunction("FileLen"), &result, records) == Success);
        FUZZ_EXPECT(result.real == static_cast<double>(bytes.size()) && result.imag == -3);
        expectNothingLeft();
        break;
    }
    }
    // The readers leave the file as it was.
    FUZZ_EXPECT(fileText(file) == bytes);
    return 0;
}
