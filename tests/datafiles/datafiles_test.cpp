// The data-file functions as a worksheet calls them: through the runner,
// their registered kinds and the host's error messages.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

TEST(DataFilesSheet, WritesAndReadsBackThroughTheRunner)
{
    TempDir dir;
    const auto run = runSigplug({"-e", R"(WriteBin("m.bin", 0, [1, -2; 300, 4.5], 1))",
                                 "-e", R"(ReadBin("m.bin", 0, 2, 2, 1) =)",
                                 "-e", R"(FileLen("m.bin") =)",
                                 "-e", R"(WriteWav("t.wav", [1, 2; 3, 4; 5, 6], 8000.5, 2))",
                                 "-e", R"(h := ReadWavHdr("t.wav"))",
                                 "-e", R"(ReadWavDat("t.wav", h) =)",
                                 "-e", R"(WriteStr("s.txt", 0, str2vec("50%")))",
                                 "-e", R"(WriteFor("s.txt", 1, [1, 2, 3], str2vec("%4.1f"), 2))",
                                 "-e", R"(WriteForM("s.txt", 1, [1, 2], str2vec("%g %g")))"},
                                dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "ReadBin(\"m.bin\", 0, 2, 2, 1) =\n1 -2\n300 4\n"
                       "FileLen(\"m.bin\") = 8\n"
                       "ReadWavDat(\"t.wav\", h) =\n1 2\n3 4\n5 6\n");
    EXPECT_EQ(readFileText(dir.file("s.txt")), "50%\n 1.0 2.0\n 3.0\n12\n");
}

TEST(DataFilesSheet, ErrorCodesReachTheWorksheetAsMessages)
{
    TempDir dir;
    writeFileText(dir.file("plain.txt"), "not a sound");
    const struct {
        const char* sheet;
        const char* message;
    } cases[] = {
        {R"(ReadWavHdr("plain.txt") =)", "-e:1:1: ReadWavHdr: not a wave file \"plain.txt\""},
        {R"(ReadWavDat("plain.txt", [3; 1; 8000; 16; 4; 44]) =)",
         "-e:1:1: ReadWavDat: data is not in PCM format: hdr gives format tag 0x0003 (IEEE float) and 16 "
         "bits per sample; only tag 1 (PCM) of 8 or 16 bits is read"},
        {R"(ReadBin("absent.bin", 0, 1, 1, 1) =)",
         "-e:1:1: ReadBin: error opening file \"absent.bin\": No such file or directory"},
        {R"(ReadBin("plain.txt", 0, 1, 1, 10) =)",
         "-e:1:1: ReadBin: no such data type: datatype = 10; the types are 0 (char) to 9 (uchar)"},
        {R"(WriteFor("out.txt", 0, [1], str2vec("%d"), 1))",
         "-e:1:1: WriteFor: no such data type: Fstring is \"%d\"; a format converts one number with %e, %E, "
         "%f, %g or %G"},
        {R"(WriteWav("out.wav", [1], 8000, 3))",
         "-e:1:1: WriteWav: no such data type: datatype = 3; 1 for 8 bit, 2 for 16 bit"},
    };
    for (const auto& c : cases) {
        const auto run = runSigplug({"-e", c.sheet}, dir.path());
        EXPECT_EQ(run.exitCode, 1) << c.sheet;
        // The message, then the line with a caret under the call.
        EXPECT_EQ(run.err, std::string(c.message) + "\n" + c.sheet + "\n^\n") << c.sheet;
    }
}
