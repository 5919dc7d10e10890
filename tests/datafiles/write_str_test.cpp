/*
 * Checks that WriteStr turns a column of character codes into bytes, adds one line feed, and
 * either replaces or extends the file. Tests call it through write(), which also verifies on
 * success and failure alike that the real part of the result keeps its preset value. Text is
 * compared byte for byte, so a code that was interpreted as a format would show.
 */
#include <filesystem>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

class WriteStrFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("text.txt");

    uint32_t write(const std::string& file, double a, const HostArray& s)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a);
        // The preset -7 makes a stray write to the result visible.
        ComplexScalar result = scalar(-7, -7);
        const uint32_t code = WriteStr(&result, &fn, &mode, s.get());
        EXPECT_EQ(result.real, -7) << "the result is not written";
        return code;
    }
};

} // namespace

TEST_F(WriteStrFunction, WritesTheTextAndOneLineFeedThenAppends)
{
    ASSERT_EQ(write(path, 0, codeVector("abc")), Success);
    EXPECT_EQ(readFileText(path), "abc\n");
    ASSERT_EQ(write(path, 1, codeVector("abc")), Success);
    EXPECT_EQ(readFileText(path), "abc\nabc\n");
    // 0.5 truncates to mode 0, so both earlier lines are gone.
    ASSERT_EQ(write(path, 0.5, codeVector("x")), Success);
    EXPECT_EQ(readFileText(path), "x\n");
}

TEST_F(WriteStrFunction, CodesBecomeBytesLiterally)
{
    // Codes round by adding a half: 64.5 and 65.49 both give 65, 65.5 gives 66. Only the low 8
    // bits count then: 321 - 256 is 65, and -256 + 'q' is -143, which is 113 or 'q' again.
    // Rounding comes before the test for the end, so -0.4 ends the text.
    const struct {
        const char* what;
        std::vector<double> codes;
        std::string expected;
    } cases[] = {
        {"percent signs unchanged", {'%', 'd', '%', '%'}, "%d%%\n"},
        {"text ends at the first 0", {72, 0, 73}, "H\n"},
        {"nearest integer, halves up", {64.5, 65.49, 65.5, 66.4}, "AABB\n"},
        {"low 8 bits", {321, 256 + 'z', -256 + 'q'}, "Azq\n"},
        {"a code rounding to 0 ends the text", {'o', 'k', -0.4, 'x'}, "ok\n"},
        {"line feeds and tabs kept", {'a', '\n', '\t', 'b'}, "a\n\tb\n"},
        {"empty text", {0}, "\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(write(path, 0, HostArray::column(c.codes)), Success) << c.what;
        EXPECT_EQ(readFileText(path), c.expected) << c.what;
    }
}

TEST_F(WriteStrFunction, OnlyTheFirstColumnIsText)
{
    // The first column reads down the rows as o, k; the x and y beside them must not appear.
    ASSERT_EQ(write(path, 0, HostArray::matrix({{'o', 'x'}, {'k', 'y'}})), Success);
    EXPECT_EQ(readFileText(path), "ok\n");
}

TEST_F(WriteStrFunction, OpeningAndWriteFailures)
{
    const std::string nowhere = dir.file("missing/text.txt");
    EXPECT_EQ(write(nowhere, 0, codeVector("abc")), ErrorOpeningFile);
    // Appending creates no missing directory either.
    EXPECT_EQ(write(nowhere, 1, codeVector("abc")), ErrorOpeningFile);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // A short text may fail only when it is flushed, a long one already while it is being written;
    // both report the same code.
    EXPECT_EQ(write("/dev/full", 0, codeVector("abc")), ErrorReadingFile);
    EXPECT_EQ(write("/dev/full", 1, HostArray::column(std::vector<double>(100000, 'a'))), ErrorReadingFile);
}
