// What each user function says of a call beyond its code, as a host shows
// it after the registered message; run in-process, so that full devices
// and files the Windows leg cannot have are in reach.
#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "host/call_note.h"
#include "tests/datafiles/datafile_calls.h"
#include "tests/datafiles/wave_bytes.h"
#include "tests/support/plugin_test.h"
#include "tests/support/small_device.h"
#include "tests/support/temp_dir.h"

namespace {

// Calls user functions by name and compares the whole message a host would show: function name,
// registered text, then what the note adds. The registered text belongs to the error code and may
// sound unrelated, as "insufficient memory" does for a window of -3 points; the note gives the
// actual reason.
class CallNotes : public PluginTest {
protected:
    // One call and its expected message. The arguments are in the order the user function takes
    // them, and may be numbers, file names or host arrays.
    struct Case {
        const char* name;
        std::vector<Argument> arguments;
        const char* message; // the registered message and what the note adds
    };

    // The message of each call, made in the folder where its files are.
    static void expectMessages(const std::string& folder, const std::vector<Case>& cases)
    {
        // Working inside the folder lets the calls use bare file names, so the expected messages
        // need not contain the temporary folder's path.
        const ScopedWorkingDirectory here(folder);
        for (const Case& c : cases)
            EXPECT_EQ(callByName(c.name, c.arguments).message, c.message);
    }

    // A single call, for tests that set up a new state between calls or look at the note
    // afterwards.
    static std::string message(const std::string& folder, const char* name,
                               const std::vector<Argument>& arguments)
    {
        const ScopedWorkingDirectory here(folder);
        return callByName(name, arguments).message;
    }
};

} // namespace

