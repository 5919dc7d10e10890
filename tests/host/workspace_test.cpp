#include "host/workspace.h"

#include <gtest/gtest.h>

#include "tests/support/plugin_test.h"

class Workspace : public PluginTest {};

// The wanted arrays are taken in the listed order, zero-filled; a refusal
// stops there, names its place in the list and leaves the later holders
// empty, and the fixture sees everything released.
TEST_F(Workspace, TakesTheWantedArraysInOrderAndStopsAtTheFirstRefusal)
{
    WorkingArray<double> wide;
    WorkingArray<int16_t> samples;
    WorkingArray<unsigned char> bytes;
    ASSERT_EQ(takeWorkspace({{wide, 3}, {samples, 0, false}, {bytes, 5}}), Success);
    ASSERT_TRUE(wide && bytes);
    EXPECT_FALSE(samples) << "an array not wanted is not taken";
    EXPECT_EQ(wide[0] + wide[1] + wide[2], 0.0);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(sigplugLiveAllocations(), 2);

    const struct {
        const char* what;
        int failAt;
        std::size_t refused;
    } cases[] = {
        {"first", 1, 0},
        {"second wanted, past the one not wanted", 2, 2},
    };
    for (const auto& c : cases) {
        WorkingArray<double> first, skipped, second, third;
        std::size_t refused = 99;
        sigplugFailAllocationAt(c.failAt);
        EXPECT_EQ(takeWorkspace({{first, 4}, {skipped, 4, false}, {second, 4}, {third, 4}}, &refused),
                  InsufficientMemory)
            << c.what;
        sigplugFailAllocationAt(0);
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(static_cast<bool>(first), c.failAt > 1) << c.what;
        EXPECT_FALSE(skipped || second || third) << c.what;
    }

    // A negative count is refused like any other.
    WorkingArray<double> negative;
    EXPECT_EQ(takeWorkspace({{negative, -1}}), InsufficientMemory);
}
