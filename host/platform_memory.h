// The platform's word on memory, which the stand-in host builds in too.
// Linux promises any block and fails only when its pages are touched, by
// killing the process; so the working-memory funnel and the stand-in host ask
// here before taking a large block and refuse one that the process cannot
// have, as a 32-bit host refuses it, and have the block backed at once, so
// that the next question sees it taken.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks of this size and more are checked and backed; the allocator alone
// answers for smaller ones.
inline constexpr uint64_t largeBlockBytes = uint64_t{8} << 20;

// The memory this process can still have, asked afresh: the smaller of the
// address space left under its limit and the physical memory available, or
// UINT64_MAX when the system tells neither.
uint64_t availableProcessMemory();

// False for a large block of count elements of elementBytes that exceeds
// availableProcessMemory(); true without asking for a small one. Leaves
// errno as it was.
bool processCanHold(uint64_t count, uint64_t elementBytes);

// Writes to every page of a fresh large block (contents not yet in use), so
// that the system backs it now rather than when the work first touches it.
void backLargeBlock(void* block, std::size_t bytes);

// Large working blocks are filled once, front to back: asks the system to
// back the untouched block with large pages, which spares most of the page
// faults. Only advice; nothing changes when it is not taken, errno included.
void adviseLargeBlock(void* block, std::size_t bytes);
