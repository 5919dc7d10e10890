// A block the process cannot have ends in InsufficientMemory when it is
// asked for, not in the kernel killing the process when the work first
// touches it: under a lowered address-space limit, and beyond the machine's
// physical memory.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/error_code.h"
#include "host/platform_memory.h"
#include "host/working_memory.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/plugin_test.h"
#include "tests/support/temp_dir.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr uint64_t mebibyte = uint64_t{1} << 20;
// Room enough for the test's own needs and the granted blocks below.
constexpr uint64_t room = 256 * mebibyte;

class MemoryRefusal : public PluginTest {};

TEST_F(MemoryRefusal, TheAvailableMemoryFollowsTheLimitAndTheMachine)
{
    EXPECT_LE(availableProcessMemory(), physicalMemory());
    const AddressSpaceLimit limit(room);
    ASSERT_TRUE(limit.applied());
    EXPECT_LE(availableProcessMemory(), room);
    EXPECT_GT(availableProcessMemory(), room / 2);
}

TEST_F(MemoryRefusal, RequestsBeyondALoweredLimitGiveInsufficientMemory)
{
    TempDir dir;
    writeFileBytes(dir.file("sig.raw"), std::vector<unsigned char>(64, 1));
    const std::string file = dir.file("sig.raw");
    const HostArray three = HostArray::column({1, 2, 3});
    const AddressSpaceLimit limit(room);
    ASSERT_TRUE(limit.applied());

    const struct {
        const char* what;
        const char* name;
        std::vector<Argument> arguments;
    } refused[] = {
        {"working block beyond the limit", "Window", {1, 1e8}},
        {"the longest window, 16 GiB twice", "Window", {1, std::numeric_limits<double>::infinity()}},
        {"working block within, result beyond", "Window", {1, 2e7}},
        {"result beyond", "ReadBin", {file, 0, 1e8, 1, 4}},
        {"complex result of 16 GiB", "ReadBin", {file, 0, 1073741823, 1, 6}},
        {"channel state beyond", "Decimate", {file, 1, 1e8}},
        {"resampled result beyond", "Resample", {three, 0, 1, 1e-8}},
        {"stages beyond", "Butterworth", {three, 1e8, 0.1, 1}},
    };
    for (const auto& c : refused) {
        const Called o = callByName(c.name, c.arguments);
        EXPECT_EQ(o.code, InsufficientMemory) << c.what;
        // The registered message, whatever the plug-in adds about the block.
        EXPECT_TRUE(o.message.starts_with(std::string(c.name) + ": insufficient memory"))
            << c.what << ": " << o.message;
        EXPECT_EQ(sigplugLiveAllocations(), 0) << c.what;
    }
    // What fits is granted, working block and result together.
    const Called granted = callByName("Window", {1, 4e6});
    EXPECT_EQ(granted.code, Success) << granted.message;
}

TEST_F(MemoryRefusal, RequestsBeyondTheMachinesMemoryAreRefusedAtOnce)
{
    const uint64_t machine = physicalMemory();
    EXPECT_EQ(takeWorkingMemory(static_cast<int64_t>(machine / 8 + 1), 8), nullptr);
    EXPECT_EQ(takeWorkingMemory(INT64_MAX / 4, 8), nullptr) << "a size past any address";
    EXPECT_EQ(takeWorkingMemory(-1, 8), nullptr);
    ComplexArray array{};
    const auto cols = static_cast<int32_t>(machine / (uint64_t{8} * INT32_MAX) + 1);
    EXPECT_EQ(MathcadArrayAllocate(&array, INT32_MAX, cols, 1, 0), 0);
    EXPECT_EQ(MathcadArrayAllocate(&array, INT32_MAX, INT32_MAX, 1, 1), 0);
    EXPECT_EQ(array.realColumns, nullptr);
}

// Asking and advising are no part of a call's own work: the errno that a
// file error shows as its reason stays the call's, also when the advice is
// refused (here on a range that nothing maps).
TEST_F(MemoryRefusal, TheQueryAndTheAdviceLeaveErrnoAlone)
{
    constexpr std::size_t span = 16 * mebibyte;
    void* unmapped = ::mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(unmapped, MAP_FAILED);
    ASSERT_EQ(::munmap(unmapped, span), 0);
    errno = EDOM;
    adviseLargeBlock(unmapped, span);
    EXPECT_EQ(errno, EDOM);
    EXPECT_TRUE(processCanHold(largeBlockBytes, 1));
    EXPECT_FALSE(processCanHold(UINT64_MAX / 2, 1));
    EXPECT_EQ(errno, EDOM);
}

// A granted large block is backed at once: every page of it is resident
// before the work touches it, whatever way the system backs it, and the
// caller's errno stays; a small block is left to the first touch.
TEST_F(MemoryRefusal, LargeBlocksAreBackedAtOnce)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    ASSERT_GT(page, 0);
    const auto resident = [&](void* block, std::size_t bytes) {
        std::vector<unsigned char> pages((bytes + page - 1) / page);
        EXPECT_EQ(::mincore(block, bytes, pages.data()), 0);
        return std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
    };
    // A fresh mapping, not pages a heap may have touched before; the large
    // block starts and ends inside a page, as the heap's blocks do.
    const std::size_t span = largeBlockBytes + 4 * static_cast<std::size_t>(page);
    auto* mapped = static_cast<unsigned char*>(
        ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mapped, MAP_FAILED);
    // Small pages, so that what is resident is what was backed.
    ::madvise(mapped, span, MADV_NOHUGEPAGE);
    unsigned char* block = mapped + 16;
    const std::size_t bytes = largeBlockBytes + 2 * static_cast<std::size_t>(page);
    errno = EDOM;
    backLargeBlock(block, bytes);
    EXPECT_EQ(errno, EDOM);
    EXPECT_EQ(resident(mapped, span), static_cast<long>(bytes / page + 1));
    backLargeBlock(mapped + span - page, static_cast<std::size_t>(page));
    EXPECT_EQ(resident(mapped, span), static_cast<long>(bytes / page + 1)) << "a small block was touched";
    ASSERT_EQ(::munmap(mapped, span), 0);
}

} // namespace
