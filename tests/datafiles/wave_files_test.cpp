/*
 * Runs readWavDat, readWavHdr and writeWav on files made in a temporary directory and checks
 * codes, shapes and values. Reading takes two steps: readWavHdr gives a column of six numbers
 * (format tag, channels, rate, bits, data bytes, data offset), and readWavDat takes that column
 * with the file name, so a test can also hand it a forged one. Expected values come from
 * hand-built bytes, from Python's wave module through an oracle script, and from sox where it is
 * installed.
 */
#include <cmath>
#include <filesystem>
#include <random>

#include "datafiles/wave_header.h"
#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/python_oracle.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

class ReadWavDatFunction : public PluginTest {
protected:
    // Declared before path, because members are initialised in order of declaration and path calls
    // dir.file().
    TempDir dir;
    std::string path = dir.file("sound.wav");

    // The header vector of a file, as ReadWavHdr gives it.
    std::vector<double> headerOf(const std::string& file)
    {
        HostArray hdr;
        // EXPECT, because a gtest ASSERT returns without a value and cannot stand in a function
        // that returns a vector.
        EXPECT_EQ(readWavHdr(hdr, file), Success) << file;
        return hdr.real();
    }

    // Passes hdr on as given, with no check against the file, so tests can claim a false size or
    // offset or leave out an entry.
    uint32_t samples(const std::string& file, const std::vector<double>& hdr, HostArray& result)
    {
        return readWavDat(result, file, HostArray::column(hdr));
    }
};

// 16-bit stereo frames (1, -1), (2, -2), ... as file bytes.
Bytes stereoSamples(int frames)
{
    Bytes b;
    for (int k = 1; k <= frames; ++k) {
        put16(b, static_cast<uint32_t>(k));
        // put16 keeps the low 16 bits, so -1 becomes 0xFFFF, stored FF FF, and -2 becomes 0xFFFE,
        // stored FE FF.
        put16(b, static_cast<uint32_t>(-k));
    }
    return b;
}

// Anything but exit code 0 from a trial run counts as no sox, and the test that needs it is
// skipped.
bool haveSox() { return runProgram({"/usr/bin/sox", "--version"}).exitCode == 0; }

} // namespace

TEST_F(ReadWavDatFunction, FramesBecomeRowsAndChannelsColumns)
{
    // The 5-byte LIST chunk is followed by a pad byte, so the samples begin at 44 + 8 + 5 + 1 =
    // 58.
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"LIST", Bytes(5, 0)}, {"data", stereoSamples(3)}}));
    HostArray result;
    ASSERT_EQ(samples(path, headerOf(path), result), Success);
    ASSERT_EQ(result.rows(), 3);
    ASSERT_EQ(result.cols(), 2);
    EXPECT_FALSE(result.isComplex());
    EXPECT_EQ(result.real(0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(result.real(1), (std::vector<double>{-1, -2, -3}));
}

TEST_F(ReadWavDatFunction, EightBitSamplesAreUnsignedSixteenBitSigned)
{
    // Five data bytes are an odd count, so waveFile adds a pad byte that the size field does not
    // include. It must not show up as a sixth sample.
    writeFileBytes(path, waveFile({formatChunk(1, 1, 8000, 8), {"data", {0, 1, 127, 128, 255}}}));
    HostArray bytes;
    ASSERT_EQ(samples(path, headerOf(path), bytes), Success);
    EXPECT_EQ(bytes.real(), (std::vector<double>{0, 1, 127, 128, 255}));

    // Both ends of the two half ranges: 0x7FFF is 32767, 0x8000 is 32768 - 65536 = -32768, and
    // 0xFFFF is -1.
    Bytes words;
    for (uint32_t v : {0x0000u, 0x7FFFu, 0x8000u, 0xFFFFu})
        put16(words, v);
    writeFileBytes(path, waveFile({formatChunk(1, 1, 8000, 16), {"data", words}}));
    HostArray values;
    ASSERT_EQ(samples(path, headerOf(path), values), Success);
    EXPECT_EQ(values.real(), (std::vector<double>{0, 32767, -32768, -1}));
}

TEST_F(ReadWavDatFunction, OnlyWholeFramesAreDelivered)
{
    // The file holds 16 data bytes and the vectors below claim fewer, so the claim sets the row
    // count, not the file.
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(4)}}));
    // 6 bytes of 16-bit stereo: 3 samples, one whole frame.
    HostArray result;
    ASSERT_EQ(samples(path, {1, 2, 8000, 16, 6, 44}, result), Success);
    EXPECT_EQ(result.rows(), 1);
    EXPECT_EQ(result.cols(), 2);
    EXPECT_EQ(result.real(1), (std::vector<double>{-1}));
    // An odd byte count drops the half sample too; entries truncate toward zero.
    HostArray odd;
    // 9.9 counts as 9 bytes, which is 4 whole samples and so 2 frames. The rate of 0 does not
    // matter here.
    ASSERT_EQ(samples(path, {1.9, 2.9, 0, 16.9, 9.9, 44.9}, odd), Success);
    EXPECT_EQ(odd.rows(), 2);
}

