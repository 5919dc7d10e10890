// The data-file functions together: as a host calls them by name, through
// their registered kinds, and the registered messages of their error codes;
// on a device that is full; and on files that are not regular files.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles/decimate.h"
#include "tests/datafiles/datafile_calls.h"
#include "tests/support/small_device.h"
#include "tests/support/temp_dir.h"

namespace {

class DataFilesThroughTheEntry : public PluginTest {
protected:
    TempDir dir;
    ScopedWorkingDirectory inside{dir.path()};

    // A call that must succeed, and says nothing beyond its result.
    Called call(const char* name, const std::vector<Argument>& arguments)
    {
        Called called = callByName(name, arguments);
        EXPECT_EQ(called.code, Success) << called.message;
        EXPECT_STREQ(sigplugCallNote()->warning, "") << name;
        return called;
    }
};

} // namespace

TEST_F(DataFilesThroughTheEntry, WritesAndReadsBack)
{
    call("WriteBin", {"m.bin", 0, HostArray::matrix({{1, -2}, {300, 4.5}}), 1});
    const Called read = call("ReadBin", {"m.bin", 0, 2, 2, 1});
    EXPECT_FALSE(read.array.isComplex());
    ASSERT_EQ(read.array.rows(), 2);
    ASSERT_EQ(read.array.cols(), 2);
    EXPECT_EQ(bitsOf(read.array.real(0)), bitsOf({1, 300}));
    EXPECT_EQ(bitsOf(read.array.real(1)), bitsOf({-2, 4}));
    const Called length = call("FileLen", {"m.bin"});
    EXPECT_EQ(length.scalar.real, 8.0);
    EXPECT_EQ(length.scalar.imag, 0.0);
    call("WriteWav", {"t.wav", HostArray::matrix({{1, 2}, {3, 4}, {5, 6}}), 8000.5, 2});
    const Called header = call("ReadWavHdr", {"t.wav"});
    const Called data = call("ReadWavDat", {"t.wav", header.array});
    EXPECT_FALSE(data.array.isComplex());
    ASSERT_EQ(data.array.rows(), 3);
    ASSERT_EQ(data.array.cols(), 2);
    EXPECT_EQ(bitsOf(data.array.real(0)), bitsOf({1, 3, 5}));
    EXPECT_EQ(bitsOf(data.array.real(1)), bitsOf({2, 4, 6}));
    call("WriteStr", {"s.txt", 0, codeVector("50%")});
    call("WriteFor", {"s.txt", 1, HostArray::matrix({{1, 2, 3}}), codeVector("%4.1f"), 2});
    call("WriteForM", {"s.txt", 1, HostArray::matrix({{1, 2}}), codeVector("%g %g")});
    EXPECT_EQ(readFileText(dir.file("s.txt")), "50%\n 1.0 2.0\n 3.0\n12\n");
}

TEST_F(DataFilesThroughTheEntry, ErrorCodesHaveTheirRegisteredMessages)
{
    writeFileText(dir.file("plain.txt"), "not a sound");
    const HostArray floatHeader = HostArray::column({3, 1, 8000, 16, 4, 44});
    const HostArray one = HostArray::column({1});
    const HostArray integerFormat = codeVector("%d");
    const struct {
        const char* name;
        std::vector<Argument> arguments;
        const char* message;
    } cases[] = {
        {"ReadWavHdr", {"plain.txt"}, "ReadWavHdr: not a wave file \"plain.txt\""},
        {"ReadWavDat", {"plain.txt", floatHeader},
         "ReadWavDat: data is not in PCM format: hdr gives format tag 0x0003 (IEEE float) and 16 bits per "
         "sample; only tag 1 (PCM) of 8 or 16 bits is read"},
        {"ReadBin", {"absent.bin", 0, 1, 1, 1},
         "ReadBin: error opening file \"absent.bin\": No such file or directory"},
        {"ReadBin", {"plain.txt", 0, 1, 1, 10},
         "ReadBin: no such data type: datatype = 10; the types are 0 (char) to 9 (uchar)"},
        {"WriteFor", {"out.txt", 0, one, integerFormat, 1},
         "WriteFor: no such data type: Fstring is \"%d\"; a format converts one number with %e, %E, %f, %g "
         "or %G"},
        {"WriteWav", {"out.wav", one, 8000, 3},
         "WriteWav: no such data type: datatype = 3; 1 for 8 bit, 2 for 16 bit"},
    };
    for (const auto& c : cases) {
        const Called refused = callByName(c.name, c.arguments);
        EXPECT_NE(refused.code, Success) << c.message;
        EXPECT_EQ(refused.message, c.message);
    }
}

