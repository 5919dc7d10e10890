// Calls a user function the plug-in registered, the way the host does:
// fresh result record, argument records by the registered kinds, the entry
// called through the all-pointer type of its arity.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host_interface.h"
#include "host/testing_hooks.h"
#include "runner/language/outside_calls.h"
#include "runner/language/sheet_value.h"

// The argument count alone, checked before the arguments are evaluated.
bool checkArgumentCount(const FunctionInfo& info, std::size_t count, CallFailure& failure);

// Checks the arguments' kinds against the registration, then calls.
bool callRegistered(const FunctionInfo& info, const std::vector<Value>& arguments, Value& result,
                    CallFailure& failure, CallWarnings& warnings);

// The plug-in's note of each call (host/testing_hooks.h), from which the
// runner explains error codes and warns after success; null (the default)
// for a plug-in without one.
using CallNoteSource = const SigplugCallNote* (*)();
void useCallNotes(CallNoteSource source);