// A header vector can claim anything: more samples than the file holds
// from the offset on are refused before the result is asked for, so that a
// small file cannot make the call take gigabytes. Under a limit of 256 MiB
// of address space a result taken first would be refused as 2.
TEST_F(ReadWavDatFunction, AClaimBeyondTheFileIsRefusedBeforeTheResultIsTaken)
{
    // 500 frames of 4 bytes after a 44-byte header make 2044 bytes, so 2000 is the largest claim
    // that holds at offset 44.
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(500)}}));
    ASSERT_EQ(readFileBytes(path).size(), 2044u);
    // Taken at their word, 400000000 bytes of 16-bit samples are 200000000 doubles, or 1.6 GB,
    // which does not fit below the limit.
    const struct {
        const char* what;
        std::vector<double> hdr;
    } cases[] = {
        {"one frame more than the file holds", {1, 2, 8000, 16, 2004, 44}},
        {"400000000 bytes", {1, 2, 8000, 16, 400000000, 44}},
        {"0xFFFFFFFE bytes of 8-bit mono", {1, 1, 8000, 8, 4294967294.0, 44}},
        {"the offset beyond the end", {1, 2, 8000, 16, 8, 1e6}},
        {"an offset that is no position", {1, 2, 8000, 16, 8, -4}},
    };
    const AddressSpaceLimit limit(uint64_t{256} << 20);
    // Without the limit an allocation made too early could succeed, so the test stops if it is not
    // in force.
    ASSERT_TRUE(limit.applied());
    for (const auto& c : cases) {
        HostArray result;
        EXPECT_EQ(samples(path, c.hdr, result), ErrorReadingFile) << c.what;
        EXPECT_EQ(result.get()->realColumns, nullptr) << c.what << ": no result taken";
    }
    // What the file holds exactly is read.
    HostArray whole;
    // 44 + 2000 = 2044 reaches the end of the file exactly, which the size check has to allow.
    ASSERT_EQ(samples(path, {1, 2, 8000, 16, 2000, 44}, whole), Success);
    EXPECT_EQ(whole.rows(), 500);
}

