// The runner's allocations ask the platform's memory query first, as the
// plug-in's working memory does: a block the process cannot have is a
// std::bad_alloc, which the runner reports as an error of the statement,
// where Linux would promise it and kill the process once it is touched
// (under a container's memory limit). Large blocks are backed at once, so
// that the next question sees them taken. Only the program replaces the
// global allocation functions; the sheet library leaves them alone.
#include <cstdlib>
#include <new>

#include "host/platform_memory.h"

namespace {

void* take(std::size_t bytes)
{
    if (!processCanHold(bytes, 1))
        throw std::bad_alloc();
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr)
        throw std::bad_alloc();
    backLargeBlock(block, bytes);
    return block;
}

void* takeOrNull(std::size_t bytes) noexcept
{
    try {
        return take(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

// Every form that the run time's own forms would route to malloc and free,
// so that no block meets a release of another allocator (the sanitizers
// check that).
void* operator new(std::size_t bytes) { return take(bytes); }
void* operator new[](std::size_t bytes) { return take(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return takeOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return takeOrNull(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
