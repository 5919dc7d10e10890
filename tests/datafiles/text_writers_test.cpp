/*
 * Checks three plug-in calls that write text files: WriteFor formats elements with one conversion
 * and breaks lines after a given count, WriteForM gives each column its own token and each row its
 * own line, and WriteStr turns codes into bytes. Each fixture packs the file name, mode and arrays
 * into host types for one call, and the tests compare the returned code and the file's text. A
 * mode that truncates to 0 replaces the file, while the larger modes used here append. Writing to
 * /dev/full fails for lack of space.
 */
#include <filesystem>
#include <string>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

class WriteForFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("values.txt");
    // The values count up along the rows, so the output shows at once whether rows or columns are
    // written first.
    HostArray x = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});

    uint32_t write(const std::string& file, double a, const HostArray& values, const HostArray& format, double cols)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a), perLine = scalar(cols);
        ComplexScalar result = scalar(-7, -7);
        return WriteFor(&result, &fn, &mode, values.get(), format.get(), &perLine);
    }

    std::string text(const char* format, double cols)
    {
        // Mode 0 starts the file afresh, so a test can call this repeatedly and see only the
        // latest output.
        EXPECT_EQ(write(path, 0, x, codeVector(format), cols), Success) << format << " " << cols;
        return readFileText(path);
    }
};

} // namespace

TEST_F(WriteForFunction, ElementsFlowRowByRowAndLinesBreakEveryColsValues)
{
    // A line feed follows each full group and the rest, if there is one: 4 per line gives 4
    // values, then 2. At 3 per line the last group is full and no empty line is added. An empty
    // format still breaks lines, hence two line feeds for the groups of 4 and 2.
    EXPECT_EQ(text("%g ", 4), "1 2 3 4 \n5 6 \n");
    EXPECT_EQ(text("%g ", 3), "1 2 3 \n4 5 6 \n");
    EXPECT_EQ(text("%g ", 6), "1 2 3 4 5 6 \n");
    EXPECT_EQ(text("%g ", 2.9), "1 2 \n3 4 \n5 6 \n");
    EXPECT_EQ(text("%g ", 100), "1 2 3 4 5 6 \n");
    EXPECT_EQ(text("%6.2f", 1), "  1.00\n  2.00\n  3.00\n  4.00\n  5.00\n  6.00\n");
    EXPECT_EQ(text("[%+.1e]", 5), "[+1.0e+00][+2.0e+00][+3.0e+00][+4.0e+00][+5.0e+00]\n[+6.0e+00]\n");
    EXPECT_EQ(text("%g%%,", 6), "1%,2%,3%,4%,5%,6%,\n");
    EXPECT_EQ(text("", 4), "\n\n");
}

TEST_F(WriteForFunction, ModeAndFormatCodes)
{
    const auto one = HostArray::column({1.5});
    ASSERT_EQ(write(path, 0, one, codeVector("%g"), 1), Success);
    ASSERT_EQ(write(path, 7, one, codeVector("%g"), 1), Success);
    EXPECT_EQ(readFileText(path), "1.5\n1.5\n");
    // Format codes are x + 0.5 truncated, low 8 bits; the format ends at a 0.
    ASSERT_EQ(write(path, 0.9, one, HostArray::column({36.6, 'g' + 256.4, 0, 'd'}), 1), Success);
    // 36.6 + 0.5 truncates to 37, a '%'; 'g' + 256.4 + 0.5 truncates to 359, and 359 - 256 = 103
    // is 'g'. The 'd' behind the 0 is ignored.
    EXPECT_EQ(readFileText(path), "1.5\n");
    // -0.4 + 0.5 truncates to 0, so this format ends before the 'x'.
    ASSERT_EQ(write(path, 0, one, HostArray::column({'%', '.', '2', 'f', -0.4, 'x'}), 1), Success);
    EXPECT_EQ(readFileText(path), "1.50\n");
}