TEST_F(ReadWavDatFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(4)}}));
    const std::string missing = dir.file("absent.wav");
    // Rows with two faults fix which one wins: the tag comes before the bits, the channel count
    // before opening the file, and both opening and the size claim before the result array. 65537
    // is 0x10001, whose low 16 bits are 1. A claim of 17 * 2 = 34 bytes exceeds the 16 in the
    // file.
    const struct {
        const char* what;
        std::vector<double> hdr;
        const std::string& file;
        int refuseArray;
        uint32_t expected;
    } cases[] = {
        {"five rows", {1, 2, 8000, 16, 16}, path, 0, WrongArraySize},
        {"floating samples", {3, 2, 8000, 16, 16, 44}, path, 0, NotPcmData},
        {"extensible format", {-2, 2, 8000, 16, 16, 44}, path, 0, NotPcmData},
        {"tag wins over the bits", {3, 2, 8000, 24, 16, 44}, missing, 0, NotPcmData},
        {"tag as 16 bits: 65537 is 1", {65537, 2, 8000, 16, 16, 44}, path, 0, Success},
        {"24 bits", {1, 2, 8000, 24, 16, 44}, path, 0, ErrorReadingFile},
        {"0 bits", {1, 2, 8000, 0, 16, 44}, path, 0, ErrorReadingFile},
        {"no whole sample", {1, 2, 8000, 16, 1, 44}, path, 0, ErrorReadingFile},
        {"no data", {1, 2, 8000, 16, 0, 44}, path, 0, ErrorReadingFile},
        {"no channels", {1, 0, 8000, 16, 16, 44}, path, 0, ErrorReadingFile},
        {"channels 65535 are -1", {1, 65535, 8000, 16, 16, 44}, path, 0, ErrorReadingFile},
        {"no whole frame", {1, 2, 8000, 16, 2, 44}, path, 0, ErrorReadingFile},
        {"checks before the file", {1, 0, 8000, 16, 16, 44}, missing, 0, ErrorReadingFile},
        {"missing file", {1, 2, 8000, 16, 16, 44}, missing, 0, ErrorOpeningFile},
        {"opening before the result", {1, 2, 8000, 16, 16, 44}, missing, 1, ErrorOpeningFile},
        {"a directory", {1, 2, 8000, 16, 16, 44}, dir.path(), 0, ErrorOpeningFile},
        {"more than the file holds", {1, 2, 8000, 16, 17 * 2, 44}, path, 0, ErrorReadingFile},
        {"the claim before the result", {1, 2, 8000, 16, 17 * 2, 44}, path, 1, ErrorReadingFile},
        {"host refuses the result", {1, 2, 8000, 16, 16, 44}, path, 1, InsufficientMemory},
    };
    for (const auto& c : cases) {
        standinRefuseArrayAllocationAt(c.refuseArray);
        HostArray result;
        EXPECT_EQ(samples(c.file, c.hdr, result), c.expected) << c.what;
        // Disarms the refusal. A row that fails before the result is asked for leaves it armed,
        // and it would then strike the next row.
        standinRefuseArrayAllocationAt(0);
    }
    // Builds a fresh result in each run, so that a refused attempt leaves nothing behind for the
    // next.
    auto attempt = [this] {
        HostArray result;
        return samples(path, {1, 2, 8000, 16, 16, 44}, result);
    };
    // A call that succeeds is expected to take one plain allocation, the working block, and one
    // host array, the result. A further allocation in the function changes these counts.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 1);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}

// Its one working block is asked for only once the file is open: a missing
// file is reported as such, however little memory is left.
TEST_F(ReadWavDatFunction, BlockIsTakenOnceTheFileIsOpen)
{
    sigplugFailAllocationAt(1);
    HostArray result;
    EXPECT_EQ(samples(dir.file("absent.wav"), {1, 2, 8000, 16, 16, 44}, result), ErrorOpeningFile);
    // Still pending means the call ended without asking for the block; the error code alone would
    // not show that.
    EXPECT_TRUE(sigplugAllocationFailurePending());
    // Disarms the failure, which would otherwise strike a later allocation.
    sigplugFailAllocationAt(0);
}

TEST_F(ReadWavDatFunction, AgreesWithPythonsWaveModule)
{
    const struct {
        int channels, width, rate, frames;
    } cases[] = {{1, 1, 8000, 101}, {2, 1, 11025, 50}, {1, 2, 44100, 300}, {2, 2, 48000, 257}, {5, 2, 8000, 9}};
    for (const auto& c : cases) {
        // The trace reads as two digits, channels then bytes per sample: 52 is five channels of 16
        // bits.
        SCOPED_TRACE(c.channels * 10 + c.width);
        std::vector<double> written;
        // Interleaved order: value k belongs to frame k / channels and channel k % channels. The
        // steps of 37 and 7919 make neighbouring samples differ, so swapped channels or shifted
        // frames show up.
        for (int k = 0; k < c.frames * c.channels; ++k)
            written.push_back(c.width == 1 ? (k * 37) % 256 : ((k * 7919) % 65536) - 32768);
        const std::string file = dir.file("python.wav");
        runOracle("datafiles/wave_files_oracle.py", {written},
                  {"write", file, std::to_string(c.channels), std::to_string(c.width), std::to_string(c.rate)});
        const auto hdr = headerOf(file);
        // The fifth entry counts bytes: 257 frames of 16-bit stereo give 257 * 2 * 2 = 1028.
        EXPECT_EQ(hdr, (std::vector<double>{1, static_cast<double>(c.channels), static_cast<double>(c.rate),
                                            8.0 * c.width, static_cast<double>(c.frames * c.channels * c.width),
                                            44}));
        HostArray result;
        ASSERT_EQ(samples(file, hdr, result), Success);
        ASSERT_EQ(result.rows(), c.frames);
        ASSERT_EQ(result.cols(), c.channels);
        EXPECT_EQ(rowMajor(result), written);
    }
}

