// The one funnel for working memory: zero-filled storage from the C
// allocator, reported as null rather than thrown, so that every user function
// can turn a failure into InsufficientMemory. Tests make the k-th request
// fail through the hooks in host/testing_hooks.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// count elements of elementSize bytes, zero-filled; null when the count is
// negative, the size overflows, an armed failure is reached, the block is
// more than the process can have (host/platform_memory.h) or the allocator
// refuses. A count of 0 still gives a distinct block.
void* takeWorkingMemory(int64_t count, std::size_t elementSize);
void releaseWorkingMemory(void* block);

struct WorkingMemoryRelease {
    void operator()(void* block) const { releaseWorkingMemory(block); }
};

template <class T>
using WorkingArray = std::unique_ptr<T[], WorkingMemoryRelease>;