TEST_F(WriteForFunction, RefusalsComeBeforeTheFileIsOpened)
{
    const std::string nowhere = dir.file("missing/values.txt");
    // Rows with two faults fix the order of the checks: length, then conversion, then cols, then
    // opening the file.
    const struct {
        const char* what;
        const char* format;
        double cols;
        const std::string& file;
        uint32_t expected;
    } cases[] = {
        {"integer conversion", "%d", 3, path, NoSuchDataType},
        {"string conversion", "%s", 3, path, NoSuchDataType},
        {"two conversions", "%g %g", 3, path, NoSuchDataType},
        {"star width", "%*f", 3, path, NoSuchDataType},
        {"count conversion", "%n", 3, path, NoSuchDataType},
        {"long double", "%Lf", 3, path, NoSuchDataType},
        {"bad format before opening", "%s", 3, nowhere, NoSuchDataType},
        {"16 characters", "%15.10f_________", 3, path, WrongArraySize},
        {"too long before opening", "%15.10f_________", 3, nowhere, WrongArraySize},
        {"too long wins over bad", "%s______________", 3, path, WrongArraySize},
        {"cols 0", "%g", 0, path, WrongArraySize},
        {"cols 0.9 truncates to 0", "%g", 0.9, path, WrongArraySize},
        {"cols negative", "%g", -2, path, WrongArraySize},
        {"bad format before cols", "%d", 0, path, NoSuchDataType},
        {"cols before opening", "%g", 0, nowhere, WrongArraySize},
        {"missing directory", "%g", 3, nowhere, ErrorOpeningFile},
        {"full device", "%g", 3, "/dev/full", ErrorReadingFile},
    };
    for (const auto& c : cases) {
        // Rewritten for each case, so a refusal that came only after truncating the file would
        // show as lost text.
        writeFileText(path, "kept");
        EXPECT_EQ(write(c.file, 0, x, codeVector(c.format), c.cols), c.expected) << c.what;
        EXPECT_EQ(readFileText(path), "kept") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // Exactly 15 characters is the longest format.
    EXPECT_EQ(text("%14.10f________", 6).size(), 6u * 22 + 1);
}

TEST_F(WriteForFunction, LargeWritesToAFullDeviceFail)
{
    // The values alone make 400000 characters, more than stream buffers usually hold, so the
    // failure can arise during the writing and not just at the final flush.
    const auto big = HostArray::column(std::vector<double>(100000, 0.25));
    EXPECT_EQ(write("/dev/full", 1, big, codeVector("%g"), 3), ErrorReadingFile);
}

namespace {

class WriteForMFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("table.txt");
    HostArray x = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});

    // There is no count per line here: the rows of the matrix set the lines.
    uint32_t write(const std::string& file, double a, const HostArray& values, const HostArray& format)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a);
        ComplexScalar result = scalar(-7, -7);
        return WriteForM(&result, &fn, &mode, values.get(), format.get());
    }

    std::string text(const std::string& format)
    {
        EXPECT_EQ(write(path, 0, x, codeVector(format)), Success) << format;
        return readFileText(path);
    }
};

} // namespace

TEST_F(WriteForMFunction, OneTokenPerColumnWrittenBackToBack)
{
    // Blanks, tabs and line feeds split the format into tokens and are not written themselves. The
    // first token formats the first column and so on: with two tokens the third column is left
    // out, and with five the last two go unused.
    EXPECT_EQ(text("%5.1f %5.1f"), "  1.0  2.0\n  4.0  5.0\n");
    EXPECT_EQ(text("%g, %g, %g"), "1,2,3\n4,5,6\n");
    EXPECT_EQ(text(" \t%g\n\n%.2e  \t"), "12.00e+00\n45.00e+00\n");
    EXPECT_EQ(text("%g %g %g %g %g"), "123\n456\n");
    // The token %% takes up the second column and prints a percent sign in place of its value, so
    // 2 and 5 do not appear.
    EXPECT_EQ(text("<%g> %% [%3.0f]"), "<1>%[  3]\n<4>%[  6]\n");
    EXPECT_EQ(text(""), "\n\n");
    EXPECT_EQ(text(" \t \n"), "\n\n");
}

