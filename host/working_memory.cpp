/*
 * Hands out zero-filled blocks and counts those still held. A request passes the size checks, the
 * armed countdown and the process's memory room before it reaches calloc. Releasing a block lowers
 * the same count.
 */
#include "host/working_memory.h"

#include <atomic>
#include <cstdlib>

#include "host/platform_memory.h"
#include "host/testing_hooks.h"

namespace {

// Counted right also where a host lets calls overlap: each request takes
// one step of the countdown.
std::atomic<int32_t> failCountdown{0}; // 0: disarmed
std::atomic<int64_t> liveBlocks{0};

bool armedFailureReached()
{
    int32_t left = failCountdown.load();
    // A failed exchange reloads left. Armed with 3, successive requests see 3, 2 and 1, and the
    // third fails.
    while (left > 0 && !failCountdown.compare_exchange_weak(left, left - 1)) {
    }
    return left == 1;
}

} // namespace

void* takeWorkingMemory(int64_t count, std::size_t elementSize)
{
    if (count < 0 || elementSize == 0)
        return nullptr;
    const auto elements = static_cast<uint64_t>(count);
    if (elements > PTRDIFF_MAX / elementSize)
        return nullptr;
    // Requests with a bad count or size have returned by now and use no step of the countdown.
    if (armedFailureReached())
        return nullptr;
    if (!processCanHold(elements, elementSize))
        return nullptr;
    void* block = std::calloc(elements == 0 ? 1 : static_cast<std::size_t>(elements), elementSize);
    if (block == nullptr)
        return nullptr;
    ++liveBlocks;
    const std::size_t bytes = static_cast<std::size_t>(elements) * elementSize;
    if (bytes >= largeBlockBytes) {
        // The advice goes first, since it guides how the pages are faulted in when the next call
        // backs them.
        adviseLargeBlock(block, bytes);
        backLargeBlock(block, bytes);
    }
    return block;
}

void releaseWorkingMemory(void* block)
{
    if (block == nullptr)
        return;
    --liveBlocks;
    std::free(block);
}

extern "C" void sigplugFailAllocationAt(int32_t k) { failCountdown = k > 0 ? k : 0; }
extern "C" int32_t sigplugAllocationFailurePending(void) { return failCountdown.load() != 0; }
extern "C" int64_t sigplugLiveAllocations(void) { return liveBlocks.load(); }