TEST_F(CallNotes, ArgumentsOutsideTheirRangeAreNamedWithTheRange)
{
    TempDir dir;
    // The file has to exist, so that the cases on ok.bin fail for their arguments and not because
    // the file cannot be opened.
    writeFileBytes(dir.file("ok.bin"), Bytes(16, 1));
    const HostArray one = HostArray::column({1}), two = HostArray::column({1, 2}),
                    three = HostArray::column({1, 2, 3}), four = HostArray::column({1, 2, 3, 4});
    const HostArray complexTwo =
        HostArray::complexColumn(std::vector<double>{1, 2}, std::vector<double>{1, 1});
    const HostArray pair = HostArray::matrix({{1, 2}});
    // One row of 40000 columns is one frame of 40000 channels. At 16 bits that makes 80000 bytes,
    // above the 65535 a frame may hold.
    const HostArray wide = HostArray::generated(1, 40000, [](int32_t, int32_t c) { return c + 1.0; });
    // The long format has 16 characters, one over the limit of 15. The tab separates the formats
    // of the columns, and the message counts columns from 0, so "%d" is reported as column 1's.
    const HostArray longFormat = codeVector("%123456789012.3f"), stringFormat = codeVector("%s"),
                    fixedFormat = codeVector("%f"), columnFormats = codeVector("%f\t%d");
    // Passed negated as a spacing, to see that a value that is not finite is both refused and
    // printed, as "-inf".
    const double infinity = std::numeric_limits<double>::infinity();
    // Several rows depend on how a number is worked out before it is shown. A window type of 9.5
    // is reported as 9, after truncation. 2147483647 rows by 2 columns is reported as 4294967294
    // values, so the product must not be formed in 32 signed bits. Four rows at spacing 1
    // resampled to spacing 100 make 0.04 values, reported as 0.
    expectMessages(
        dir.path(),
        {
            {"Window", {1, -3}, "Window: insufficient memory: n = -3; n must be at least 1"},
            {"Window", {9.5, 4}, "Window: no such window: w = 9; the windows are 0 (box) to 6 (flattop)"},
            {"PSD", {complexTwo, 1, 1, 2, 1}, "PSD: argument must be real: X has an imaginary part"},
            {"PSD", {three, 1, 1, 0, 1}, "PSD: wrong array size: n = 0; a segment has at least 1 point"},
            {"PowerSpectrum", {three, 1, 4, 1},
             "PowerSpectrum: wrong array size: n = 4 points a segment, and X has 3 rows"},
            {"Coherence", {three, two, 1, 2, 1},
             "Coherence: wrong array size: Z has 2 rows, fewer than the 3 of X"},
            {"TransferFunction", {three, three, 1, 2, 8},
             "TransferFunction: no such window: w = 8; the windows are 0 (box) to 6 (flattop)"},
            {"Butterworth", {three, 0, 0.1, 1},
             "Butterworth: interrupted: N = 0 stages; N must be at least 1"},
            {"Butterworth", {three, 2, 0.5, 1},
             "Butterworth: corner frequency not between 0.0 and 0.5: F = 0.5; F must lie strictly between 0 and "
             "0.5 (a fraction of the sample rate)"},
            {"Butterworth", {three, 2, 0.1, 3},
             "Butterworth: filter parameter out of range: A = 3; A is 1 for a low pass, 2 for a high pass"},
            {"MakeFilter", {two, 5, 0, 1, 2, 0.1, 0},
             "MakeFilter: filter parameter out of range: ft = 5; ft is 1 (Bessel), 2 (Butterworth), 3 "
             "(Chebyshev) or 4 (resonator)"},
            {"MakeFilter", {two, 2, 0, 0, 2, 0.1, 0},
             "MakeFilter: filter parameter out of range: pt = 0; pt is 1 (low pass), 2 (high pass), 3 (band "
             "pass) or 4 (band stop)"},
            {"MakeFilter", {two, 2, 0, 1, 2, 0.7, 0},
             "MakeFilter: corner frequency not between 0.0 and 0.5: f1 = 0.7; f1 must be above 0 and at most 0.5"},
            {"MakeFilter", {two, 2, 0, 1, 2, 0.1, -0.1},
             "MakeFilter: corner frequency not between 0.0 and 0.5: f2 = -0.1; f2 must be from 0 to 0.5, also "
             "where unused"},
            {"MakeFilter", {two, 3, 1, 1, 2, 0.1, 0},
             "MakeFilter: filter parameter out of range: p = 1; a Chebyshev filter's pass-band ripple p (in dB) "
             "must be below 0"},
            {"MakeFilter", {two, 4, 10, 2, 2, 0.1, 0},
             "MakeFilter: filter parameter out of range: pt = 2; a resonator is a band pass (pt = 3) or a band "
             "stop (pt = 4)"},
            {"MakeFilter", {two, 1, 0, 1, 11, 0.1, 0},
             "MakeFilter: filter parameter out of range: N = 11; the order N is 1 to 10"},
            {"MakeFilter", {two, 4, 1, 3, 0, 0.01, 0},
             "MakeFilter: filter parameter out of range: the designer refused vorkel -Re 1 -Bp -a 0.01 (its "
             "reasons are on standard error)"},
            {"Resample", {two, 0, 1, 1},
             "Resample: wrong array size: Y has 2 rows; a spline needs at least 3"},
            {"Resample", {four, 0, 0, 1},
             "Resample: wrong array size: dX = 0; the spacing dX must be positive and finite"},
            {"Resample", {four, 0, 1, -infinity},
             "Resample: wrong array size: dXB = -inf; the spacing dXB must be positive and finite"},
            {"Resample", {four, 0, 1, 100},
             "Resample: wrong array size: dX / dXB x 4 rows of Y gives 0 values; the result needs at least 1"},
            // C = 1 is fine: the fault is D.
            {"Decimate", {"ok.bin", 0, 1},
             "Decimate: D and C must be >1: D = 0; D must be at least 1 (points skipped per sample)"},
            {"Decimate", {"ok.bin", 1, 0},
             "Decimate: D and C must be >1: C = 0 channels; C must be at least 1"},
            {"ReadBin", {"ok.bin", -1, 1, 1, 4},
             "ReadBin: error reading from file \"ok.bin\": S = -1 rows; the first row must be at least 0"},
            {"ReadBin", {"ok.bin", 0, 0, 1, 4},
             "ReadBin: error reading from file \"ok.bin\": R = 0 rows; R must be at least 1"},
            {"ReadBin", {"ok.bin", 0, 1, -2, 4},
             "ReadBin: error reading from file \"ok.bin\": C = -2 columns; C must be at least 1"},
            {"ReadBin", {"ok.bin", 0, 2147483647, 2, 4},
             "ReadBin: insufficient memory: R x C = 4294967294 values; a result holds at most 2147483647 numbers"},
            {"ReadBin", {"ok.bin", 0, 1, 1, 10},
             "ReadBin: no such data type: datatype = 10; the types are 0 (char) to 9 (uchar)"},
            {"WriteBin", {"o.bin", 0, one, -1},
             "WriteBin: no such data type: datatype = -1; the types are 0 (char) to 9 (uchar)"},
            {"WriteFor", {"o.txt", 0, one, longFormat, 1},
             "WriteFor: wrong array size: Fstring holds more than 15 characters"},
            {"WriteFor", {"o.txt", 0, one, stringFormat, 1},
             "WriteFor: no such data type: Fstring is \"%s\"; a format converts one number with %e, %E, %f, %g "
             "or %G"},
            {"WriteFor", {"o.txt", 0, one, fixedFormat, 0},
             "WriteFor: wrong array size: cols = 0; a line holds at least 1 value"},
            {"WriteForM", {"o.txt", 0, pair, columnFormats},
             "WriteForM: no such data type: column 1's format is \"%d\"; a format converts one number with %e, "
             "%E, %f, %g or %G"},
            {"WriteWav", {"o.wav", one, 8000, 3},
             "WriteWav: no such data type: datatype = 3; 1 for 8 bit, 2 for 16 bit"},
            {"WriteWav", {"o.wav", wide, 8000, 2},
             "WriteWav: wrong array size: data has 40000 columns, 80000 bytes a frame; a WAVE file's frame holds "
             "at most 65535 bytes"},
        });
}

