#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "standin_host/standin_host.h"

namespace {

constexpr int32_t most = std::numeric_limits<int32_t>::max();

} // namespace

// Sizes whose block has no size on this machine are refused before any
// allocation: the column table and the values together must fit.
TEST(StandinHost, ImpossibleSizesAreRefused)
{
    const struct {
        int32_t rows, cols;
    } cases[] = {{0, 1}, {1, 0}, {-1, 1}, {1, -1}, {most, most}, {most, 1 << 30}};
    for (const auto& c : cases) {
        ComplexArray array{};
        EXPECT_EQ(MathcadArrayAllocate(&array, c.rows, c.cols, 1, 0), 0) << c.rows << " x " << c.cols;
        EXPECT_EQ(array.realColumns, nullptr);
    }
    EXPECT_EQ(standinLiveArrays(), 0);
}

TEST(StandinHost, ColumnsFollowTheirTableInOneBlock)
{
    ComplexArray array{};
    ASSERT_EQ(MathcadArrayAllocate(&array, 3, 4, 1, 1), 1);
    EXPECT_EQ(array.rows, 3);
    EXPECT_EQ(array.cols, 4);
    for (int32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(array.realColumns[c], reinterpret_cast<double*>(array.realColumns + 4) + 3 * c);
        EXPECT_EQ(array.imagColumns[c], reinterpret_cast<double*>(array.imagColumns + 4) + 3 * c);
    }
    standinReleaseArray(&array);
    EXPECT_EQ(standinLiveArrays(), 0);
}