// sox writes other layouts: 18- and 40-byte format chunks, "fact" chunks,
// extensible and floating formats, comments in a LIST chunk.
TEST_F(ReadWavDatFunction, FilesWrittenBySox)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is not installed";
    // pcm tells whether readWavDat accepts the samples. Tag 3 and the extensible tag, 0xFFFE read
    // as a signed 16-bit -2, still give a full header, but their samples are refused.
    const struct {
        const char* what;
        std::vector<std::string> options;
        double tag, channels, bits;
        bool pcm;
    } cases[] = {
        {"16-bit stereo", {"-c", "2", "-b", "16"}, 1, 2, 16, true},
        {"8-bit mono", {"-c", "1", "-b", "8", "-e", "unsigned"}, 1, 1, 8, true},
        {"commented", {"--comment", "sigplug test tone", "-c", "1", "-b", "16"}, 1, 1, 16, true},
        {"float", {"-c", "1", "-b", "32", "-e", "floating-point"}, 3, 1, 32, false},
        {"extensible three channels", {"-c", "3", "-b", "16"}, -2, 3, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.file("sox.wav");
        // -n stands for no input file. sox applies format options to the file named after them, so
        // they go before the output name and the synth effect after it.
        std::vector<std::string> command = {"/usr/bin/sox", "-n", "-r", "22050"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        command.insert(command.end(), {file, "synth", "0.05", "sine", "440"});
        const auto run = runProgram(command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto hdr = headerOf(file);
        ASSERT_EQ(hdr.size(), 6u);
        EXPECT_EQ(hdr[0], c.tag);
        EXPECT_EQ(hdr[1], c.channels);
        EXPECT_EQ(hdr[2], 22050);
        EXPECT_EQ(hdr[3], c.bits);
        // 0.05 s at 22050 Hz is 1102.5 frames, rounded to 1103; 16-bit stereo then takes 1103 * 2
        // * 16 / 8 = 4412 bytes.
        EXPECT_EQ(hdr[4], std::round(0.05 * 22050) * c.channels * c.bits / 8);
        HostArray result;
        if (!c.pcm) {
            EXPECT_EQ(samples(file, hdr, result), NotPcmData);
            continue;
        }
        ASSERT_EQ(samples(file, hdr, result), Success);
        // The oracle answers with two vectors: first channels, bytes per sample, rate and frames,
        // then the samples frame by frame. Index 3 below is thus the frame count.
        const auto expected = runOracle("datafiles/wave_files_oracle.py", {}, {"read", file});
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(expected[0][3], result.rows());
        EXPECT_EQ(rowMajor(result), expected[1]);
    }
}

namespace {

class ReadWavHdrFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("sound.wav");

    // Overwrites the same file on each call. values is filled whatever the code is, but the 6 x 1
    // shape is checked only on Success.
    uint32_t header(const Bytes& file, std::vector<double>& values)
    {
        writeFileBytes(path, file);
        HostArray result;
        const uint32_t code = readWavHdr(result, path);
        values = result.real();
        if (code == Success) {
            EXPECT_EQ(result.rows(), 6);
            EXPECT_EQ(result.cols(), 1);
            EXPECT_FALSE(result.isComplex());
        }
        return code;
    }
};

// Eight bytes are an even count, so no pad byte follows and the expected data size is 8.
const Chunk data8 = {"data", Bytes(8, 0x11)};
const Chunk stereo16 = formatChunk(1, 2, 44100, 16);

} // namespace

TEST_F(ReadWavHdrFunction, ReportsFormatFieldsAndWhereTheSamplesStart)
{
    // The last number is the offset: 12 bytes up to WAVE, 8 for each chunk header, the contents,
    // and a pad byte after odd ones. Two chunks before data: 44 + (8 + 4) + (8 + 1 + 1) = 66. The
    // odd format chunk: 12 + 8 + 17 + 1 + 8 = 46. Tag, channels and bits are signed 16-bit
    // numbers, so 0x8010 is 32784 - 65536 = -32752, while rate and data size are unsigned. A data
    // size beyond the file is passed on unchanged; readWavDat refuses it later.
    const struct {
        const char* what;
        Bytes file;
        std::vector<double> expected;
    } cases[] = {
        {"plain 44-byte header", waveFile({stereo16, data8}), {1, 2, 44100, 16, 8, 44}},
        {"LIST chunk before data", waveFile({stereo16, {"LIST", Bytes(26, 'i')}, data8}), {1, 2, 44100, 16, 8, 78}},
        {"odd chunk and its pad byte", waveFile({stereo16, {"odd ", Bytes(3, 1)}, data8}), {1, 2, 44100, 16, 8, 56}},
        {"two chunks before data", waveFile({stereo16, {"fact", Bytes(4, 0)}, {"LIST", Bytes(1, 0)}, data8}),
         {1, 2, 44100, 16, 8, 66}},
        {"18-byte format chunk", waveFile({formatChunk(3, 1, 8000, 32, 2), data8}), {3, 1, 8000, 32, 8, 46}},
        {"odd format chunk", waveFile({formatChunk(1, 1, 8000, 8, 1), data8}), {1, 1, 8000, 8, 8, 46}},
        {"JUNK before the format", waveFile({{"JUNK", Bytes(28, 0)}, stereo16, data8}), {1, 2, 44100, 16, 8, 80}},
        {"odd bext before the format", waveFile({{"bext", Bytes(5, 0)}, stereo16, data8}),
         {1, 2, 44100, 16, 8, 58}},
        {"empty data chunk", waveFile({stereo16, {"data", {}}}), {1, 2, 44100, 16, 0, 44}},
        {"data beyond the file", truncated(waveFile({stereo16, {"data", {}, 4000}}), 44),
         {1, 2, 44100, 16, 4000, 44}},
        {"signed and unsigned fields", waveFile({formatChunk(0xFFFE, 0xFFFF, 0xFFFFFFFF, 0x8010), {"data", {}, 0xFFFFFFFF}}),
         {-2, -1, 4294967295.0, -32752, 4294967295.0, 44}},
        {"nothing validated", waveFile({formatChunk(0, 0, 0, 0), data8}), {0, 0, 0, 0, 8, 44}},
    };
    for (const auto& c : cases) {
        std::vector<double> values;
        ASSERT_EQ(header(c.file, values), Success) << c.what;
        EXPECT_EQ(values, c.expected) << c.what;
    }
}

TEST_F(ReadWavHdrFunction, ManySmallChunksAreWalkedToTheData)
{
    std::vector<Chunk> chunks = {stereo16};
    // An empty chunk is just its 8-byte header, so 20000 of them move the samples to 44 + 160000 =
    // 160044.
    for (int k = 0; k < 20000; ++k)
        chunks.push_back({"pad ", {}});
    chunks.push_back(data8);
    std::vector<double> values;
    ASSERT_EQ(header(waveFile(chunks), values), Success);
    EXPECT_EQ(values[5], 44 + 20000 * 8);
}

TEST_F(ReadWavHdrFunction, DamagedHeadersAreNotWaveFiles)
{
    // 52 bytes: format fields at 20 .. 35, the data id at 36, its size at 40 .. 43, samples from
    // 44. The cuts below fall on or just inside these borders: 35 loses the last format byte, 39
    // the last letter of the data id.
    const Bytes plain = waveFile({stereo16, data8});
    Bytes riffx = plain;
    // Changing the last letter of an id catches a comparison that stops short of all four.
    riffx[3] = 'X';
    Bytes wavx = plain;
    wavx[11] = 'X';
    // A chunk to be skipped must end inside the file, even when a good data chunk really follows,
    // because the walk goes by the stated size. This differs from the data chunk's own size, which
    // may exceed the file. A data chunk that comes first is refused, as no format has been seen by
    // then.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"three bytes", {'R', 'I', 'F'}},
        {"not RIFF", riffx},
        {"not WAVE", wavx},
        {"ends after the RIFF size", truncated(plain, 8)},
        {"ends after WAVE", truncated(plain, 12)},
        {"ends inside the format chunk header", truncated(plain, 17)},
        {"ends inside the format fields", truncated(plain, 35)},
        {"ends before a data chunk", truncated(plain, 36)},
        {"ends inside the data id", truncated(plain, 39)},
        {"ends inside the data size", truncated(plain, 42)},
        {"no data chunk", waveFile({stereo16, {"LIST", Bytes(10, 0)}})},
        {"chunk size past the end", waveFile({stereo16, {"LIST", Bytes(10, 0), 0xFFFFFFFF}, data8})},
        {"format size past the end", waveFile({{"fmt ", stereo16.content, 0xFFFFFFF0}, data8})},
        {"no format chunk", waveFile({{"JUNK", Bytes(4, 0)}, data8})},
        {"junk size past the end", waveFile({{"JUNK", Bytes(4, 0), 0x7FFFFFFF}, stereo16, data8})},
        {"format chunk after the data", waveFile({data8, stereo16})},
        {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
    };
    for (const auto& c : cases) {
        std::vector<double> values;
        EXPECT_EQ(header(c.file, values), NotAWaveFile) << c.what;
    }
}

TEST_F(ReadWavHdrFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, waveFile({stereo16, data8}));
    const std::string missing = dir.file("absent.wav");
    // Unlike readWavDat, readWavHdr asks for its result before it opens the file, so a missing
    // file with a refused result gives InsufficientMemory.
    const struct {
        const char* what;
        // The literal name in the last row makes a temporary string. Bound to a reference member
        // of a braced aggregate, it lives as long as the table.
        const std::string& file;
        int refuseArray;
        uint32_t expected;
    } cases[] = {
        {"host refuses the result", path, 1, InsufficientMemory},
        {"refusal before opening", missing, 1, InsufficientMemory},
        {"missing file", missing, 0, ErrorOpeningFile},
        {"a directory", dir.path(), 0, ErrorOpeningFile},
        // A regular file that cannot be read is no file that is not a WAVE file.
        {"a file that cannot be read", "/proc/self/mem", 0, ErrorReadingFile},
    };
    for (const auto& c : cases) {
        standinRefuseArrayAllocationAt(c.refuseArray);
        HostArray result;
        EXPECT_EQ(readWavHdr(result, c.file), c.expected) << c.what;
        standinRefuseArrayAllocationAt(0);
    }
    auto attempt = [this] {
        HostArray result;
        return readWavHdr(result, path);
    };
    // The result array is the one thing a call allocates, hence 0 here and 1 below.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 0);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}

// Mutated and truncated headers, with a fixed seed: every one ends in a code,
// and a header that reads has its samples' offset inside the file.
TEST_F(ReadWavHdrFunction, HostileHeadersEndInACode)
{
    // Edits start from valid files, since purely random bytes would hardly get past the RIFF and
    // WAVE ids.
    const std::vector<Bytes> seeds = {
        waveFile({stereo16, data8}),
        waveFile({{"JUNK", Bytes(6, 0)}, formatChunk(1, 1, 8000, 8, 2), {"LIST", Bytes(3, 'x')}, data8}),
        waveFile({formatChunk(3, 2, 48000, 32, 2), {"fact", Bytes(4, 0)}, {"data", Bytes(16, 0)}}),
    };
    // The engine gives the same numbers everywhere, but uniform_int_distribution may map them
    // differently in another standard library, so a trial number is repeatable only with the same
    // one.
    std::mt19937 random(20261222);
    // Gives 0 .. n - 1. n must be at least 1, as n - 1 would wrap for 0.
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    int read = 0;
    for (int trial = 0; trial < 30000; ++trial) {
        Bytes file = seeds[below(seeds.size())];
        const std::size_t edits = 1 + below(4);
        for (std::size_t e = 0; e < edits; ++e) {
            switch (below(4)) {
            case 0: file[below(file.size())] = static_cast<unsigned char>(below(256)); break;
            case 1: // a size field or any 32-bit place gets an extreme value
            {
                // The last possible start is size - 4, so all four bytes fit.
                const std::size_t at = below(file.size() - 3);
                const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
                const uint32_t v = extremes[below(6)];
                for (int k = 0; k < 4; ++k)
                    file[at + k] = static_cast<unsigned char>(v >> (8 * k));
                break;
            }
            case 2: file.resize(below(file.size() + 1)); break;
            default: file.insert(file.begin() + static_cast<std::ptrdiff_t>(below(file.size() + 1)), 0); break;
            }
            // Leaves the edit loop: a further edit could call below(0) on an empty file or let
            // size() - 3 wrap. The short file itself is still parsed.
            if (file.size() < 4)
                break;
        }
        WaveHeader h{};
        const ByteSource source = memoryByteSource(file.data(), file.size());
        const ErrorCode code = readWaveHeader(source, h);
        ASSERT_TRUE(code == Success || code == NotAWaveFile) << "trial " << trial;
        if (code == Success) {
            ++read;
            // 12 bytes up to WAVE and two chunk headers of 8 make 28, a lower bound that counts no
            // format content. The upper bound allows equality, for a data header that ends the
            // file.
            EXPECT_GE(h.dataOffset, 28) << "trial " << trial;
            EXPECT_LE(h.dataOffset, static_cast<int64_t>(file.size())) << "trial " << trial;
        }
        // A sample of them through the file itself.
        if (trial % 100 == 0) {
            // 300 of the 30000 trials go to disk as well, and both routes must agree on code and
            // offset.
            std::vector<double> values;
            const uint32_t fileCode = header(file, values);
            EXPECT_EQ(fileCode, static_cast<uint32_t>(code)) << "trial " << trial;
            if (code == Success) {
                EXPECT_EQ(values[5], static_cast<double>(h.dataOffset)) << "trial " << trial;
            }
        }
    }
    // Guards the test itself: if nearly all mutated headers were refused, the offset checks above
    // would hardly run.
    EXPECT_GT(read, 1000) << "mutations should leave many headers readable";
}

namespace {

class WriteWavFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("out.wav");

    // For calls that must succeed. The raw bytes are returned, so header and samples can be
    // checked without the readers.
    Bytes written(const HostArray& data, double rate, double type)
    {
        EXPECT_EQ(writeWav(path, data.get(), rate, type), Success);
        return readFileBytes(path);
    }
};

// Over 1000 rows the first column runs from -15000 to 15669.3 and the second from 0 to -2497.5.
// Both fit 16 bits, so reading back shows truncation and no wrapping.
HostArray stereoRamp(int rows)
{
    std::vector<std::vector<double>> values;
    for (int r = 0; r < rows; ++r)
        values.push_back({r * 30.7 - 15000, -r * 2.5});
    return HostArray::matrix(values);
}

// Drops the 44-byte header; the file must be at least that long, or the iterator range would be
// invalid.
Bytes samplesOf(const Bytes& file) { return {file.begin() + 44, file.end()}; }

} // namespace