namespace {

using Bytes = std::vector<unsigned char>;

class DataFilesOnAFullDevice : public PluginTest {
protected:
    SmallDevice device{256 * 1024};
    std::string path = device.file("out");
};

// Each writer with more than the device can take, overwriting (A = 0) or
// appending (A = 1).
const HostArray manyValues = HostArray::generated(60000, 2, [](int32_t r, int32_t c) { return r * 2 + c + 0.25; });
const HostArray longText = HostArray::column(std::vector<double>(300000, 'a'));

struct Writer {
    const char* what;
    std::function<uint32_t(const std::string&, double)> call;
};

const Writer writers[] = {
    {"WriteBin float64", [](const std::string& f, double a) { return writeBin(f, a, manyValues, 4); }},
    {"WriteBin int16", [](const std::string& f, double a) { return writeBin(f, a, manyValues, 1); }},
    {"WriteFor", [](const std::string& f, double a) { return writeFor(f, a, manyValues, "%.17g ", 3); }},
    {"WriteForM", [](const std::string& f, double a) { return writeForM(f, a, manyValues, "%12.6f %g"); }},
    {"WriteStr", [](const std::string& f, double a) { return writeStr(f, a, longText); }},
};

} // namespace

// A failed append takes back what it wrote: the file is as it was, so that
// later appends stay aligned (20000 bytes stayed 20000, not 20480; 22 bytes
// of text stayed 22, not 4096).
TEST_F(DataFilesOnAFullDevice, AFailedAppendLeavesTheFileAsItWas)
{
    ASSERT_TRUE(device.mounted()) << device.why();
    for (const Writer& w : writers) {
        for (const std::size_t size : {20000, 22}) {
            SCOPED_TRACE(std::string(w.what) + ", " + std::to_string(size) + " bytes");
            Bytes before(size);
            for (std::size_t k = 0; k < size; ++k)
                before[k] = static_cast<unsigned char>(k * 7 + 1);
            writeFileBytes(path, before);
            ASSERT_TRUE(device.fillLeaving(0));
            EXPECT_EQ(w.call(path, 1), ErrorReadingFile);
            EXPECT_TRUE(readFileBytes(path) == before);
            device.empty();
        }
    }
}

// A failed overwrite leaves an empty file, not a part that looks whole.
TEST_F(DataFilesOnAFullDevice, AFailedOverwriteLeavesAnEmptyFile)
{
    ASSERT_TRUE(device.mounted()) << device.why();
    std::vector<Writer> overwriters(std::begin(writers), std::end(writers));
    overwriters.push_back({"WriteWav", [](const std::string& f, double) {
                               return writeWav(f, manyValues.get(), 8000, 2);
                           }});
    for (const Writer& w : overwriters) {
        SCOPED_TRACE(w.what);
        writeFileBytes(path, Bytes(5000, 9));
        ASSERT_TRUE(device.fillLeaving(64 * 1024));
        EXPECT_EQ(w.call(path, 0), ErrorReadingFile);
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
        device.empty();
    }
}

