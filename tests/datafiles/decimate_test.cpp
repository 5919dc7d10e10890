#include "datafiles/decimate.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/file.h"
#include "tests/support/plugin_test.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_dir.h"

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> samplesToBytes(const std::vector<int16_t>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto v = static_cast<uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<unsigned char>(v);
        bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    return bytes;
}

std::vector<int16_t> bytesToSamples(const std::vector<unsigned char>& bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

// Every entry below a directory, relative to it.
std::set<std::string> entriesBelow(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        names.insert(fs::relative(entry.path(), directory).string());
    return names;
}

struct Outcome {
    uint32_t code;
    ComplexScalar result;
};

class DecimateFunction : public PluginTest {
protected:
    TempDir dir;

    // Decimate(path, D, C) with a result that shows whether it was written.
    static Outcome decimate(const std::string& path, double d, double c)
    {
        Outcome outcome{0, {-7.0, 3.0}};
        const HostString fn{path.c_str()};
        const ComplexScalar factor = scalar(d), channels = scalar(c);
        outcome.code = Decimate(&outcome.result, &fn, &factor, &channels);
        return outcome;
    }

    std::vector<int16_t> decimateConstant(int16_t value, int frames, double d)
    {
        writeFileBytes(dir.file("sig.raw"), samplesToBytes(std::vector<int16_t>(frames, value)));
        const Outcome run = decimate(dir.file("sig.raw"), d, 1);
        EXPECT_EQ(run.code, Success);
        const auto out = bytesToSamples(readFileBytes(dir.file("sigdec.bin")));
        EXPECT_EQ(run.result.real, static_cast<double>(out.size()));
        EXPECT_EQ(run.result.imag, 3.0) << "only the real part is written";
        return out;
    }
};

} // namespace

// The ramp that primes each pass does not settle the filter fully, so the
// ends of a constant show its transient; these values pin down the
// coefficients, the single-precision ramp step and the order of additions.
TEST_F(DecimateFunction, ConstantSignalsShowThePrimingTransient)
{
    const struct {
        int16_t value;
        int frames;
        double d;
        std::vector<int16_t> expected;
    } cases[] = {
        {1000, 60, 2, {977, 1007, 998, 999, 1001, 1000, 1000, 1000, 1000, 1000, 1000, 1001, 999, 1000, 1003, 996, 998,
                       1017, 968, 814}},
        {1, 60, 2, std::vector<int16_t>(20, 1)},
        {-1, 60, 2, std::vector<int16_t>(20, -1)},
        {0, 60, 2, std::vector<int16_t>(20, 0)},
        {1, 64, 31, {0, 0}},        // a large factor's transient reaches small values too
        {1, 64, 31.9, {0, 0}},      // D truncates
        {1, 20, 1, std::vector<int16_t>(10, 1)}, // D 1 keeps every second frame
        {7, 20, 1, {7, 7, 7, 7, 7, 7, 7, 7, 7, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decimateConstant(c.value, c.frames, c.d), c.expected) << c.value << " D " << c.d;
}

// The filter overshoots a full-scale step; the output stops at +-32767 and
// never wraps round or reaches -32768.
TEST_F(DecimateFunction, FullScaleIsClippedToPlusMinus32767)
{
    const auto low = decimateConstant(-32768, 60, 2);
    ASSERT_EQ(low.size(), 20u);
    EXPECT_EQ(*std::min_element(low.begin(), low.end()), -32767);
    EXPECT_LT(*std::max_element(low.begin(), low.end()), -26000);
    const auto high = decimateConstant(32767, 60, 2);
    ASSERT_EQ(high.size(), 20u);
    EXPECT_EQ(*std::max_element(high.begin(), high.end()), 32767);
    EXPECT_GT(*std::min_element(high.begin(), high.end()), 26000);
}

// L bytes give floor(L / C / 2) frames, floor(frames / M) of them kept, and
// an output of floor(L / M) bytes whose bytes after the last frame are zero,
// also where a longer file of that name held other bytes before.
TEST_F(DecimateFunction, OutputLengthAndTrailingZeros)
{
    std::mt19937 random(7);
    const struct {
        int bytes;
        double d, c;
        double kept;
        std::size_t outputBytes;
    } cases[] = {
        {201, 2, 2, 16, 67},  // 50 frames: 64 bytes of frames and 3 zero bytes
        {19, 4, 2, 0, 3},     // 4 frames, fewer than M = 5: no frame, 3 zero bytes
        {12, 5, 1, 1, 2},     // exactly M frames
        {2, 1, 1, 0, 1},      // a single frame
        {201, 1e12, 2, 0, 0}, // D saturates at 2^31 - 1: the factor 2^31 keeps nothing
    };
    for (const bool staleOutput : {false, true})
        for (const auto& c : cases) {
            std::vector<unsigned char> input(c.bytes);
            for (auto& b : input)
                b = static_cast<unsigned char>(random());
            writeFileBytes(dir.file("sig.raw"), input);
            if (staleOutput)
                writeFileBytes(dir.file("sigdec.bin"), std::vector<unsigned char>(1000, 0xFF));
            else
                fs::remove(dir.file("sigdec.bin"));
            const Outcome run = decimate(dir.file("sig.raw"), c.d, c.c);
            ASSERT_EQ(run.code, Success) << c.bytes;
            EXPECT_EQ(run.result.real, c.kept) << c.bytes;
            const auto out = readFileBytes(dir.file("sigdec.bin"));
            ASSERT_EQ(out.size(), c.outputBytes) << c.bytes;
            const auto frameBytes = static_cast<std::size_t>(2 * c.c * c.kept);
            for (std::size_t i = frameBytes; i < out.size(); ++i)
                EXPECT_EQ(out[i], 0) << c.bytes << " byte " << i << (staleOutput ? " over a longer file" : "");
            EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"sig.raw", "sigdec.bin"}));
        }
}