TEST_F(WriteWavFunction, StereoSixteenBitHeaderByteForByte)
{
    const auto data = stereoRamp(1000);
    const Bytes file = written(data, 44100, 2);
    ASSERT_EQ(file.size(), 4044u);
    Bytes header = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the first 8 bytes: 4044 - 8 = 4036.
    put32(header, 4036);
    for (char c : std::string("WAVEfmt "))
        header.push_back(static_cast<unsigned char>(c));
    put32(header, 16);
    put16(header, 1);
    put16(header, 2);
    put32(header, 44100);
    // Bytes per second: a frame is 2 channels of 2 bytes, and 4 * 44100 = 176400.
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
    EXPECT_EQ(hdr.real(), (std::vector<double>{1, 2, 44100, 16, 4000, 44}));
    HostArray back;
    ASSERT_EQ(readWavDat(back, path, hdr), Success);
    ASSERT_EQ(back.rows(), 1000);
    // Truncation goes toward zero: -14969.3 in row 1 comes back as -14969.
    for (int c = 0; c < 2; ++c)
        for (int r = 0; r < 1000; ++r)
            ASSERT_EQ(back.real(c)[r], std::trunc(data.real(c)[r])) << r << " " << c;

    // And Python's wave module reads the same.
    const auto expected = runOracle("datafiles/wave_files_oracle.py", {}, {"read", path});
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0], (std::vector<double>{2, 2, 44100, 1000}));
    EXPECT_EQ(expected[1], rowMajor(back));
}

