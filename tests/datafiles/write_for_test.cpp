/*
 * Checks the text WriteFor produces when one format is applied to element after element, and the
 * order in which it refuses bad arguments. The fixture's write() wraps plain values into the
 * plugin's argument types, and text() adds mode 0 and a check for Success before it reads the file
 * back. The refusal table refills the target before each call, so a file opened too early would
 * show up as lost content.
 */
#include <filesystem>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

class WriteForFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("values.txt");
    HostArray x = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});

    uint32_t write(const std::string& file, double a, const HostArray& values, const HostArray& format, double cols)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a), perLine = scalar(cols);
        ComplexScalar result = scalar(-7, -7);
        return WriteFor(&result, &fn, &mode, values.get(), format.get(), &perLine);
    }

    // A failed call is reported with its format and column count but does not stop the test, since
    // a function that returns a value cannot use ASSERT_EQ.
    std::string text(const char* format, double cols)
    {
        EXPECT_EQ(write(path, 0, x, codeVector(format), cols), Success) << format << " " << cols;
        return readFileText(path);
    }
};

} // namespace

// The line length comes from cols alone, not from the matrix: with 4 the first line takes 1 2 3
// and the 4 of the second row. A last line that is not full still gets its line feed, and one that
// is exactly full gets no second one. The empty format writes nothing per value, yet six values at
// 4 per line still give two line feeds.
TEST_F(WriteForFunction, ElementsFlowRowByRowAndLinesBreakEveryColsValues)
{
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
    // 36.6 + 0.5 truncates to 37, the percent sign; 'g' + 256.4 gives 359, whose low 8 bits are
    // 103, again 'g'. One line is left of the earlier two because mode 0.9 counts as 0 and
    // replaces the file.
    EXPECT_EQ(readFileText(path), "1.5\n");
    // -0.4 + 0.5 truncates to 0, so the format ends before the 'x'.
    ASSERT_EQ(write(path, 0, one, HostArray::column({'%', '.', '2', 'f', -0.4, 'x'}), 1), Success);
    EXPECT_EQ(readFileText(path), "1.50\n");
}

// The rows fix the order of the checks: format length, then the conversion, then cols, then
// opening the file. In the closing length check each value takes 14 characters of field and 8
// underscores, so six values and one line feed make 133 bytes.
TEST_F(WriteForFunction, RefusalsComeBeforeTheFileIsOpened)
{
    const std::string nowhere = dir.file("missing/values.txt");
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
        // Refilled for each case, so that damage done by one cannot be blamed on the next.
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
    // Some 430000 bytes are more than a usual stream buffer holds, so the device can refuse in the
    // middle of the output and not just at the final flush.
    const auto big = HostArray::column(std::vector<double>(100000, 0.25));
    EXPECT_EQ(write("/dev/full", 1, big, codeVector("%g"), 3), ErrorReadingFile);
}
