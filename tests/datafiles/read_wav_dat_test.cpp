/*
 * Drives the WAV sample reader through the plug-in call and checks the array it returns, with
 * frames as rows and channels as columns. A test builds a file from byte chunks, Python's wave
 * module or sox, then takes the six-entry header vector (tag, channels, rate, bits, data bytes,
 * data offset) from the header reader or writes one by hand, and passes it on with the file name.
 * The sample reader goes by that vector and not by the file's own header, so a hand-written vector
 * can contradict the file.
 */
#include <cmath>

#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/python_oracle.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

class ReadWavDatFunction : public PluginTest {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in declaration order, and this initialiser
    // calls dir.file.
    std::string path = dir.file("sound.wav");

    // The header vector of a file, as ReadWavHdr gives it.
    std::vector<double> headerOf(const std::string& file)
    {
        HostArray hdr;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns one. After a failed read the caller goes on with
        // whatever hdr holds.
        EXPECT_EQ(readWavHdr(hdr, file), Success) << file;
        return hdr.real();
    }

    uint32_t samples(const std::string& file, const std::vector<double>& hdr, HostArray& result)
    {
        // The vector goes in as one column, the 6 by 1 shape that the header reader returns.
        return readWavDat(result, file, HostArray::column(hdr));
    }
};

// 16-bit stereo frames (1, -1), (2, -2), ... as file bytes.
Bytes stereoSamples(int frames)
{
    Bytes b;
    for (int k = 1; k <= frames; ++k) {
        put16(b, static_cast<uint32_t>(k));
        // The cast wraps -k modulo 2^32, and the low 16 bits are its two's complement form: -1
        // becomes 0xFFFFFFFF, stored as 0xFFFF.
        put16(b, static_cast<uint32_t>(-k));
    }
    return b;
}

// Any exit code but 0 counts as no sox and makes the sox test skip instead of fail.
bool haveSox() { return runProgram({"/usr/bin/sox", "--version"}).exitCode == 0; }

} // namespace

TEST_F(ReadWavDatFunction, FramesBecomeRowsAndChannelsColumns)
{
    // The 5-byte LIST chunk is followed by a pad byte, so the samples start at 44 + 8 + 6 = 58.
    // Reading from a fixed offset of 44 would deliver the wrong values.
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
    // 127 and 128 lie on either side of the midpoint of 8-bit audio; they come back as stored,
    // without 128 being subtracted.
    writeFileBytes(path, waveFile({formatChunk(1, 1, 8000, 8), {"data", {0, 1, 127, 128, 255}}}));
    HostArray bytes;
    ASSERT_EQ(samples(path, headerOf(path), bytes), Success);
    EXPECT_EQ(bytes.real(), (std::vector<double>{0, 1, 127, 128, 255}));

    Bytes words;
    // The words sit where the sign changes: 0x7FFF stays 32767, while 0x8000 is 32768 - 65536 =
    // -32768 and 0xFFFF is -1.
    for (uint32_t v : {0x0000u, 0x7FFFu, 0x8000u, 0xFFFFu})
        put16(words, v);
    writeFileBytes(path, waveFile({formatChunk(1, 1, 8000, 16), {"data", words}}));
    HostArray values;
    ASSERT_EQ(samples(path, headerOf(path), values), Success);
    EXPECT_EQ(values.real(), (std::vector<double>{0, 32767, -32768, -1}));
}

TEST_F(ReadWavDatFunction, OnlyWholeFramesAreDelivered)
{
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(4)}}));
    // 6 bytes of 16-bit stereo: 3 samples, one whole frame.
    HostArray result;
    ASSERT_EQ(samples(path, {1, 2, 8000, 16, 6, 44}, result), Success);
    EXPECT_EQ(result.rows(), 1);
    EXPECT_EQ(result.cols(), 2);
    EXPECT_EQ(result.real(1), (std::vector<double>{-1}));
    // An odd byte count drops the half sample too; entries truncate toward zero.
    HostArray odd;
    // Truncated, the vector says tag 1, 2 channels, 16 bits and 9 bytes at offset 44: 9 / 2 gives
    // 4 samples, and 4 / 2 gives 2 frames. The rate of 0 causes no error.
    ASSERT_EQ(samples(path, {1.9, 2.9, 0, 16.9, 9.9, 44.9}, odd), Success);
    EXPECT_EQ(odd.rows(), 2);
}

TEST_F(ReadWavDatFunction, SamplesTheFileLacksReadAsZeroAndGiveAnError)
{
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(2)}}));
    HostArray result;
    // The header claims 4 frames, the file holds 2.
    EXPECT_EQ(samples(path, {1, 2, 8000, 16, 16, 44}, result), ErrorReadingFile);
    // The size comes from the header alone: 16 bytes at 4 per frame are 4 rows. The array is
    // delivered along with the error code, with zeros for the frames past the file's 8 sample
    // bytes.
    ASSERT_EQ(result.rows(), 4);
    EXPECT_EQ(result.real(0), (std::vector<double>{1, 2, 0, 0}));
    EXPECT_EQ(result.real(1), (std::vector<double>{-1, -2, 0, 0}));
    // An offset beyond the end, or one that cannot be a position, reads nothing.
    HostArray beyond;
    // 8 bytes are 2 frames, so the result has two rows even though nothing could be read.
    EXPECT_EQ(samples(path, {1, 2, 8000, 16, 8, 1e6}, beyond), ErrorReadingFile);
    EXPECT_EQ(beyond.real(0), (std::vector<double>{0, 0}));
    HostArray negative;
    EXPECT_EQ(samples(path, {1, 2, 8000, 16, 8, -4}, negative), ErrorReadingFile);
    EXPECT_EQ(negative.real(0), (std::vector<double>{0, 0}));
}

