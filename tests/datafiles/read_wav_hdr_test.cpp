/*
 * Checks that the header reader walks the chunks of a WAV file to the data chunk and reports tag,
 * channels, rate, bits, data size and data offset, or else an error code. Most files are assembled
 * in memory, written to a temporary path and read through the plug-in call. The random test
 * instead calls readWaveHeader on the bytes in memory and sends a sample of them through a file as
 * well, where both routes must agree.
 */
#include <random>

#include "datafiles/wave_header.h"
#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

class ReadWavHdrFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("sound.wav");

    uint32_t header(const Bytes& file, std::vector<double>& values)
    {
        writeFileBytes(path, file);
        HostArray result;
        const uint32_t code = readWavHdr(result, path);
        // Taken before the code is looked at, so the caller gets the array's contents on failure
        // too; the shape is checked only on success.
        values = result.real();
        if (code == Success) {
            EXPECT_EQ(result.rows(), 6);
            EXPECT_EQ(result.cols(), 1);
            EXPECT_FALSE(result.isComplex());
        }
        return code;
    }
};

// Holds 8 bytes, the data size expected from the files that contain it unaltered.
const Chunk data8 = {"data", Bytes(8, 0x11)};
const Chunk stereo16 = formatChunk(1, 2, 44100, 16);

} // namespace

TEST_F(ReadWavHdrFunction, ReportsFormatFieldsAndWhereTheSamplesStart)
{
    // The last expected entry is 12 bytes of RIFF header, plus 8 and the padded length for each
    // chunk before the data, plus 8 for the data chunk's own header: 12 + 24 + 8 = 44 for the
    // plain file. A 3-byte chunk adds 8 + 3 + 1 = 12, giving 56. Padding counts for the format
    // chunk too: 17 bytes take 18, giving 46.
    const struct {
        const char* what;
        Bytes file;
        // Tag, channels and bits are signed 16-bit, so 0x8010 becomes 32784 - 65536 = -32752,
        // while rate and data size are unsigned 32-bit. The size is the one the chunk states: 4000
        // even where the file stops at byte 44.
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
    for (int k = 0; k < 20000; ++k)
        chunks.push_back({"pad ", {}});
    chunks.push_back(data8);
    std::vector<double> values;
    ASSERT_EQ(header(waveFile(chunks), values), Success);
    // An empty chunk takes just its 8-byte header, so the offset is 44 + 160000 = 160044. A low
    // cap on the number of chunks would break this.
    EXPECT_EQ(values[5], 44 + 20000 * 8);
}

TEST_F(ReadWavHdrFunction, DamagedHeadersAreNotWaveFiles)
{
    const Bytes plain = waveFile({stereo16, data8});
    Bytes riffx = plain;
    // Only the last letter of the id changes, so comparing fewer than four letters would miss it.
    // Byte 11 does the same for WAVE.
    riffx[3] = 'X';
    Bytes wavx = plain;
    wavx[11] = 'X';
    const struct {
        const char* what;
        // The cuts follow the plain layout: RIFF header up to byte 12, format chunk header to 20,
        // its fields to 36, data id to 40, data size to 44.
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
    // A stated size of 0xFFFFFFFF is odd, and adding its pad byte in 32 bits would wrap to 0 and
    // keep the walk inside the file, so the step must be computed or checked without wrapping.
    // Order matters as well: a data chunk met before the format chunk is refused.
    for (const auto& c : cases) {
        std::vector<double> values;
        EXPECT_EQ(header(c.file, values), NotAWaveFile) << c.what;
    }
}

TEST_F(ReadWavHdrFunction, ErrorCodesInTheirOrder)
{
    writeFileBytes(path, waveFile({stereo16, data8}));
    const std::string missing = dir.file("absent.wav");
    const struct {
        const char* what;
        // A directory gets past the opening step but yields no header, hence NotAWaveFile and not
        // ErrorOpeningFile.
        const std::string& file;
        int refuseArray;
        uint32_t expected;
    } cases[] = {
        {"host refuses the result", path, 1, InsufficientMemory},
        {"refusal before opening", missing, 1, InsufficientMemory},
        {"missing file", missing, 0, ErrorOpeningFile},
        {"a directory", dir.path(), 0, NotAWaveFile},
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
    // Reading a header asks for no working block, just for the one host array, hence 0 and 1.
    EXPECT_EQ(expectEachAllocationFailureGivesInsufficientMemory(attempt), 0);
    EXPECT_EQ(expectEachArrayRefusalGivesInsufficientMemory(attempt), 1);
}

// Mutated and truncated headers, with a fixed seed: every one ends in a code,
// and a header that reads has its samples' offset inside the file.
TEST_F(ReadWavHdrFunction, HostileHeadersEndInACode)
{
    const std::vector<Bytes> seeds = {
        waveFile({stereo16, data8}),
        waveFile({{"JUNK", Bytes(6, 0)}, formatChunk(1, 1, 8000, 8, 2), {"LIST", Bytes(3, 'x')}, data8}),
        waveFile({formatChunk(3, 2, 48000, 32, 2), {"fact", Bytes(4, 0)}, {"data", Bytes(16, 0)}}),
    };
    // The standard fixes this generator's sequence but not how the distribution maps it, so a
    // trial number repeats only with the same standard library.
    std::mt19937 random(20261222);
    // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap to the largest size_t.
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
                // size - 3 counts the places where four bytes fit; with 4 bytes left that is place
                // 0 alone.
                const std::size_t at = below(file.size() - 3);
                const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
                const uint32_t v = extremes[below(6)];
                // Least significant byte first, the byte order of RIFF fields.
                for (int k = 0; k < 4; ++k)
                    file[at + k] = static_cast<unsigned char>(v >> (8 * k));
                break;
            }
            case 2: file.resize(below(file.size() + 1)); break;
            // The inserted byte moves everything behind it, so the ids and sizes there no longer
            // sit where the walk expects them.
            default: file.insert(file.begin() + static_cast<std::ptrdiff_t>(below(file.size() + 1)), 0); break;
            }
            // Another edit needs at least 4 bytes: with 3, size - 3 is 0 and below must not be
            // called with it.
            if (file.size() < 4)
                break;
        }
        WaveHeader h{};
        const ByteSource source = memoryByteSource(file.data(), file.size());
        const ErrorCode code = readWaveHeader(source, h);
        ASSERT_TRUE(code == Success || code == NotAWaveFile) << "trial " << trial;
        if (code == Success) {
            ++read;
            // 28 is 12 + 8 + 8, the RIFF header and two chunk headers, a looser bound than the 44
            // of a plain file.
            EXPECT_GE(h.dataOffset, 28) << "trial " << trial;
            // Equality is allowed, as an empty or cut-off data chunk can start exactly at the end
            // of the file.
            EXPECT_LE(h.dataOffset, static_cast<int64_t>(file.size())) << "trial " << trial;
        }
        // A sample of them through the file itself.
        if (trial % 100 == 0) {
            std::vector<double> values;
            const uint32_t fileCode = header(file, values);
            EXPECT_EQ(fileCode, static_cast<uint32_t>(code)) << "trial " << trial;
            if (code == Success) {
                EXPECT_EQ(values[5], static_cast<double>(h.dataOffset)) << "trial " << trial;
            }
        }
    }
    // Keeps the offset checks from passing merely because hardly any trial reached them.
    EXPECT_GT(read, 1000) << "mutations should leave many headers readable";
}
