// What each user function says of a call beyond its code, as the sheet
// runner shows it after the registered message, and the warnings after
// success; run in-process, so that full devices and files the Windows leg
// cannot have are in reach.
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "host/call_note.h"
#include "runner/registered_call.h"
#include "runner/sheet_runner.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/plugin_test.h"
#include "tests/support/small_device.h"
#include "tests/support/temp_dir.h"

extern "C" int32_t libraryEntryPoint(void* module, uint32_t notification, void* reserved);

namespace {

class CallNotes : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_EQ(libraryEntryPoint(nullptr, 1, nullptr), 1);
        useCallNotes(&sigplugCallNote);
    }
    void TearDown() override
    {
        useCallNotes(nullptr);
        PluginTest::TearDown();
    }

    // Runs the sheet in the folder; the first line of what it wrote to
    // standard error, or all of it when all is asked for.
    std::string run(const std::string& sheet, const std::string& folder, bool all = false)
    {
        const ScopedWorkingDirectory here(folder);
        std::ostringstream out, err;
        SheetRunner(out, err).run("-e", sheet);
        const std::string text = err.str();
        return all ? text : text.substr(0, text.find('\n'));
    }

    struct Case {
        const char* sheet;
        const char* message; // the first line of standard error after "-e:1:COLUMN: "
    };

    void expectMessages(const std::string& folder, std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            const std::string line = run(c.sheet, folder);
            EXPECT_EQ(line.substr(line.find(": ") + 2), c.message) << c.sheet;
        }
    }
};

} // namespace

