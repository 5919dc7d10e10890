#include "runner/language/interruption.h"

#include <atomic>

namespace {

// Lock-free, so that a signal handler may set it (on Windows the console
// calls its handler on a thread of its own).
std::atomic<bool> noted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void noteInterrupt() { noted.store(true); }
bool interruptNoted() { return noted.load(); }
void clearInterrupt() { noted.store(false); }