TEST_F(WriteWavFunction, EightBitMonoAndTheRate)
{
    // The rate of 800.9 is cut to 800, not rounded to 801.
    const Bytes file = written(HostArray::column({0, 1, 2}), 800.9, 1);
    ASSERT_EQ(file.size(), 47u);
    Bytes rate;
    put32(rate, 800);
    put32(rate, 800); // byte rate: one byte per frame
    EXPECT_EQ(Bytes(file.begin() + 24, file.begin() + 32), rate);
    EXPECT_EQ(file[32], 1); // block alignment
    EXPECT_EQ(file[34], 8); // bits
    const auto expected = runOracle("datafiles/wave_files_oracle.py", {}, {"read", path});
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0], (std::vector<double>{1, 1, 800, 3}));
    EXPECT_EQ(expected[1], (std::vector<double>{0, 1, 2}));
}

TEST_F(WriteWavFunction, SamplesTruncateAndWrapWithoutClipping)
{
    // Values are truncated, then reduced to their low 8 or 16 bits: 300 - 256 = 44, -1 gives 255,
    // and -32769 gives 0x7FFF, stored FF 7F. 1e300, NaN and infinity give 0. Type 2.7 counts as 2.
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
    // Each row is one frame, so the writer has to step across the columns to collect it.
    const auto data = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(samplesOf(written(data, 8000, 1)), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(WriteWavFunction, RefusalsLeaveAnExistingFileAsItWas)
{
    const auto data = HostArray::column({1, 2, 3});
    // Matrices the header cannot describe are refused before their values are
    // read, so these records need no storage behind their counts.
    double* none[2] = {nullptr, nullptr};
    // Each record breaks one limit. 65536 channels do not fit the 16-bit channel field. 32768
    // channels of 2 bytes make a frame of 65536 bytes, one too many for the block alignment.
    // 2147483630 rows of 2 bytes are 4294967260 bytes, and with the 36 header bytes that the RIFF
    // size counts they make 4294967296, one past 32 bits.
    const ComplexArray tooManyChannels{1, 65536, none, nullptr};
    const ComplexArray blockTooWide{1, 32768, none, nullptr};
    const ComplexArray tooManyBytes{2147483630, 2, none, nullptr};
    const std::string nowhere = dir.file("missing/out.wav");
    // Datatype is checked before size, and size before opening. /dev/full is a Linux device that
    // opens but fails writes for lack of space; that failure comes back as ErrorReadingFile.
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
        // Restored for each row. In the rows aimed at path, a refusal that came after opening for
        // writing would have emptied it.
        writeFileText(path, "kept");
        EXPECT_EQ(writeWav(c.file, c.data, 8000, c.type), c.expected) << c.what;
        EXPECT_EQ(readFileText(path), "kept") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    writeFileText(path, "kept");
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(
                  [&] { return writeWav(path, data.get(), 8000, 2); }),
              1);
    // Written again, since the runs above may have ended in a successful write.
    writeFileText(path, "kept");
    sigplugFailAllocationAt(1);
    // The block is asked for before the old contents are touched, so running out of memory does
    // not cost the user the file.
    EXPECT_EQ(writeWav(path, data.get(), 8000, 2), InsufficientMemory);
    EXPECT_EQ(readFileText(path), "kept");
}

TEST_F(WriteWavFunction, LargestDescribableChannelCount)
{
    // 65535 is the largest 16-bit channel count. It needs 8-bit samples, whose block alignment is
    // then 65535 too; 16-bit samples would double it to 131070.
    std::vector<std::vector<double>> row(1, std::vector<double>(65535, 7));
    const Bytes file = written(HostArray::matrix(row), 8000, 1);
    EXPECT_EQ(file.size(), 44u + 65535);
    // The channel count is little endian at offset 22, and << binds tighter than |.
    EXPECT_EQ(file[22] | file[23] << 8, 65535);
}
