/*
 * Writes matrices as WAVE files with writeWav and checks the result in three ways: against bytes
 * built by hand, through the plugin's own readWavHdr and readWavDat, and through Python's wave
 * module. Rows are frames and columns are channels; the type argument selects one or two bytes per
 * sample. Reading back depends on the order header first, data second, because readWavDat takes
 * the header vector. The refusal tests check that an existing file survives every failure listed
 * there.
 */
#include <cmath>
#include <filesystem>

#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_dir.h"

namespace {

class WriteWavFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("out.wav");

    // Replaces the fixture's single output file and returns all its bytes; some callers want only
    // the file and ignore the return value.
    Bytes written(const HostArray& data, double rate, double type)
    {
        EXPECT_EQ(writeWav(path, data.get(), rate, type), Success);
        return readFileBytes(path);
    }
};

// Both columns stay inside the 16-bit range (the first runs from -15000 to 15669.3, the second
// down to -2497.5), so nothing wraps and the fractions test truncation for both signs.
HostArray stereoRamp(int rows)
{
    std::vector<std::vector<double>> values;
    for (int r = 0; r < rows; ++r)
        values.push_back({r * 30.7 - 15000, -r * 2.5});
    return HostArray::matrix(values);
}

// The samples start after the 44 header bytes, so the file must be at least that long.
Bytes samplesOf(const Bytes& file) { return {file.begin() + 44, file.end()}; }

} // namespace

TEST_F(WriteWavFunction, StereoSixteenBitHeaderByteForByte)
{
    const auto data = stereoRamp(1000);
    const Bytes file = written(data, 44100, 2);
    // 44 header bytes plus 1000 frames of 2 channels with 2 bytes each.
    ASSERT_EQ(file.size(), 4044u);
    Bytes header = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8 leading bytes: 4044 - 8.
    put32(header, 4036);
    for (char c : std::string("WAVEfmt "))
        header.push_back(static_cast<unsigned char>(c));
    // The format chunk has 16 bytes: PCM tag 1, 2 channels, the rate, the byte rate 4 * 44100, the
    // block alignment 2 * 2 and 16 bits per sample.
    put32(header, 16);
    put16(header, 1);
    put16(header, 2);
    put32(header, 44100);
    put32(header, 4 * 44100);
    put16(header, 4);
    put16(header, 16);
    for (char c : std::string("data"))
        header.push_back(static_cast<unsigned char>(c));
    put32(header, 4000);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 44), header);

    // Read back: the header vector, then the truncated values.
    HostArray hdr;
    ASSERT_EQ(readWavHdr(hdr, path), Success);
    // The vector holds the format tag, channels, rate, bits, data bytes and the offset of the
    // data.
    EXPECT_EQ(hdr.real(), (std::vector<double>{1, 2, 44100, 16, 4000, 44}));
    HostArray back;
    ASSERT_EQ(readWavDat(back, path, hdr), Success);
    ASSERT_EQ(back.rows(), 1000);
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 1000; ++r)
            ASSERT_EQ(back.real(c)[r], std::trunc(data.real(c)[r])) << r << " " << c;

    // And Python's wave module reads the same.
    const auto expected = runOracle("datafiles/wave_oracle.py", {}, {"read", path});
    ASSERT_EQ(expected.size(), 2u);
    // Two channels, two bytes per sample, the rate and the number of frames.
    EXPECT_EQ(expected[0], (std::vector<double>{2, 2, 44100, 1000}));
    // The oracle lists samples in file order, frame by frame, hence the row-major view of the
    // matrix.
    EXPECT_EQ(expected[1], rowMajor(back));
}

TEST_F(WriteWavFunction, EightBitMonoAndTheRate)
{
    const Bytes file = written(HostArray::column({0, 1, 2}), 800.9, 1);
    // 44 header bytes and three samples of one byte.
    ASSERT_EQ(file.size(), 47u);
    Bytes rate;
    put32(rate, 800);
    put32(rate, 800); // byte rate: one byte per frame
    // Bytes 24 to 31 hold the rate and then the byte rate; 800.9 is truncated before either is
    // derived.
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 32), rate);
    EXPECT_EQ(file[32], 1); // block alignment
    EXPECT_EQ(file[34], 8); // bits
    const auto expected = runOracle("datafiles/wave_oracle.py", {}, {"read", path});
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0], (std::vector<double>{1, 1, 800, 3}));
    EXPECT_EQ(expected[1], (std::vector<double>{0, 1, 2}));
}