TEST_F(CallNotes, ArgumentsOutsideTheirRangeAreNamedWithTheRange)
{
    TempDir dir;
    writeFileBytes(dir.file("ok.bin"), Bytes(16, 1));
    expectMessages(
        dir.path(),
        {
            {"Window(1, -3)", "Window: insufficient memory: n = -3; n must be at least 1"},
            {"Window(9.5, 4)", "Window: no such window: w = 9; the windows are 0 (box) to 6 (flattop)"},
            {"PSD([1; 2] + 1i, 1, 1, 2, 1)", "PSD: argument must be real: X has an imaginary part"},
            {"PSD([1; 2; 3], 1, 1, 0, 1)", "PSD: wrong array size: n = 0; a segment has at least 1 point"},
            {"PowerSpectrum([1; 2; 3], 1, 4, 1)",
             "PowerSpectrum: wrong array size: n = 4 points a segment, and X has 3 rows"},
            {"Coherence([1; 2; 3], [1; 2], 1, 2, 1)",
             "Coherence: wrong array size: Z has 2 rows, fewer than the 3 of X"},
            {"TransferFunction([1; 2; 3], [1; 2; 3], 1, 2, 8)",
             "TransferFunction: no such window: w = 8; the windows are 0 (box) to 6 (flattop)"},
            {"Butterworth([1; 2; 3], 0, 0.1, 1)", "Butterworth: interrupted: N = 0 stages; N must be at least 1"},
            {"Butterworth([1; 2; 3], 2, 0.5, 1)",
             "Butterworth: corner frequency not between 0.0 and 0.5: F = 0.5; F must lie strictly between 0 and "
             "0.5 (a fraction of the sample rate)"},
            {"Butterworth([1; 2; 3], 2, 0.1, 3)",
             "Butterworth: filter parameter out of range: A = 3; A is 1 for a low pass, 2 for a high pass"},
            {"MakeFilter([1; 2], 5, 0, 1, 2, 0.1, 0)",
             "MakeFilter: filter parameter out of range: ft = 5; ft is 1 (Bessel), 2 (Butterworth), 3 "
             "(Chebyshev) or 4 (resonator)"},
            {"MakeFilter([1; 2], 2, 0, 0, 2, 0.1, 0)",
             "MakeFilter: filter parameter out of range: pt = 0; pt is 1 (low pass), 2 (high pass), 3 (band "
             "pass) or 4 (band stop)"},
            {"MakeFilter([1; 2], 2, 0, 1, 2, 0.7, 0)",
             "MakeFilter: corner frequency not between 0.0 and 0.5: f1 = 0.7; f1 must be above 0 and at most 0.5"},
            {"MakeFilter([1; 2], 2, 0, 1, 2, 0.1, -0.1)",
             "MakeFilter: corner frequency not between 0.0 and 0.5: f2 = -0.1; f2 must be from 0 to 0.5, also "
             "where unused"},
            {"MakeFilter([1; 2], 3, 1, 1, 2, 0.1, 0)",
             "MakeFilter: filter parameter out of range: p = 1; a Chebyshev filter's pass-band ripple p (in dB) "
             "must be below 0"},
            {"MakeFilter([1; 2], 4, 10, 2, 2, 0.1, 0)",
             "MakeFilter: filter parameter out of range: pt = 2; a resonator is a band pass (pt = 3) or a band "
             "stop (pt = 4)"},
            {"MakeFilter([1; 2], 1, 0, 1, 11, 0.1, 0)",
             "MakeFilter: filter parameter out of range: N = 11; the order N is 1 to 10"},
            {"MakeFilter([1; 2], 4, 1, 3, 0, 0.01, 0)",
             "MakeFilter: filter parameter out of range: the designer refused vorkel -Re 1 -Bp -a 0.01 (its "
             "reasons are on standard error)"},
            {"Resample([1; 2], 0, 1, 1)", "Resample: wrong array size: Y has 2 rows; a spline needs at least 3"},
            {"Resample([1; 2; 3; 4], 0, 0, 1)",
             "Resample: wrong array size: dX = 0; the spacing dX must be positive and finite"},
            {"Resample([1; 2; 3; 4], 0, 1, -1/0)",
             "Resample: wrong array size: dXB = -inf; the spacing dXB must be positive and finite"},
            {"Resample([1; 2; 3; 4], 0, 1, 100)",
             "Resample: wrong array size: dX / dXB x 4 rows of Y gives 0 values; the result needs at least 1"},
            // C = 1 is fine: the fault is D.
            {"Decimate(\"ok.bin\", 0, 1)",
             "Decimate: D and C must be >1: D = 0; D must be at least 1 (points skipped per sample)"},
            {"Decimate(\"ok.bin\", 1, 0)", "Decimate: D and C must be >1: C = 0 channels; C must be at least 1"},
            {"ReadBin(\"ok.bin\", -1, 1, 1, 4)",
             "ReadBin: error reading from file \"ok.bin\": S = -1 rows; the first row must be at least 0"},
            {"ReadBin(\"ok.bin\", 0, 0, 1, 4)",
             "ReadBin: error reading from file \"ok.bin\": R = 0 rows; R must be at least 1"},
            {"ReadBin(\"ok.bin\", 0, 1, -2, 4)",
             "ReadBin: error reading from file \"ok.bin\": C = -2 columns; C must be at least 1"},
            {"ReadBin(\"ok.bin\", 0, 2147483647, 2, 4)",
             "ReadBin: insufficient memory: R x C = 4294967294 values; a result holds at most 2147483647 numbers"},
            {"ReadBin(\"ok.bin\", 0, 1, 1, 10)",
             "ReadBin: no such data type: datatype = 10; the types are 0 (char) to 9 (uchar)"},
            {"WriteBin(\"o.bin\", 0, [1], -1)",
             "WriteBin: no such data type: datatype = -1; the types are 0 (char) to 9 (uchar)"},
            {"WriteFor(\"o.txt\", 0, [1], str2vec(\"%123456789012.3f\"), 1)",
             "WriteFor: wrong array size: Fstring holds more than 15 characters"},
            {"WriteFor(\"o.txt\", 0, [1], str2vec(\"%s\"), 1)",
             "WriteFor: no such data type: Fstring is \"%s\"; a format converts one number with %e, %E, %f, %g "
             "or %G"},
            {"WriteFor(\"o.txt\", 0, [1], str2vec(\"%f\"), 0)",
             "WriteFor: wrong array size: cols = 0; a line holds at least 1 value"},
            {"WriteForM(\"o.txt\", 0, [1, 2], str2vec(\"%f\\t%d\"))",
             "WriteForM: no such data type: column 1's format is \"%d\"; a format converts one number with %e, "
             "%E, %f, %g or %G"},
            {"WriteWav(\"o.wav\", [1], 8000, 3)", "WriteWav: no such data type: datatype = 3; 1 for 8 bit, 2 for 16 bit"},
            {"WriteWav(\"o.wav\", transpose(range(1, 40000)), 8000, 2)",
             "WriteWav: wrong array size: data has 40000 columns, 80000 bytes a frame; a WAVE file's frame holds "
             "at most 65535 bytes"},
        });
}