// The checks in their order: factor and channels, working memory, the
// input, the temporary, the first frame, the output. Input and output are
// regular files: a directory or a device is refused at opening. A failed
// call leaves no temporary and does not write the result.
TEST_F(DecimateFunction, ErrorCodesInTheirOrder)
{
    const std::vector<unsigned char> frames(40, 1);
    const struct {
        const char* what;
        std::vector<std::string> files; // name, or name/ for a directory, or name>target for a link
        const char* input;
        double d, c;
        int failAllocation;
        uint32_t expected;
    } cases[] = {
        {"D 0 gives M 1", {"sig.raw"}, "sig.raw", 0, 1, 0, DecimationFactorTooSmall},
        {"D 0.9 truncates to 0", {"sig.raw"}, "sig.raw", 0.9, 1, 0, DecimationFactorTooSmall},
        {"negative D", {"sig.raw"}, "sig.raw", -3, 1, 0, DecimationFactorTooSmall},
        {"NaN D is 0", {"sig.raw"}, "sig.raw", NAN, 1, 0, DecimationFactorTooSmall},
        {"C 0", {"sig.raw"}, "sig.raw", 1, 0, 0, DecimationFactorTooSmall},
        {"C 0.9 truncates to 0", {"sig.raw"}, "sig.raw", 1, 0.9, 0, DecimationFactorTooSmall},
        {"factor before a missing file", {}, "none.raw", 0, 1, 0, DecimationFactorTooSmall},
        {"memory before a missing file", {}, "none.raw", 1, 1, 1, InsufficientMemory},
        {"missing input", {}, "none.raw", 1, 1, 0, ErrorOpeningFile},
        {"empty name", {}, "", 1, 1, 0, ErrorOpeningFile},
        {"temporary's name taken", {"sig.raw", "sig.tmp"}, "sig.raw", 1, 1, 0, ErrorOpeningFile},
        {"input named like its temporary", {"sig.tmp"}, "sig.tmp", 1, 1, 0, ErrorOpeningFile},
        {"taken temporary before an empty input", {"empty.raw", "empty.tmp"}, "empty.raw", 1, 1, 0,
         ErrorOpeningFile},
        {"empty input", {"empty.raw"}, "empty.raw", 1, 1, 0, InsufficientMemory},
        {"one byte short of a frame", {"short.raw"}, "short.raw", 1, 20.5, 0, InsufficientMemory},
        {"input is a directory", {"folder.d/"}, "folder.d", 1, 1, 0, ErrorOpeningFile},
        {"output is a directory", {"sig.raw", "sigdec.bin/"}, "sig.raw", 1, 1, 0, ErrorOpeningFile},
        {"short input before the output", {"short.raw", "shortdec.bin/"}, "short.raw", 1, 20, 0,
         InsufficientMemory},
        {"output is a device", {"sig.raw", "sigdec.bin>/dev/null"}, "sig.raw", 1, 1, 0, ErrorOpeningFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        for (const std::string& file : c.files) {
            if (file.back() == '/')
                fs::create_directory(place.file(file.substr(0, file.size() - 1)));
            else if (const auto arrow = file.find('>'); arrow != std::string::npos)
                fs::create_symlink(file.substr(arrow + 1), place.file(file.substr(0, arrow)));
            else if (file.starts_with("empty"))
                writeFileBytes(place.file(file), {});
            else if (file.starts_with("short"))
                writeFileBytes(place.file(file), std::vector<unsigned char>(39, 1));
            else
                writeFileBytes(place.file(file), frames);
        }
        const auto before = entriesBelow(place.path());
        sigplugFailAllocationAt(c.failAllocation);
        const Outcome run = decimate(*c.input ? place.file(c.input) : "", c.d, c.c);
        sigplugFailAllocationAt(0);
        EXPECT_EQ(run.code, c.expected);
        EXPECT_EQ(run.result.real, -7.0) << "the result is not written on failure";
        auto after = entriesBelow(place.path());
        EXPECT_EQ(after, before) << "nothing created or removed";
        for (const std::string& file : c.files) {
            if (file.find_first_of("/>") == std::string::npos && !file.starts_with("empty") &&
                !file.starts_with("short")) {
                EXPECT_EQ(readFileBytes(place.file(file)), frames) << file << " untouched";
            }
        }
    }
}

// A temporary the system will not lengthen (here under a file-size limit
// below the input's length) gives InsufficientMemory, and nothing is left.
TEST_F(DecimateFunction, TemporaryThatCannotBeLengthenedGivesInsufficientMemory)
{
    writeFileBytes(dir.file("sig.raw"), std::vector<unsigned char>(4000, 3));
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit lowered = saved;
    lowered.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const Outcome run = decimate(dir.file("sig.raw"), 1, 1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(run.code, InsufficientMemory);
    EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"sig.raw"}));
}