TEST_F(WriteWavFunction, SamplesTruncateAndWrapWithoutClipping)
{
    // Values are truncated towards zero and then keep only their low 8 or 16 bits: 300 gives 44,
    // -1 gives 255, and -32769 gives 0x7FFF, stored low byte first. NaN, infinity and 1e300 give
    // 0. The type is truncated too, so 2.7 means 16 bits.
    const struct {
        double type;
        std::vector<double> values;
        Bytes samples;
    } cases[] = {
        {1, {128, 256, -1, 255.9, 300, -0.9}, {128, 0, 255, 255, 44, 0}},
        {1, {1e300, NAN, -INFINITY}, {0, 0, 0}},
        {2, {65535, 32768, -32769, -1.9, 1.9}, {0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF, 1, 0}},
        {2.7, {256, -256}, {0x00, 0x01, 0x00, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(samplesOf(written(HostArray::column(c.values), 8000, c.type)), c.samples);
    }
    // 8-bit samples come back as 0 .. 255.
    HostArray hdr, back;
    written(HostArray::column({128, 256, -1}), 8000, 1);
    ASSERT_EQ(readWavHdr(hdr, path), Success);
    ASSERT_EQ(readWavDat(back, path, hdr), Success);
    EXPECT_EQ(back.real(), (std::vector<double>{128, 0, 255}));
}

TEST_F(WriteWavFunction, ChannelsFollowInColumnOrderWithinAFrame)
{
    // Two frames of three channels: the file follows the rows, although the matrix is addressed by
    // column.
    const auto data = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(samplesOf(written(data, 8000, 1)), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(WriteWavFunction, RefusalsLeaveAnExistingFileAsItWas)
{
    const auto data = HostArray::column({1, 2, 3});
    // Matrices the header cannot describe are refused before their values are
    // read, so these records need no storage behind their counts.
    double* none[2] = {nullptr, nullptr};
    // The channel field has 16 bits, so 65535 is its largest value.
    const ComplexArray tooManyChannels{1, 65536, none, nullptr};
    // The channel count fits here, but 32768 channels of 2 bytes give a block alignment of 65536,
    // which does not.
    const ComplexArray blockTooWide{1, 32768, none, nullptr};
    // The data alone, 4294967260 bytes, would fit 32 bits; with the 36 header bytes that the RIFF
    // size includes it reaches exactly 2^32.
    const ComplexArray tooManyBytes{2147483630, 2, none, nullptr};
    const std::string nowhere = dir.file("missing/out.wav");
    // The datatype is checked first, then the size, then the file is opened; 0.5 truncates to the
    // invalid type 0.
    const struct {
        const char* what;
        const std::string& file;
        const ComplexArray* data;
        double type;
        uint32_t expected;
    } cases[] = {
        {"datatype 3", path, data.get(), 3, NoSuchDataType},
        {"datatype 0.5", path, data.get(), 0.5, NoSuchDataType},
        {"datatype before the size", path, &tooManyChannels, 0, NoSuchDataType},
        {"65536 channels", path, &tooManyChannels, 1, WrongArraySize},
        {"block alignment 65536", path, &blockTooWide, 2, WrongArraySize},
        {"data beyond 32-bit sizes", path, &tooManyBytes, 1, WrongArraySize},
        {"size before opening", nowhere, &tooManyChannels, 1, WrongArraySize},
        {"missing directory", nowhere, data.get(), 2, ErrorOpeningFile},
        {"full device", "/dev/full", data.get(), 2, ErrorReadingFile},
    };
    for (const auto& c : cases) {
        writeFileText(path, "kept");
        EXPECT_EQ(writeWav(c.file, c.data, 8000, c.type), c.expected) << c.what;
        EXPECT_EQ(readFileText(path), "kept") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    writeFileText(path, "kept");
    // The count of 1 is the number of working allocations in one call and has to follow any change
    // to them.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(
                  [&] { return writeWav(path, data.get(), 8000, 2); }),
              1);
    // The runs above may have replaced the file, so its content is set again before the check that
    // a failed allocation leaves it alone.
    writeFileText(path, "kept");
    sigplugFailAllocationAt(1);
    EXPECT_EQ(writeWav(path, data.get(), 8000, 2), InsufficientMemory);
    EXPECT_EQ(readFileText(path), "kept");
}

TEST_F(WriteWavFunction, LargestDescribableChannelCount)
{
    std::vector<std::vector<double>> row(1, std::vector<double>(65535, 7));
    const Bytes file = written(HostArray::matrix(row), 8000, 1);
    EXPECT_EQ(file.size(), 44u + 65535);
    // The channel count sits in bytes 22 and 23, low byte first.
    EXPECT_EQ(file[22] | file[23] << 8, 65535);
}
