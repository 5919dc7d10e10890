// The platform's word on memory, which the stand-in host builds in too.
// Linux promises any block and fails only when its pages are touched, by
// killing the process; so the working-memory funnel and the stand-in host ask
// here before taking a large block and refuse one that the process cannot
// have, as a 32-bit host refuses it, and have the block backed at once, so
// that the next question sees it taken.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of this size and more are checked and backed one by one; smaller
// ones are checked together, once for every largeBlockBytes of them.
inline constexpr uint64_t largeBlockBytes = uint64_t{8} << 20;

// What a granted block leaves free at least: the small blocks until the next
// check, and the work of reporting a refusal.
inline constexpr uint64_t keptFreeBytes = 2 * largeBlockBytes;

// The memory this process can still have, asked afresh: the least of the
// address space left under its limit, the physical memory available and
// the room its memory cgroups leave, or UINT64_MAX when the system tells
// none of them.
uint64_t availableProcessMemory();

// The room the memory cgroups of the process leave, the tightest of its own
// and of every one above it, in both versions of the interface (limit less
// usage, the reclaimable page cache counted as free); UINT64_MAX when none
// sets a limit. cgroupList and mountList name the system's lists
// (/proc/self/cgroup, /proc/self/mountinfo). POSIX systems only.
uint64_t cgroupMemoryRoom(const char* cgroupList, const char* mountList);

// False when a block of count elements of elementBytes would leave less
// than keptFreeBytes of availableProcessMemory(): asked for each large
// block, and for a small one once the small blocks since the last check
// reach largeBlockBytes. Leaves errno as it was.
bool processCanHold(uint64_t count, uint64_t elementBytes);

// Has the system back every page of a fresh large block (contents not yet
// in use) now rather than when the work first touches it; smaller blocks
// are left alone. Leaves errno as it was.
void backLargeBlock(void* block, std::size_t bytes);

// Writes to every page of the block: how backLargeBlock backs it where the
// system has no quicker way.
void touchEveryPage(void* block, std::size_t bytes);

// Large working blocks are filled once, front to back: asks the system to
// back the untouched block with large pages, which spares most of the page
// faults. Only advice; nothing changes when it is not taken, errno included.
void adviseLargeBlock(void* block, std::size_t bytes);
