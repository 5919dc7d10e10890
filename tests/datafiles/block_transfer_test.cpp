// ReadBin, WriteBin, ReadWavDat and WriteWav move their samples through a
// bounded block. Whatever the block boundaries cut (rows, frames), every
// result must equal the whole block converted at once, one value at a time
// from its definition.
#include <bit>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "datafiles/block_transfer.h"
#include "datafiles/sample_type.h"
#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

uint64_t splitMix(uint64_t k)
{
    uint64_t z = k + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

Bytes patternBytes(int64_t n, uint64_t seed)
{
    Bytes b(static_cast<std::size_t>(n));
    for (int64_t k = 0; k < n; ++k)
        b[static_cast<std::size_t>(k)] = static_cast<unsigned char>(splitMix(seed + static_cast<uint64_t>(k) / 8) >>
                                                                    (8 * (k % 8)));
    return b;
}

// Worksheet values that exercise every conversion: any bit pattern (NaN,
// infinities), integers that wrap, values that fit 16 bits, small fractions.
double worksheetValue(int32_t r, int32_t c, uint64_t part)
{
    const uint64_t h = splitMix((static_cast<uint64_t>(r) << 20 | static_cast<uint64_t>(c)) * 2 + part);
    switch (h % 4) {
    case 0: return std::bit_cast<double>(h);
    case 1: return static_cast<double>(static_cast<int64_t>(h >> 20) - (int64_t{1} << 43)) + 0.25;
    case 2: return static_cast<double>(static_cast<int64_t>(h >> 8) % 70000 - 35000) + 0.5;
    default: return std::ldexp(static_cast<double>(h >> 11), -60);
    }
}

HostArray worksheetMatrix(int32_t rows, int32_t cols, bool complex)
{
    auto real = [](int32_t r, int32_t c) { return worksheetValue(r, c, 0); };
    auto imag = [](int32_t r, int32_t c) { return worksheetValue(r, c, 1); };
    return complex ? HostArray::generated(rows, cols, real, imag) : HostArray::generated(rows, cols, real);
}

// Element k of a block stored row by row, decoded by itself; second: the
// imaginary half of a complex element.
template <SampleType Type>
double storedValue(const Bytes& block, int64_t k, bool second)
{
    return decodeValueAs<Type>(block.data() + k * sampleWidth(Type) + (second ? valueWidth(Type) : 0));
}

// The whole block as the worksheet matrix x, encoded one value at a time.
template <SampleType Type>
Bytes storedBlock(const HostArray& x)
{
    const ComplexArray& a = *x.get();
    Bytes block(static_cast<std::size_t>(int64_t{a.rows} * a.cols * sampleWidth(Type)));
    for (int32_t r = 0; r < a.rows; ++r)
        for (int32_t c = 0; c < a.cols; ++c) {
            unsigned char* p = block.data() + (int64_t{r} * a.cols + c) * sampleWidth(Type);
            encodeValueAs<Type>(a.realColumns[c][r], p);
            if constexpr (isComplexSampleType(Type))
                encodeValueAs<Type>(a.imagColumns != nullptr ? a.imagColumns[c][r] : 0.0, p + valueWidth(Type));
        }
    return block;
}

// Every element of result, bit for bit, against expected(k, second) for
// element k = r * cols + c.
template <class Expected>
void expectElements(const HostArray& result, Expected expected)
{
    int64_t wrong = 0;
    std::string first;
    for (int32_t c = 0; c < result.cols(); ++c)
        for (int32_t r = 0; r < result.rows(); ++r)
            for (bool second : {false, true}) {
                if (second && !result.isComplex())
                    continue;
                const double* column = (second ? result.get()->imagColumns : result.get()->realColumns)[c];
                const double want = expected(int64_t{r} * result.cols() + c, second);
                if (std::bit_cast<uint64_t>(column[r]) != std::bit_cast<uint64_t>(want) && wrong++ == 0)
                    first = "row " + std::to_string(r) + " column " + std::to_string(c) + (second ? " imag" : "");
            }
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

struct Dims {
    int64_t rows;
    int64_t cols;
};

// Matrix shapes, for blocks of perBlock elements, whose blocks end one
// element short of a block, exactly on one, one element into the next,
// inside rows of 3 and 2 columns, and inside rows wider than a block.
struct Shape {
    const char* what;
    Dims (*dims)(int64_t perBlock);
};

constexpr Shape shapes[] = {
    {"one block less one element", [](int64_t e) { return Dims{e - 1, 1}; }},
    {"exactly one block", [](int64_t e) { return Dims{e, 1}; }},
    {"one block and one element", [](int64_t e) { return Dims{e + 1, 1}; }},
    {"two and a half blocks of rows of 3", [](int64_t e) { return Dims{(5 * e / 2 + 2) / 3, 3}; }},
    {"one and a quarter blocks of rows of 2", [](int64_t e) { return Dims{(5 * e / 4 + 2) / 2, 2}; }},
    {"two rows, each wider than a block", [](int64_t e) { return Dims{2, 5 * e / 4 + 1}; }},
};

// Calls f(type, rows, cols) for every type and shape, the type as an
// integral_constant so that the conversions are compiled for each.
template <class F>
void forEveryTypeAndShape(F f)
{
    for (int32_t code = Char; code <= Uchar; ++code)
        dispatchSampleType(static_cast<SampleType>(code), [&](auto t) {
            for (const Shape& s : shapes) {
                SCOPED_TRACE(std::to_string(code) + ": " + s.what);
                const Dims d = s.dims(transferBlockBytes / sampleWidth(decltype(t)::value));
                f(t, static_cast<int32_t>(d.rows), static_cast<int32_t>(d.cols));
            }
        });
}

class BlockTransfer : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("samples.bin");
};

// Lets this process write no file beyond a length: a write crossing it moves
// what fits and the next fails (EFBIG), instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool set() const { return set_; }

private:
    void (*previousHandler_)(int);
    rlimit previous_{};
    bool set_ = false;
};

} // namespace

