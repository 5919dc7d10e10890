/*
 * Runs WriteForM on small matrices and compares the bytes of the file with literal text. text()
 * goes through write(), so an expected string comes with a check for Success. Refusals run over a
 * file with known content, which has to survive them.
 */
#include <filesystem>
#include <string>

#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {

class WriteForMFunction : public PluginTest {
protected:
    TempDir dir;
    std::string path = dir.file("table.txt");
    HostArray x = HostArray::matrix({{1, 2, 3}, {4, 5, 6}});

    uint32_t write(const std::string& file, double a, const HostArray& values, const HostArray& format)
    {
        const HostString fn = fileName(file);
        const ComplexScalar mode = scalar(a);
        ComplexScalar result = scalar(-7, -7);
        return WriteForM(&result, &fn, &mode, values.get(), format.get());
    }

    // Mode 0 replaces the file, so successive calls in one test do not pile up.
    std::string text(const std::string& format)
    {
        EXPECT_EQ(write(path, 0, x, codeVector(format)), Success) << format;
        return readFileText(path);
    }
};

} // namespace

// Whitespace splits the format into tokens and is not written itself. Token k takes column k: with
// two tokens the third column is dropped, with five the last two go unused. The token %% still
// uses up its column, which is why 3 and not 2 follows the percent sign.
TEST_F(WriteForMFunction, OneTokenPerColumnWrittenBackToBack)
{
    EXPECT_EQ(text("%5.1f %5.1f"), "  1.0  2.0\n  4.0  5.0\n");
    EXPECT_EQ(text("%g, %g, %g"), "1,2,3\n4,5,6\n");
    EXPECT_EQ(text(" \t%g\n\n%.2e  \t"), "12.00e+00\n45.00e+00\n");
    EXPECT_EQ(text("%g %g %g %g %g"), "123\n456\n");
    EXPECT_EQ(text("<%g> %% [%3.0f]"), "<1>%[  3]\n<4>%[  6]\n");
    EXPECT_EQ(text(""), "\n\n");
    EXPECT_EQ(text(" \t \n"), "\n\n");
}

TEST_F(WriteForMFunction, AppendsAndTruncatesTheMode)
{
    const auto row = HostArray::matrix({{7, 8}});
    ASSERT_EQ(write(path, -0.9, row, codeVector("%g %g")), Success);
    // Mode 2 appends, and the single token writes only the 7 of the row.
    ASSERT_EQ(write(path, 2, row, codeVector("%g")), Success);
    EXPECT_EQ(readFileText(path), "78\n7\n");
}

TEST_F(WriteForMFunction, FormatLimitAndRefusals)
{
    const std::string nowhere = dir.file("missing/table.txt");
    // 2 + 124 = 126 characters is the longest accepted format; the trailing blanks form no token.
    const std::string longest = "%g" + std::string(124, ' ');
    const std::string tooLong = longest + " ";
    EXPECT_EQ(text(longest), "1\n4\n");
    const struct {
        const char* what;
        std::string format;
        // For the device row this binds a temporary, which aggregate initialisation keeps alive as
        // long as the array.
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
    for (const auto& c : cases) {
        writeFileText(path, "kept");
        EXPECT_EQ(write(c.file, 0, x, codeVector(c.format)), c.expected) << c.what;
        EXPECT_EQ(readFileText(path), "kept") << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}
