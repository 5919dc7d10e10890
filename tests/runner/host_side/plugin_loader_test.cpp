#include "runner/host_side/plugin_loader.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "standin_host/standin_host.h"

namespace {

std::vector<uint32_t> crtInitCalls()
{
    // Only the first count entries are returned; the zeros in unused slots would otherwise look
    // like calls.
    std::array<uint32_t, 16> calls{};
    const int32_t count = standinCrtInitCalls(calls.data(), calls.size());
    return {calls.begin(), calls.begin() + count};
}

class Loader : public ::testing::Test {
protected:
    // The expected lists are complete ones, so the record must be empty when a test starts.
    void SetUp() override { standinReset(); }
    void TearDown() override { standinReset(); }
};

} // namespace

TEST_F(Loader, AttachesOnLoadAndDetachesOnUnload)
{
    PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.load(SIGPLUG_PLUGIN, error)) << error;
    EXPECT_EQ(crtInitCalls(), std::vector<uint32_t>{ProcessAttach});
    EXPECT_NE(standinFindFunction("Window"), nullptr);
    loader.unload();
    EXPECT_EQ(crtInitCalls(), (std::vector<uint32_t>{ProcessAttach, ProcessDetach}));
    loader.unload();
    EXPECT_EQ(crtInitCalls().size(), 2u) << "a second unload detaches nothing";
}

TEST_F(Loader, DetachesWhenItGoes)
{
    {
        // The inner block destroys the loader before the record is read, with no call to unload.
        PluginLoader loader;
        std::string error;
        ASSERT_TRUE(loader.load(SIGPLUG_PLUGIN, error)) << error;
    }
    EXPECT_EQ(crtInitCalls(), (std::vector<uint32_t>{ProcessAttach, ProcessDetach}));
}

TEST_F(Loader, RefusedAttachFailsTheLoadWithoutADetach)
{
    // The mask has one bit per reason, so only the attach is made to fail.
    standinFailCrtInit(1u << ProcessAttach);
    PluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.load(SIGPLUG_PLUGIN, error));
    EXPECT_EQ(error, std::string("plug-in ") + SIGPLUG_PLUGIN + " refused to load");
    loader.unload();
    EXPECT_EQ(crtInitCalls(), std::vector<uint32_t>{ProcessAttach});
}

TEST_F(Loader, MissingLibraryIsReported)
{
    PluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.load("no-such-plugin.so", error));
    // rfind with position 0 tests for a prefix; the reason that follows it is left open.
    EXPECT_EQ(error.rfind("cannot load plug-in no-such-plugin.so: ", 0), 0u) << error;
    EXPECT_TRUE(crtInitCalls().empty());
}