TEST_F(WriteForMFunction, AppendsAndTruncatesTheMode)
{
    const auto row = HostArray::matrix({{7, 8}});
    // -0.9 truncates to 0 and starts the file; the 2 below appends.
    ASSERT_EQ(write(path, -0.9, row, codeVector("%g %g")), Success);
    ASSERT_EQ(write(path, 2, row, codeVector("%g")), Success);
    EXPECT_EQ(readFileText(path), "78\n7\n");
}

TEST_F(WriteForMFunction, FormatLimitAndRefusals)
{
    const std::string nowhere = dir.file("missing/table.txt");
    // 2 + 124 = 126 characters is the longest format accepted. Trailing blanks count toward the
    // limit although they are never written.
    const std::string longest = "%g" + std::string(124, ' ');
    const std::string tooLong = longest + " ";
    EXPECT_EQ(text(longest), "1\n4\n");
    const struct {
        const char* what;
        std::string format;
        const std::string& file;
        uint32_t expected;
    } cases[] = {
        {"127 characters", tooLong, path, WrongArraySize},
        {"too long before opening", tooLong, nowhere, WrongArraySize},
        {"integer token", "%g %d", path, NoSuchDataType},
        {"two conversions in a token", "%g%g %g", path, NoSuchDataType},
        {"bad token beyond the columns", "%g %g %g %s", path, NoSuchDataType},
        {"bad token before opening", "%x", nowhere, NoSuchDataType},
        {"field printf cannot count", "%g %" + std::string(70, '8') + "G", path, NoSuchDataType},
        {"missing directory", "%g", nowhere, ErrorOpeningFile},
        {"full device", "%g", "/dev/full", ErrorReadingFile},
    };
    // Tokens are checked even where x has no column for them, like the %s in fourth place. The
    // 70-digit width does not fit the int in which printf keeps a field width, and is refused too.
    for (const auto& c : cases) {
        writeFileText(path, "kept");
        EXPECT_EQ(write(c.file, 0, x, codeVector(c.format)), c.expected) << c.what;
        EXPECT_EQ(readFileText(path), "kept") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

namespace {

class WriteStrFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("text.txt");

    uint32_t write(const std::string& file, double a, const HostArray& s)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a);
        ComplexScalar result = scalar(-7, -7);
        const uint32_t code = WriteStr(&result, &fn, &mode, s.get());
        // -7 was put in before the call, so a different value stored in the real part would show,
        // after a failure as well as after a success.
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
    // The mode is truncated, not rounded like the codes: rounding 0.5 up to 1 would append.
    ASSERT_EQ(write(path, 0.5, codeVector("x")), Success);
    EXPECT_EQ(readFileText(path), "x\n");
}

TEST_F(WriteStrFunction, CodesBecomeBytesLiterally)
{
    const struct {
        const char* what;
        // 64.5 rounds up and 65.49 down to 65, an 'A', as is 321 - 256. Rounding has to hold below
        // zero too: -256 + 'q' is -143, and truncating -143 + 0.5 toward zero would give -142, an
        // 'r'.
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
    // Down the rows the first column reads o, k. The text ends with the column, with no 0 code
    // needed.
    ASSERT_EQ(write(path, 0, HostArray::matrix({{'o', 'x'}, {'k', 'y'}})), Success);
    EXPECT_EQ(readFileText(path), "ok\n");
}

TEST_F(WriteStrFunction, OpeningAndWriteFailures)
{
    const std::string nowhere = dir.file("missing/text.txt");
    EXPECT_EQ(write(nowhere, 0, codeVector("abc")), ErrorOpeningFile);
    // Appending does not create the missing directory either, so both modes fail at opening.
    EXPECT_EQ(write(nowhere, 1, codeVector("abc")), ErrorOpeningFile);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_EQ(write("/dev/full", 0, codeVector("abc")), ErrorReadingFile);
    // Repeats the failure with a long text in append mode, where the file opens and only the
    // writing fails.
    EXPECT_EQ(write("/dev/full", 1, HostArray::column(std::vector<double>(100000, 'a'))), ErrorReadingFile);
}
