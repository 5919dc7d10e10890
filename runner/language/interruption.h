// Ctrl-C at the prompt, as the statements see it. A user function cannot
// be stopped from inside, so the terminal's handler only notes the key; the
// evaluator looks after every call and at the end of each statement, the
// display between rows, and what was being done is dropped: no result
// shown, no name defined.
#pragma once

// The runner's status for a statement dropped so.
inline constexpr int interruptedStatus = 130;

// Safe to call from a signal handler.
void noteInterrupt();
bool interruptNoted();
void clearInterrupt();