// A failed Decimate (room for the temporary, none for all of the output)
// leaves an output with the whole frames it reached and nothing after them:
// never one of full length that FileLen cannot tell from a good one.
TEST_F(DataFilesOnAFullDevice, AFailedDecimateLeavesNoOutputOfFullLength)
{
    ASSERT_TRUE(device.mounted()) << device.why();
    Bytes samples(64 * 1024);
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<unsigned char>(k * 13 % 251);
    TempDir roomy;
    writeFileBytes(roomy.file("sig.raw"), samples);
    ASSERT_EQ(decimateFile(roomy.file("sig.raw").c_str(), 2, 1, 4096).code, Success);
    const Bytes good = readFileBytes(roomy.file("sigdec.bin"));
    ASSERT_EQ(good.size(), samples.size() / 2);

    writeFileBytes(device.file("sig.raw"), samples);
    // The temporary's 64 KiB and 16 KiB of the output's 32 KiB.
    ASSERT_TRUE(device.fillLeaving(80 * 1024));
    EXPECT_EQ(decimateFile(device.file("sig.raw").c_str(), 2, 1, 4096).code, InsufficientMemory);
    const Bytes reached = readFileBytes(device.file("sigdec.bin"));
    EXPECT_LT(reached.size(), good.size());
    EXPECT_EQ(reached.size() % 2, 0u) << "whole frames only";
    EXPECT_TRUE(std::equal(reached.begin(), reached.end(), good.begin())) << "the frames it reached are good";
    EXPECT_FALSE(std::filesystem::exists(device.file("sig.tmp")));
}

namespace {

class SpecialFiles : public PluginTest {
protected:
    TempDir dir;
};

} // namespace

// Every call that takes a file name, on a FIFO nobody writes or reads, on a
// directory and on a device: refused at opening (1) where a regular file is
// needed, at once, never waiting for the FIFO's other end; FileLen of a
// directory is no length. A writer that overwrites or appends writes a
// device in place, as a stream.
TEST_F(SpecialFiles, AreRefusedAtOpeningWhereARegularFileIsNeeded)
{
    const std::string fifo = dir.file("pipe.raw");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.raw");
    std::filesystem::create_directory(folder);
    writeFileBytes(dir.file("sig.raw"), Bytes(400, 1));
    ASSERT_EQ(::mkfifo(dir.file("sigdec.bin").c_str(), 0600), 0);

    const HostArray x = HostArray::column({1.5, 2.5});
    const HostArray hdr = HostArray::column({1, 1, 8000, 16, 4, 44});
    const struct {
        const char* what;
        std::function<uint32_t(const std::string&)> call;
        uint32_t onDevice; // /dev/null
    } calls[] = {
        {"FileLen", [](const std::string& f) { double n = -1; return fileLen(f, n); }, ErrorOpeningFile},
        {"ReadBin", [](const std::string& f) { HostArray r; return readBin(r, f, scalar(0), 1, 1, 1); },
         ErrorOpeningFile},
        {"ReadWavHdr", [](const std::string& f) { HostArray r; return readWavHdr(r, f); }, ErrorOpeningFile},
        {"ReadWavDat", [&](const std::string& f) { HostArray r; return readWavDat(r, f, hdr); }, ErrorOpeningFile},
        {"Decimate", [](const std::string& f) { return decimateFile(f.c_str(), 2, 1).code; }, ErrorOpeningFile},
        {"WriteBin", [&](const std::string& f) { return writeBin(f, 0, x, 4); }, Success},
        {"WriteBin appending", [&](const std::string& f) { return writeBin(f, 1, x, 4); }, Success},
        {"WriteWav", [&](const std::string& f) { return writeWav(f, x.get(), 8000, 2); }, Success},
        {"WriteStr", [](const std::string& f) { return writeStr(f, 1, codeVector("a")); }, Success},
        {"WriteFor", [&](const std::string& f) { return writeFor(f, 0, x, "%g", 1); }, Success},
        {"WriteForM", [&](const std::string& f) { return writeForM(f, 1, x, "%g"); }, Success},
    };
    // A call that waits is ended by the alarm, and the test with it.
    ::alarm(60);
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(fifo), ErrorOpeningFile) << "a FIFO";
        EXPECT_EQ(c.call(folder), ErrorOpeningFile) << "a directory";
        EXPECT_EQ(c.call("/dev/null"), c.onDevice) << "a device";
    }
    // Decimate's output a FIFO: refused as well.
    EXPECT_EQ(decimateFile(dir.file("sig.raw").c_str(), 2, 1).code, ErrorOpeningFile);
    ::alarm(0);
    struct stat status;
    ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is left as it is";
}