// Where a later step fails, the output created so far stays; the
// temporary never remains.
TEST_F(DecimateFunction, NoTemporaryRemainsAfterSuccessOrFailure)
{
    writeFileBytes(dir.file("sig.raw"), std::vector<unsigned char>(400, 3));
    ASSERT_EQ(decimate(dir.file("sig.raw"), 1, 2).code, Success);
    EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"sig.raw", "sigdec.bin"}));
    writeFileBytes(dir.file("bad.raw"), std::vector<unsigned char>(3, 3));
    ASSERT_EQ(decimate(dir.file("bad.raw"), 1, 2).code, InsufficientMemory);
    EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"sig.raw", "sigdec.bin", "bad.raw"}));
}

// The temporary has no name while it is open, so it cannot outlive the
// process either; its name must be free, and stays free.
TEST_F(DecimateFunction, TemporaryIsExclusiveAndNamelessWhileOpen)
{
    {
        BinaryFile temporary = BinaryFile::createTemporary(dir.file("x.tmp").c_str());
        ASSERT_TRUE(temporary.isOpen());
        EXPECT_FALSE(fs::exists(dir.file("x.tmp")));
        EXPECT_TRUE(temporary.setLength(10));
        EXPECT_EQ(temporary.writeAt("abc", 3, 4), 3);
        char back[3] = {};
        EXPECT_EQ(temporary.readAt(back, 3, 4), 3);
        EXPECT_EQ(std::memcmp(back, "abc", 3), 0);
    }
    writeFileText(dir.file("x.tmp"), "mine");
    EXPECT_FALSE(BinaryFile::createTemporary(dir.file("x.tmp").c_str()).isOpen());
    EXPECT_EQ(readFileText(dir.file("x.tmp")), "mine");
}