TEST_F(ReadWavDatFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, waveFile({formatChunk(1, 2, 8000, 16), {"data", stereoSamples(4)}}));
    const std::string missing = dir.file("absent.wav");
    // Rows with two faults fix the order of the checks: the tag is judged before the bits, and the
    // tag, the channel count and the result array all come before opening the file.
    const struct {
        const char* what;
        // Tag and channels are taken as signed 16-bit numbers: 65537 - 65536 = 1 and 65535 - 65536
        // = -1. The small sizes divide down to nothing: 1 byte / 2 is 0 samples, and 2 bytes are 1
        // sample, too few for a frame of 2 channels.
        std::vector<double> hdr;
        const std::string& file;
        // 1 refuses the first host array asked for, 0 refuses none.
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
        {"host refuses the result", {1, 2, 8000, 16, 16, 44}, path, 1, InsufficientMemory},
        {"refusal before opening", {1, 2, 8000, 16, 16, 44}, missing, 1, InsufficientMemory},
        {"missing file", {1, 2, 8000, 16, 16, 44}, missing, 0, ErrorOpeningFile},
    };
    for (const auto& c : cases) {
        standinRefuseArrayAllocationAt(c.refuseArray);
        HostArray result;
        EXPECT_EQ(samples(c.file, c.hdr, result), c.expected) << c.what;
        // Clears the refusal even if the call returned before asking for an array; left armed, it
        // could strike the next case.
        standinRefuseArrayAllocationAt(0);
    }
    auto attempt = [this] {
        HostArray result;
        return samples(path, {1, 2, 8000, 16, 16, 44}, result);
    };
    // The expected counts record what one successful read asks for: one working block and one host
    // array. A change that allocates more has to change these numbers.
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
    // Still pending means that no block was asked for at all, since the first request would have
    // used the failure up.
    EXPECT_TRUE(sigplugAllocationFailurePending());
    sigplugFailAllocationAt(0);
}

TEST_F(ReadWavDatFunction, AgreesWithPythonsWaveModule)
{
    const struct {
        // Width is in bytes. The 101 one-byte samples make an odd data chunk, whose reported size
        // is 101, without the pad byte.
        int channels, width, rate, frames;
    } cases[] = {{1, 1, 8000, 101}, {2, 1, 11025, 50}, {1, 2, 44100, 300}, {2, 2, 48000, 257}, {5, 2, 8000, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels * 10 + c.width);
        std::vector<double> written;
        // Values are in frame order. For two bytes k = 0 gives -32768 and k = 1 gives 7919 - 32768
        // = -24849; one-byte values stay unsigned, from 0 to 255.
        for (int k = 0; k < c.frames * c.channels; ++k)
            written.push_back(c.width == 1 ? (k * 37) % 256 : ((k * 7919) % 65536) - 32768);
        const std::string file = dir.file("python.wav");
        runOracle("datafiles/wave_oracle.py", {written},
                  {"write", file, std::to_string(c.channels), std::to_string(c.width), std::to_string(c.rate)});
        const auto hdr = headerOf(file);
        EXPECT_EQ(hdr, (std::vector<double>{1, static_cast<double>(c.channels), static_cast<double>(c.rate),
                                            8.0 * c.width, static_cast<double>(c.frames * c.channels * c.width),
                                            44}));
        HostArray result;
        ASSERT_EQ(samples(file, hdr, result), Success);
        ASSERT_EQ(result.rows(), c.frames);
        ASSERT_EQ(result.cols(), c.channels);
        // The written values interleave the channels, so the result, with its column per channel,
        // has to be flattened row by row to match.
        EXPECT_EQ(rowMajor(result), written);
    }
}

// sox writes other layouts: 18- and 40-byte format chunks, "fact" chunks,
// extensible and floating formats, comments in a LIST chunk.
TEST_F(ReadWavDatFunction, FilesWrittenBySox)
{
    if (!haveSox())
        GTEST_SKIP() << "sox is not installed";
    const struct {
        const char* what;
        std::vector<std::string> options;
        // The tag is expected as a signed 16-bit number: the extensible format's 0xFFFE is 65534 -
        // 65536 = -2.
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
        std::vector<std::string> command = {"/usr/bin/sox", "-n", "-r", "22050"};
        // The input is -n, so options placed before the file name apply to the output; the synth
        // effect has to follow the name.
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
        // 0.05 s at 22050 Hz is 1102.5 frames, rounded to 1103 before the multiplication. 16-bit
        // stereo then has 1103 * 2 * 16 / 8 = 4412 bytes.
        EXPECT_EQ(hdr[4], std::round(0.05 * 22050) * c.channels * c.bits / 8);
        HostArray result;
        // The header reader accepts these files and only the sample reader refuses them. The
        // extensible case is refused for its tag, although it has 16 bits.
        if (!c.pcm) {
            EXPECT_EQ(samples(file, hdr, result), NotPcmData);
            continue;
        }
        ASSERT_EQ(samples(file, hdr, result), Success);
        // The oracle gives two vectors: entry 3 of the first must equal the number of frames, and
        // the second holds the samples, interleaved.
        const auto expected = runOracle("datafiles/wave_oracle.py", {}, {"read", file});
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(expected[0][3], result.rows());
        EXPECT_EQ(rowMajor(result), expected[1]);
    }
}
