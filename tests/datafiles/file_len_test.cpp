#include "tests/datafiles/datafile_calls.h"
#include "tests/support/temp_dir.h"

namespace {
class FileLenFunction : public PluginTest {};
} // namespace

// Lengths past 4 GiB are covered with the sparse file of the ReadBin tests.
TEST_F(FileLenFunction, ReportsExactSizesAndOpeningFailures)
{
    TempDir dir;
    const std::string path = dir.file("f.bin");
    for (std::size_t size : {0, 1, 12345}) {
        writeFileBytes(path, std::vector<unsigned char>(size, 1));
        double length = -1;
        ASSERT_EQ(fileLen(path, length), Success);
        EXPECT_EQ(length, static_cast<double>(size));
    }
    double untouched = -1;
    EXPECT_EQ(fileLen(dir.file("absent"), untouched), ErrorOpeningFile);
    EXPECT_EQ(untouched, -1);
}