TEST_F(BlockTransfer, ReadBinOfEveryTypeAcrossBlockBoundaries)
{
    forEveryTypeAndShape([&](auto t, int32_t rows, int32_t cols) {
        constexpr SampleType type = decltype(t)::value;
        const Bytes file = patternBytes(int64_t{rows} * cols * sampleWidth(type), type);
        writeFileBytes(path, file);
        HostArray result;
        ASSERT_EQ(readBin(result, path, scalar(0), rows, cols, type), Success);
        expectElements(result, [&](int64_t k, bool second) { return storedValue<type>(file, k, second); });
    });
}

TEST_F(BlockTransfer, WriteBinOfEveryTypeAcrossBlockBoundaries)
{
    forEveryTypeAndShape([&](auto t, int32_t rows, int32_t cols) {
        constexpr SampleType type = decltype(t)::value;
        const HostArray x = worksheetMatrix(rows, cols, isComplexSampleType(type));
        ASSERT_EQ(writeBin(path, 0, x, type), Success);
        EXPECT_TRUE(readFileBytes(path) == storedBlock<type>(x));
    });
}

TEST_F(BlockTransfer, WaveFramesAcrossBlockBoundaries)
{
    // Three channels: block boundaries fall inside frames, and the samples
    // end with an incomplete frame, read but not delivered.
    for (int32_t width : {1, 2}) {
        SCOPED_TRACE(width);
        const int64_t samples = 5 * transferBlockBytes / width / 2 + 2;
        const Bytes data = patternBytes(samples * width, 7);
        writeFileBytes(path, waveFile({formatChunk(1, 3, 8000, 8 * width), {"data", data}}));
        HostArray hdr, result;
        ASSERT_EQ(readWavHdr(hdr, path), Success);
        ASSERT_EQ(readWavDat(result, path, hdr), Success);
        ASSERT_EQ(result.rows(), samples / 3);
        expectElements(result, [&](int64_t k, bool) {
            return width == 1 ? storedValue<Uchar>(data, k, false) : storedValue<Int16>(data, k, false);
        });

        const HostArray x = worksheetMatrix(static_cast<int32_t>(samples / 3), 3, false);
        ASSERT_EQ(writeWav(path, x.get(), 8000, width), Success);
        const Bytes file = readFileBytes(path);
        const Bytes expected = width == 1 ? storedBlock<Uchar>(x) : storedBlock<Int16>(x);
        EXPECT_TRUE(Bytes(file.begin() + 44, file.end()) == expected);
    }
}

TEST_F(BlockTransfer, ShortFilesEndingInTheSecondBlockReadAsZeros)
{
    // The last element the file holds is cut: its bytes, then zeros.
    const struct {
        int32_t code;
        int32_t cols;
        int64_t fileBytes;
    } cases[] = {
        {Float64, 1, transferBlockBytes + 5 * 8 + 3},
        {Int16, 3, transferBlockBytes + 7},
        {Complex64, 2, transferBlockBytes + 16 * 3 + 9},
    };
    for (const auto& c : cases)
        dispatchSampleType(static_cast<SampleType>(c.code), [&](auto t) {
            constexpr SampleType type = decltype(t)::value;
            SCOPED_TRACE(c.code);
            const int64_t rows = 3 * transferBlockBytes / sampleWidth(type) / c.cols;
            Bytes file = patternBytes(c.fileBytes, 3);
            writeFileBytes(path, file);
            file.resize(static_cast<std::size_t>(rows * c.cols * sampleWidth(type)), 0);
            HostArray result;
            ASSERT_EQ(readBin(result, path, scalar(0), static_cast<double>(rows), c.cols, c.code), Success);
            expectElements(result, [&](int64_t k, bool second) { return storedValue<type>(file, k, second); });
        });
}

TEST_F(BlockTransfer, AWriteFailingInALaterBlockLeavesTheFileAsItWasOpened)
{
    // Blocks already written are taken back: an appended file is as it was,
    // an overwritten one empty.
    const HostArray stereo = worksheetMatrix(static_cast<int32_t>(3 * transferBlockBytes / 4), 2, false);
    const HostArray rowsOf3 = worksheetMatrix(static_cast<int32_t>(3 * transferBlockBytes / 6), 3, false);
    const struct {
        const char* what;
        std::function<uint32_t()> write;
        Bytes left;
    } cases[] = {
        {"WriteBin of int16 rows", [&] { return writeBin(path, 0, rowsOf3, Int16); }, {}},
        {"WriteBin of one float64 column", [&] { return writeBin(path, 0, HostArray::column(rowsOf3.real(1)), 4); },
         {}},
        {"WriteBin appending", [&] { return writeBin(path, 1, stereo, Complex32); }, {1, 2, 3}},
        {"WriteWav", [&] { return writeWav(path, stereo.get(), 8000, 2); }, {}},
    };
    constexpr int64_t limit = transferBlockBytes * 3 / 2 + 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFileBytes(path, {1, 2, 3});
        ASSERT_EQ(c.write(), Success);
        const Bytes whole = readFileBytes(path);
        ASSERT_GT(static_cast<int64_t>(whole.size()), limit);
        writeFileBytes(path, {1, 2, 3});
        {
            FileSizeLimit fileSize(limit);
            ASSERT_TRUE(fileSize.set());
            EXPECT_EQ(c.write(), ErrorReadingFile);
        }
        EXPECT_TRUE(readFileBytes(path) == c.left);
    }
}