// The base ends at the last "." of the file's own name; a name without one
// is its own base. The temporary's name shows by a file that blocks it.
TEST_F(DecimateFunction, DerivedNamesBesideTheInput)
{
    const std::string longFolder(200, 'f');
    const struct {
        std::string input, temporary, output;
    } cases[] = {
        {"sig.raw", "sig.tmp", "sigdec.bin"},
        {"data.v1/sig", "data.v1/sig.tmp", "data.v1/sigdec.bin"},
        {"data.v1/sig.raw", "data.v1/sig.tmp", "data.v1/sigdec.bin"},
        {"sig", "sig.tmp", "sigdec.bin"},
        {"a.b.c", "a.b.tmp", "a.bdec.bin"},
        {"sig.", "sig.tmp", "sigdec.bin"},
        {"d.x/.hidden", "d.x/.tmp", "d.x/dec.bin"},
        // Derived names of any length: the whole path is past 400 characters.
        {longFolder + "/" + longFolder + ".y/" + std::string(120, 's') + ".raw",
         longFolder + "/" + longFolder + ".y/" + std::string(120, 's') + ".tmp",
         longFolder + "/" + longFolder + ".y/" + std::string(120, 's') + "dec.bin"},
    };
    const std::vector<unsigned char> frames(24, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir place;
        fs::create_directories(fs::path(place.file(c.input)).parent_path());
        writeFileBytes(place.file(c.input), frames);
        writeFileText(place.file(c.temporary), "taken");
        EXPECT_EQ(decimate(place.file(c.input), 1, 2).code, ErrorOpeningFile);
        EXPECT_EQ(readFileText(place.file(c.temporary)), "taken");
        fs::remove(place.file(c.temporary));

        const auto before = entriesBelow(place.path());
        const Outcome run = decimate(place.file(c.input), 1, 2);
        EXPECT_EQ(run.code, Success);
        EXPECT_EQ(run.result.real, 3.0);
        auto expected = before;
        expected.insert(c.output);
        EXPECT_EQ(entriesBelow(place.path()), expected);
        EXPECT_EQ(readFileBytes(place.file(c.output)).size(), 12u);
    }

    // A derived name the system cannot open: its last component is too long
    // for the output, though not for the input or the temporary.
    TempDir place;
    const std::string input = place.file(std::string(249, 'n') + ".raw");
    writeFileBytes(input, frames);
    EXPECT_EQ(decimate(input, 1, 2).code, ErrorOpeningFile);
    EXPECT_EQ(entriesBelow(place.path()).size(), 1u);
}

TEST_F(DecimateFunction, EveryAllocationFailureGivesInsufficientMemory)
{
    writeFileBytes(dir.file("sig.raw"), std::vector<unsigned char>(1000, 9));
    const int allocations = expectEachAllocationFailureGivesInsufficientMemory([&] {
        fs::remove(dir.file("sigdec.bin"));
        const uint32_t code = decimate(dir.file("sig.raw"), 2, 3).code;
        if (code != Success) {
            EXPECT_EQ(entriesBelow(dir.path()), std::set<std::string>{"sig.raw"}) << "nothing created";
        }
        return code;
    });
    EXPECT_GE(allocations, 6); // the five per-channel arrays and the block buffer at least
}