TEST_F(CallNotes, WaveDataNamesWhatTheHeaderDescribes)
{
    TempDir dir;
    // The tag is plain PCM and only the sample size is unsupported, so this file gets the reading
    // error, while the next two, with other tags, get "not in PCM format".
    writeFileBytes(dir.file("pcm24.wav"), waveFile({formatChunk(1, 2, 48000, 24), {"data", Bytes(12, 0)}}));
    writeFileBytes(dir.file("ext.wav"), waveFile({formatChunk(0xFFFE, 2, 48000, 24, 24), {"data", Bytes(12, 0)}}));
    writeFileBytes(dir.file("float.wav"), waveFile({formatChunk(3, 1, 8000, 32), {"data", Bytes(8, 0)}}));
    // The header promises 100 data bytes from byte 44, but the file is cut at 48, which leaves 4
    // of them.
    writeFileBytes(dir.file("short.wav"), truncated(waveFile({formatChunk(1, 1, 8000, 16), {"data", Bytes(100, 0)}}), 48));
    writeFileText(dir.file("plain.txt"), "not a sound");
    // Each file's header as ReadWavHdr reads it.
    const auto header = [&](const char* file) {
        // The full path is used because the working directory is not the folder yet. EXPECT is
        // used because a lambda that returns a value cannot contain ASSERT.
        Called read = callByName("ReadWavHdr", {dir.file(file)});
        EXPECT_EQ(read.code, Success) << file << ": " << read.message;
        // read.array is a member of a local object and would not be moved implicitly, so the move
        // is spelled out.
        return std::move(read.array);
    };
    // Headers as ReadWavHdr itself gives them, so these cases follow the user's normal path: read
    // the header, then the data it describes.
    const HostArray ext = header("ext.wav"), floating = header("float.wav"), pcm24 = header("pcm24.wav"),
                    shortened = header("short.wav");
    // Headers made by hand for faults a real file would rarely show. The six elements are format
    // tag, channels, sample rate, bits per sample, data bytes and the offset of the data. One byte
    // is half a 16-bit sample; two bytes are half a frame of two channels.
    const HostArray two = HostArray::column({1, 2}), noChannels = HostArray::column({1, 0, 8000, 16, 4, 44}),
                    oneByte = HostArray::column({1, 1, 8000, 16, 1, 44}),
                    twoBytes = HostArray::column({1, 2, 8000, 16, 2, 44});
    // The headers made by hand ask for at most 4 bytes from byte 44, which the 48 bytes of
    // short.wav do hold. So the fault reported is the one in the header and not a file that is too
    // short.
    expectMessages(
        dir.path(),
        {
            {"ReadWavDat", {"ext.wav", ext},
             "ReadWavDat: data is not in PCM format: hdr gives format tag 0xFFFE (extensible) and 24 bits per "
             "sample; only tag 1 (PCM) of 8 or 16 bits is read"},
            {"ReadWavDat", {"float.wav", floating},
             "ReadWavDat: data is not in PCM format: hdr gives format tag 0x0003 (IEEE float) and 32 bits per "
             "sample; only tag 1 (PCM) of 8 or 16 bits is read"},
            {"ReadWavDat", {"pcm24.wav", pcm24},
             "ReadWavDat: error reading from file \"pcm24.wav\": hdr gives 24 bits per sample; only 8 or 16 bits "
             "are read"},
            {"ReadWavDat", {"short.wav", shortened},
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 100 data bytes from byte 44, and the "
             "file holds 48 bytes"},
            {"ReadWavDat", {"short.wav", two},
             "ReadWavDat: wrong array size: hdr has 2 x 1 elements; ReadWavHdr gives 6 x 1"},
            {"ReadWavDat", {"short.wav", noChannels},
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 0 channels"},
            {"ReadWavDat", {"short.wav", oneByte},
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 1 data byte, not a whole sample"},
            {"ReadWavDat", {"short.wav", twoBytes},
             "ReadWavDat: error reading from file \"short.wav\": hdr gives 2 data bytes, not a whole frame of 2 "
             "channels"},
            {"ReadWavHdr", {"plain.txt"}, "ReadWavHdr: not a wave file \"plain.txt\""},
        });
}

TEST_F(CallNotes, FileErrorsNameTheFileThatFailedAndTheSystemsReason)
{
    TempDir dir;
    // Each name below sets up one failure, and the expected message must name the file that
    // failed, which is not always the one the user passed.
    writeFileBytes(dir.file("sig.raw"), Bytes(400, 1));
    writeFileBytes(dir.file("held.raw"), Bytes(400, 1));
    // Decimate derives its temporary's name from the input, held.raw giving held.tmp. An existing
    // file of that name must be reported and not overwritten, hence "File exists".
    writeFileBytes(dir.file("held.tmp"), {});
    // One byte is less than a single frame, so this input opens without trouble and fails only
    // when its size is looked at.
    writeFileBytes(dir.file("one.raw"), Bytes(1, 1));
    // Directories under the names of files a function is about to create: sigdec.bin is Decimate's
    // output for sig.raw, and filtin.txt is MakeFilter's input log.
    std::filesystem::create_directory(dir.file("sigdec.bin"));
    std::filesystem::create_directory(dir.file("filtin.txt"));
    const HostArray one = HostArray::column({1}), two = HostArray::column({1, 2});
    const HostArray letter = codeVector("a"), fixedFormat = codeVector("%f");
    // /proc/self/mem can be opened, but reading at offset 0 fails because no memory is mapped
    // there, which gives a true read error. /dev/full is the counterpart for writers: it opens,
    // and each write fails for lack of space. The code for a failed write carries the registered
    // text "error reading from file", so the note has to add that it was the writing that failed.
    expectMessages(
        dir.path(),
        {
            {"FileLen", {"no such.bin"},
             "FileLen: error opening file \"no such.bin\": No such file or directory"},
            {"WriteBin", {"none/o.bin", 0, one, 4},
             "WriteBin: error opening file \"none/o.bin\": No such file or directory"},
            // Decimate's own files by their names, the input's when it failed.
            {"Decimate", {"none.raw", 1, 1},
             "Decimate: error opening file \"none.raw\": No such file or directory"},
            {"Decimate", {"held.raw", 1, 1}, "Decimate: error opening file \"held.tmp\": File exists"},
            {"Decimate", {"sig.raw", 1, 1}, "Decimate: error opening file \"sigdec.bin\": Is a directory"},
            {"Decimate", {"one.raw", 1, 1},
             "Decimate: insufficient memory: \"one.raw\" holds 1 byte, less than a frame of 1 channel"},
            {"MakeFilter", {two, 2, 0, 1, 2, 0.1, 0},
             "MakeFilter: error opening file \"filtin.txt\": Is a directory"},
            {"ReadBin", {"/proc/self/mem", 0, 1, 1, 4},
             "ReadBin: error reading from file \"/proc/self/mem\": Input/output error"},
            // Writers: what failed was a write.
            {"WriteBin", {"/dev/full", 0, one, 4},
             "WriteBin: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteBin", {"/dev/full", 0, two, 1},
             "WriteBin: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteStr", {"/dev/full", 1, letter},
             "WriteStr: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteFor", {"/dev/full", 0, one, fixedFormat, 1},
             "WriteFor: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteForM", {"/dev/full", 0, one, fixedFormat},
             "WriteForM: error reading from file \"/dev/full\": writing failed: No space left on device"},
            {"WriteWav", {"/dev/full", one, 8000, 2},
             "WriteWav: error reading from file \"/dev/full\": writing failed: No space left on device"},
        });
}

TEST_F(CallNotes, DecimateNamesTheDerivedFileThatRanOutOfRoom)
{
    // Room for the input and the temporary, not for the output as well.
    SmallDevice small(64 * 1024);
    // Without the device the rest proves nothing, so the test stops here and gives the reason.
    ASSERT_TRUE(small.mounted()) << small.why();
    // The folder of the small device itself, which becomes the working directory so that the
    // derived files are created on it.
    const std::string here = small.file(".");
    // The input takes 28 of the 64 KiB. At most 36 are left, which the temporary and the output
    // have to share.
    writeFileBytes(small.file("sig.raw"), Bytes(28 * 1024, 1));
    EXPECT_EQ(message(here, "Decimate", {"sig.raw", 1, 1}),
              "Decimate: insufficient memory: writing \"sigdec.bin\" failed: No space left on device");
    // Both files must go before the second part, or the larger input written next would not fit on
    // the device.
    std::filesystem::remove(small.file("sigdec.bin"));
    std::filesystem::remove(small.file("sig.raw"));
    // No room for the temporary.
    writeFileBytes(small.file("big.raw"), Bytes(40 * 1024, 1));
    // The 40 KiB input leaves at most 24 KiB, too little for the temporary, so the message now
    // names big.tmp instead of the output.
    EXPECT_EQ(message(here, "Decimate", {"big.raw", 1, 1}),
              "Decimate: insufficient memory: writing \"big.tmp\" failed: No space left on device");
    // The note remains readable after the call returns. Besides the text it keeps the system's
    // error number and the bare file name, so a host can use them without parsing the message.
    EXPECT_EQ(sigplugCallNote()->systemError, ENOSPC);
    EXPECT_STREQ(sigplugCallNote()->fileName, "big.tmp");
}

TEST_F(CallNotes, RefusedMemoryIsNamedBySize)
{
    // 64 values are enough for the segments of 32 used below, so the calls get past their size
    // checks and reach the allocations.
    const HostArray signal = HostArray::generated(64, 1, [](int32_t r, int32_t) { return r + 1.0; });
    const HostArray three = HostArray::column({1, 2, 3});
    // The second array, the zero imaginary input, holds n values whatever
    // the processor's lanes (the batches' arrays hold n for each lane).
    sigplugFailAllocationAt(2);
    // The size named is that of the array refused, one segment of 32 doubles, and not the total
    // the call needs.
    EXPECT_EQ(callByName("PSD", {signal, 1, 2, 32, 1}).message,
              "PSD: insufficient memory: working memory for 32 values of 8 bytes could not be had");
    // This refuses an array of the host's and not working memory, and the message differs to
    // match: it gives the shape of the result and says that it was to be complex.
    standinRefuseArrayAllocationAt(1);
    EXPECT_EQ(callByName("CrossSpectrum", {signal, signal, 2, 32, 1}).message,
              "CrossSpectrum: insufficient memory: the host refused a complex result of 32 x 1");
    // The host's refusal of an empty result is the host's to explain (the
    // runner: "the host has no empty arrays, and 0 x 1 was asked for"); the
    // note adds nothing.
    const int64_t emptyBefore = standinEmptyRequests(nullptr, nullptr);
    EXPECT_EQ(callByName("Window", {1, 0}).message, "Window: insufficient memory");
    int32_t rows = -1, cols = -1;
    // The count goes up by exactly one: the function passed the empty size on to the host, once,
    // and did not refuse it itself.
    EXPECT_EQ(standinEmptyRequests(&rows, &cols), emptyBefore + 1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 1);
    // Three rows at spacing 1e10 resampled to spacing 1 make 30000000000 values, more than a
    // 32-bit row count can hold. The size must be worked out and printed in a wider type, or the
    // message would show a wrapped number.
    EXPECT_EQ(callByName("Resample", {three, 0, 1e10, 1}).message,
              "Resample: insufficient memory: a real result of 30000000000 x 1 has no size for the host");
}

TEST_F(CallNotes, EveryCallStartsWithAnEmptyNote)
{
    TempDir dir;
    // A failing call comes first, to fill the note with a text, a file name and an error number
    // that a later call could wrongly inherit.
    EXPECT_EQ(message(dir.path(), "FileLen", {"gone"}),
              "FileLen: error opening file \"gone\": No such file or directory");
    EXPECT_EQ(sigplugCallNote()->systemError, ENOENT);
    EXPECT_STREQ(sigplugCallNote()->fileName, "gone");
    // A successful call has nothing to report, so whatever the note holds after it would be left
    // from the failure before.
    EXPECT_EQ(callByName("Window", {1, 4}).code, Success);
    const SigplugCallNote& note = *sigplugCallNote();
    // The texts of an empty note are empty strings and not null, so a host can append them without
    // a test; only the file name is null when there is none.
    EXPECT_STREQ(note.explanation, "");
    EXPECT_STREQ(note.warning, "");
    EXPECT_STREQ(note.hint, "");
    EXPECT_EQ(note.fileName, nullptr);
    EXPECT_EQ(note.systemError, 0);
}

TEST(NoteText, CutsWhatDoesNotFitAndShowsTheCut)
{
    // Room for 11 characters and the terminating zero. A text that is too long keeps its first 8
    // characters and ends in three dots.
    char storage[12];
    NoteText text(storage, sizeof storage);
    text.add("0123456789abcdef");
    EXPECT_STREQ(storage, "01234567...");
    // Once cut, the text stays closed, so later pieces cannot land after the dots and pass for a
    // continuation.
    text.add("more");
    EXPECT_STREQ(storage, "01234567...") << "a full text takes nothing more";

    // A new NoteText over the same storage starts from empty; nothing of the cut text may show.
    NoteText numbers(storage, sizeof storage);
    // The number is written in its short form, "0.1", and not with all the digits of the nearest
    // double.
    numbers.add(0.1);
    numbers.add(' ');
    numbers.add(int64_t{-42});
    EXPECT_STREQ(storage, "0.1 -42");
    NoteText quoted(storage, sizeof storage);
    // The quote, the backslash and the tab each become two characters. With the outer quotes that
    // makes 10, which still fits in the 11 available.
    quoted.add(Quoted{"a\"b\\\t"});
    EXPECT_STREQ(storage, "\"a\\\"b\\\\\\t\"");
}

TEST(NoteText, FileFailuresSayWhichStepFailed)
{
    startCallNote();
    // fileFailure takes the system's reason from errno, so the test sets errno by hand just before
    // each call whose reason it checks.
    errno = ENOSPC;
    // The code passed in comes back unchanged, so a caller can record the failure and return in a
    // single statement.
    EXPECT_EQ(fileFailure(ErrorReadingFile, "out.txt", "writing"), ErrorReadingFile);
    EXPECT_STREQ(sigplugCallNote()->explanation, " \"out.txt\": writing failed: No space left on device");
    // Zero means that the system gave no reason, and the text then ends after the file name. Each
    // failure replaces the explanation before it, although the note is not restarted in between.
    errno = 0;
    fileFailure(ErrorOpeningFile, "a\nb");
    EXPECT_STREQ(sigplugCallNote()->explanation, " \"a\\nb\"") << "a failure without a system reason";
    // The explanation shows the line break escaped, but the file name is kept as it was given, so
    // that it still names the real file.
    EXPECT_STREQ(sigplugCallNote()->fileName, "a\nb");
    errno = EIO;
    // "insufficient memory" does not lead up to a file name as "error opening file" does, so for
    // this code the explanation starts with a colon and names the step before the file.
    fileFailure(InsufficientMemory, "x.tmp", "reading");
    EXPECT_STREQ(sigplugCallNote()->explanation, ": reading \"x.tmp\" failed: Input/output error");
    // A name too long to keep is shown cut, and is no file of the note.
    const std::string longName(9000, 'n');
    fileFailure(ErrorOpeningFile, longName.c_str());
    // A shortened name could point to a different file, so none is kept at all.
    EXPECT_EQ(sigplugCallNote()->fileName, nullptr);
    const std::string shown = sigplugCallNote()->explanation;
    EXPECT_EQ(shown.substr(0, 3), " \"n");
    // The cut falls inside the quoted name, so the text ends in dots without a closing quote.
    EXPECT_EQ(shown.substr(shown.size() - 4), "n...");
    // The note outlives the test, so it is emptied here for whatever runs next in the same
    // process.
    startCallNote();
}