TEST_F(CallNotes, WaveDataNamesWhatTheHeaderDescribes)
{
    TempDir dir;
    writeFileBytes(dir.file("pcm24.wav"), waveFile({formatChunk(1, 2, 48000, 24), {"data", Bytes(12, 0)}}));
    writeFileBytes(dir.file("ext.wav"), waveFile({formatChunk(0xFFFE, 2, 48000, 24, 24), {"data", Bytes(12, 0)}}));
    writeFileBytes(dir.file("float.wav"), waveFile({formatChunk(3, 1, 8000, 32), {"data", Bytes(8, 0)}}));
    writeFileBytes(dir.file("short.wav"), truncated(waveFile({formatChunk(1, 1, 8000, 16), {"data", Bytes(100, 0)}}), 48));
    writeFileText(dir.file("plain.txt"), "not a sound");
    expectMessages(
        dir.path(),
        {
            {"ReadWavDat(\"ext.wav\", ReadWavHdr(\"ext.wav\"))",
             "ReadWavDat: data is not in PCM format: hdr gives format tag 0xFFFE (extensible) and 24 bits per "
             "sample; only tag 1 (PCM) of 8 or 16 bits is read"},
            {"ReadWavDat(\"float.wav\", ReadWavHdr(\"float.wav\"))",
             "ReadWavDat: data is not in PCM format: hdr gives format tag 0x0003 (IEEE float) and 32 bits per "
             "sample; only tag 1 (PCM) of 8 or 16 bits is read"},
            {"ReadWavDat(\"pcm24.wav\", ReadWavHdr(\"pcm24.wav\"))",
             "ReadWavDat: error reading from file \"pcm24.wav\": hdr gives 24 bits per sample; only 8 or 16 bits "
             "are read"},
            {"ReadWavDat(\"short.wav\", ReadWavHdr(\"short.wav\"))",
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 100 data bytes from byte 44, and the "
             "file holds 48 bytes"},
            {"ReadWavDat(\"short.wav\", [1; 2])",
             "ReadWavDat: wrong array size: hdr has 2 x 1 elements; ReadWavHdr gives 6 x 1"},
            {"ReadWavDat(\"short.wav\", [1; 0; 8000; 16; 4; 44])",
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 0 channels"},
            {"ReadWavDat(\"short.wav\", [1; 1; 8000; 16; 1; 44])",
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 1 data byte, not a whole sample"},
            {"ReadWavDat(\"short.wav\", [1; 2; 8000; 16; 2; 44])",
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 2 data bytes, not a whole frame of 2 "
             "channels"},
            {"ReadWavHdr(\"plain.txt\")", "ReadWavHdr: not a wave file \"plain.txt\""},
        });
}

TEST_F(CallNotes, FileErrorsNameTheFileThatFailedAndTheSystemsReason)
{
    TempDir dir;
    writeFileBytes(dir.file("sig.raw"), Bytes(400, 1));
    writeFileBytes(dir.file("held.raw"), Bytes(400, 1));
    writeFileBytes(dir.file("held.tmp"), {});
    writeFileBytes(dir.file("one.raw"), Bytes(1, 1));
    std::filesystem::create_directory(dir.file("sigdec.bin"));
    std::filesystem::create_directory(dir.file("filtin.txt"));
    expectMessages(
        dir.path(),
        {
            {"FileLen(\"no such.bin\")", "FileLen: error opening file \"no such.bin\": No such file or directory"},
            {"WriteBin(\"none/o.bin\", 0, [1], 4)",
             "WriteBin: error opening file \"none/o.bin\": No such file or directory"},
            // Decimate's own files by their names, the input's when it failed.
            {"Decimate(\"none.raw\", 1, 1)", "Decimate: error opening file \"none.raw\": No such file or directory"},
            {"Decimate(\"held.raw\", 1, 1)", "Decimate: error opening file \"held.tmp\": File exists"},
            {"Decimate(\"sig.raw\", 1, 1)", "Decimate: error opening file \"sigdec.bin\": Is a directory"},
            {"Decimate(\"one.raw\", 1, 1)",
             "Decimate: insufficient memory: \"one.raw\" holds 1 byte, less than a frame of 1 channel"},
            {"MakeFilter([1; 2], 2, 0, 1, 2, 0.1, 0)",
             "MakeFilter: error opening file \"filtin.txt\": Is a directory"},
            {"ReadBin(\"/proc/self/mem\", 0, 1, 1, 4)",
             "ReadBin: error reading from file \"/proc/self/mem\": Input/output error"},
            // Writers: what failed was a write.
            {"WriteBin(\"/dev/full\", 0, [1], 4)",
             "WriteBin: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteBin(\"/dev/full\", 0, [1; 2], 1)",
             "WriteBin: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteStr(\"/dev/full\", 1, str2vec(\"a\"))",
             "WriteStr: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteFor(\"/dev/full\", 0, [1], str2vec(\"%f\"), 1)",
             "WriteFor: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteForM(\"/dev/full\", 0, [1], str2vec(\"%f\"))",
             "WriteForM: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteWav(\"/dev/full\", [1], 8000, 2)",
             "WriteWav: error reading from file \"/dev/full\": writing failed: No space left on device"},
        });
}

TEST_F(CallNotes, DecimateNamesTheDerivedFileThatRanOutOfRoom)
{
    // Room for the input and the temporary, not for the output as well.
    SmallDevice small(64 * 1024);
    ASSERT_TRUE(small.mounted()) << small.why();
    const std::string here = small.file(".");
    writeFileBytes(small.file("sig.raw"), Bytes(28 * 1024, 1));
    EXPECT_EQ(run("Decimate(\"sig.raw\", 1, 1)", here),
              "-e:1:1: Decimate: insufficient memory: writing \"sigdec.bin\" failed: No space left on device");
    std::filesystem::remove(small.file("sigdec.bin"));
    std::filesystem::remove(small.file("sig.raw"));
    // No room for the temporary.
    writeFileBytes(small.file("big.raw"), Bytes(40 * 1024, 1));
    EXPECT_EQ(run("Decimate(\"big.raw\", 1, 1)", here),
              "-e:1:1: Decimate: insufficient memory: writing \"big.tmp\" failed: No space left on device");
    EXPECT_EQ(sigplugCallNote()->systemError, ENOSPC);
    EXPECT_STREQ(sigplugCallNote()->fileName, "big.tmp");
}

TEST_F(CallNotes, RefusedMemoryIsNamedBySize)
{
    TempDir dir;
    // The second array, the zero imaginary input, holds n values whatever
    // the processor's lanes (the batches' arrays hold n for each lane).
    sigplugFailAllocationAt(2);
    EXPECT_EQ(run("PSD(range(1, 64), 1, 2, 32, 1)", dir.path()),
              "-e:1:1: PSD: insufficient memory: working memory for 32 values of 8 bytes could not be had");
    standinRefuseArrayAllocationAt(1);
    EXPECT_EQ(run("CrossSpectrum(range(1, 64), range(1, 64), 2, 32, 1)", dir.path()),
              "-e:1:1: CrossSpectrum: insufficient memory: the host refused a complex result of 32 x 1");
    // The host's refusal of an empty result is the host's to explain.
    EXPECT_EQ(run("Window(1, 0)", dir.path()),
              "-e:1:1: Window: insufficient memory: the host has no empty arrays, and 0 x 1 was asked for");
    EXPECT_EQ(run("Resample([1; 2; 3], 0, 1e10, 1)", dir.path()),
              "-e:1:1: Resample: insufficient memory: a real result of 30000000000 x 1 has no size for the host");
}

TEST_F(CallNotes, EveryCallStartsWithAnEmptyNote)
{
    TempDir dir;
    EXPECT_EQ(run("FileLen(\"gone\")", dir.path()), "-e:1:1: FileLen: error opening file \"gone\": No such file or directory");
    EXPECT_EQ(sigplugCallNote()->systemError, ENOENT);
    EXPECT_STREQ(sigplugCallNote()->fileName, "gone");
    EXPECT_EQ(run("w := Window(1, 4)", dir.path(), true), "");
    const SigplugCallNote& note = *sigplugCallNote();
    EXPECT_STREQ(note.explanation, "");
    EXPECT_STREQ(note.warning, "");
    EXPECT_STREQ(note.hint, "");
    EXPECT_EQ(note.fileName, nullptr);
    EXPECT_EQ(note.systemError, 0);
}

TEST(NoteText, CutsWhatDoesNotFitAndShowsTheCut)
{
    char storage[12];
    NoteText text(storage, sizeof storage);
    text.add("0123456789abcdef");
    EXPECT_STREQ(storage, "01234567...");
    text.add("more");
    EXPECT_STREQ(storage, "01234567...") << "a full text takes nothing more";

    NoteText numbers(storage, sizeof storage);
    numbers.add(0.1);
    numbers.add(' ');
    numbers.add(int64_t{-42});
    EXPECT_STREQ(storage, "0.1 -42");
    NoteText quoted(storage, sizeof storage);
    quoted.add(Quoted{"a\"b\\\t"});
    EXPECT_STREQ(storage, "\"a\\\"b\\\\\\t\"");
}

TEST(NoteText, FileFailuresSayWhichStepFailed)
{
    startCallNote();
    errno = ENOSPC;
    EXPECT_EQ(fileFailure(ErrorReadingFile, "out.txt", "writing"), ErrorReadingFile);
    EXPECT_STREQ(sigplugCallNote()->explanation, " \"out.txt\": writing failed: No space left on device");
    errno = 0;
    fileFailure(ErrorOpeningFile, "a\nb");
    EXPECT_STREQ(sigplugCallNote()->explanation, " \"a\\nb\"") << "a failure without a system reason";
    EXPECT_STREQ(sigplugCallNote()->fileName, "a\nb");
    errno = EIO;
    fileFailure(InsufficientMemory, "x.tmp", "reading");
    EXPECT_STREQ(sigplugCallNote()->explanation, ": reading \"x.tmp\" failed: Input/output error");
    // A name too long to keep is shown cut, and is no file of the note.
    const std::string longName(9000, 'n');
    fileFailure(ErrorOpeningFile, longName.c_str());
    EXPECT_EQ(sigplugCallNote()->fileName, nullptr);
    const std::string shown = sigplugCallNote()->explanation;
    EXPECT_EQ(shown.substr(0, 3), " \"n");
    EXPECT_EQ(shown.substr(shown.size() - 4), "n...");
    startCallNote();
}

TEST_F(CallNotes, SuccessfulCallsWarnAboutWhatTheirResultsHold)
{
    TempDir dir;
    const std::string x = "x := sin(range(0, 63))\n";
    const struct {
        std::string sheet;
        std::string err; // whole
    } cases[] = {
        {x + "p := PSD(x, 1, 0, 32, 1)",
         "-e:2:6: warning: PSD: 32 of 32 values are NaN (d = 0 segments?)\np := PSD(x, 1, 0, 32, 1)\n     ^\n"},
        {x + "p := PSD(x, 0, 2, 32, 1)",
         "-e:2:6: warning: PSD: 32 of 32 values are infinite (r = 0?)\np := PSD(x, 0, 2, 32, 1)\n     ^\n"},
        {"p := PSD([1; 1; 1; 1], 0, 1, 4, 0)",
         "-e:1:6: warning: PSD: 3 of 4 values are NaN and 1 infinite (r = 0?)\np := PSD([1; 1; 1; 1], 0, 1, 4, "
         "0)\n     ^\n"},
        {x + "p := PowerSpectrum(x, 3, 1, 1)",
         "-e:2:6: warning: PowerSpectrum: 1 of 1 value is NaN (the window of n = 1 point is all 0?)\n"
         "p := PowerSpectrum(x, 3, 1, 1)\n     ^\n"},
        {x + "c := CrossSpectrum(x, x, 0, 8, 1)",
         "-e:2:6: warning: CrossSpectrum: 8 of 8 values are NaN (d = 0 segments?)\nc := CrossSpectrum(x, x, 0, 8, "
         "1)\n     ^\n"},
        {x + "h := TransferFunction(x * 0, x, 2, 8, 1)",
         "-e:2:6: warning: TransferFunction: 8 of 8 values are NaN (X has no power in those bins?)\n"
         "h := TransferFunction(x * 0, x, 2, 8, 1)\n     ^\n"},
        {x + "c := Coherence(x, x, -1, 8, 1)",
         "-e:2:6: warning: Coherence: 8 of 8 values are NaN (d = -1 segments?)\nc := Coherence(x, x, -1, 8, "
         "1)\n     ^\n"},
        // A band pass with its corners the wrong way round, as vorkel warns.
        {x + "y := MakeFilter(x, 2, 0, 3, 4, 0.15, 0.1)",
         "-e:2:6: warning: MakeFilter: the filter is unstable: a pole has |z| = 1.17\n"
         "y := MakeFilter(x, 2, 0, 3, 4, 0.15, 0.1)\n     ^\n"},
        // Warnings come before the error that ends the statement.
        {x + "y := PSD(x, 1, 0, 32, 1) + Window(7, 8)",
         "-e:2:6: warning: PSD: 32 of 32 values are NaN (d = 0 segments?)\ny := PSD(x, 1, 0, 32, 1) + Window(7, "
         "8)\n     ^\n-e:2:28: Window: no such window: w = 7; the windows are 0 (box) to 6 (flattop)\n"
         "y := PSD(x, 1, 0, 32, 1) + Window(7, 8)\n                           ^\n"},
        // What an argument held already is no news; nor is a finite result.
        {"p := PSD([1; 0/0; 1; 1], 1, 1, 4, 0)", ""},
        {"p := PSD([1; 2; 3; 4], 1 + 1/0i, 1, 4, 0)", ""},
        {x + "p := PSD(x, 1, 2, 32, 1)\ny := MakeFilter(x, 2, 0, 3, 4, 0.1, 0.15)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.sheet, dir.path(), true), c.err) << c.sheet;
}