namespace {

// Signals that exercise the filter: noise, full-scale square waves whose
// overshoot is clipped, and slow ramps, each channel its own.
std::vector<unsigned char> testSignal(int channels, int frames, int extraBytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int16_t> samples(static_cast<std::size_t>(channels) * frames);
    for (int c = 0; c < channels; ++c) {
        const int kind = (c + static_cast<int>(seed)) % 3;
        const int period = 10 + c * 7;
        for (int n = 0; n < frames; ++n) {
            int16_t v;
            if (kind == 0)
                v = static_cast<int16_t>(random());
            else if (kind == 1)
                v = (n / period) % 2 ? int16_t{-32768} : int16_t{32767};
            else
                v = static_cast<int16_t>((n * 37 + c * 1000) % 20000 - 10000);
            samples[static_cast<std::size_t>(n) * channels + c] = v;
        }
    }
    auto bytes = samplesToBytes(samples);
    for (int k = 0; k < extraBytes; ++k)
        bytes.push_back(static_cast<unsigned char>(random()));
    return bytes;
}

} // namespace

// Byte for byte against a model written in numpy from the arithmetic, for
// partial trailing frames, channel counts around the groups the filter runs
// side by side, and block sizes from one frame (one request per frame) up,
// including blocks that are no whole number of frames and factors wider
// than a block.
TEST_F(DecimateFunction, MatchesTheModelForEveryBlockSize)
{
    const struct {
        int channels, frames, extraBytes;
        int64_t factor;
    } cases[] = {
        {1, 1000, 1, 2}, {2, 2500, 3, 3}, {3, 1234, 5, 7}, {5, 777, 0, 4},
        {6, 300, 11, 3}, {4, 1, 7, 2},    {2, 120, 1, 50}, {6, 2, 0, 3},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE("C " + std::to_string(c.channels) + " M " + std::to_string(c.factor) + " frames " +
                     std::to_string(c.frames));
        const std::string input = dir.file("sig.raw");
        writeFileBytes(input, testSignal(c.channels, c.frames, c.extraBytes, seed++));
        const auto model = runOracle("datafiles/decimate_model.py", {},
                                     {input, std::to_string(c.factor), std::to_string(c.channels)});
        ASSERT_EQ(model.size(), 2u);
        const std::vector<unsigned char> expected(model[0].begin(), model[0].end());
        const int64_t frameBytes = 2 * c.channels;
        for (const int64_t blockBytes :
             {frameBytes, 3 * frameBytes, 7 * frameBytes + 1, 11 * frameBytes, 64 * frameBytes, decimateBlockBytes}) {
            const DecimationOutcome run = decimateFile(input.c_str(), c.factor, c.channels, blockBytes);
            EXPECT_EQ(run.code, Success) << "block " << blockBytes;
            EXPECT_EQ(run.frames, model[1][0]) << "block " << blockBytes;
            EXPECT_EQ(readFileBytes(dir.file("sigdec.bin")), expected) << "block " << blockBytes;
            EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"sig.raw", "sigdec.bin"}));
        }
    }
}

// By name, as a host calls it: the result is the number of frames, an
// error has its registered message.
TEST_F(DecimateFunction, ResultAndErrorThroughTheEntry)
{
    writeFileBytes(dir.file("sig.raw"), samplesToBytes(std::vector<int16_t>(60, 1000)));
    const Called run = callByName("Decimate", {dir.file("sig.raw"), 2, 1});
    EXPECT_EQ(run.code, Success) << run.message;
    EXPECT_EQ(run.scalar.real, 20.0);
    EXPECT_EQ(run.scalar.imag, 0.0);
    EXPECT_EQ(readFileBytes(dir.file("sigdec.bin")).size(), 40u);

    const Called refused = callByName("Decimate", {dir.file("sig.raw"), 0.9, 1});
    EXPECT_NE(refused.code, Success);
    EXPECT_EQ(refused.message,
              "Decimate: D and C must be >1: D = 0; D must be at least 1 (points skipped per sample)");
}
