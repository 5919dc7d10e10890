// What the language calls but leaves to the wings around it: the user
// functions a plug-in registered, which the host side calls as the host
// does, and the plot built-in, whose chart the display draws and writes.
// The program hands them to the evaluator, so that the language depends on
// neither.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "runner/language/builtin_support.h"
#include "runner/language/sheet_value.h"

// How a statement fails.
struct CallFailure {
    int exitStatus = 2;     // 1: a function returned an error code; 2: any other error
    std::string message;    // "NAME: MESSAGE" or "error: ..."
    std::size_t offset = 0; // the byte of the line it concerns
};

// What a call that succeeded says about its result, "NAME: TEXT" each:
// the plug-in's warning, and NaN or infinite values it made.
using CallWarnings = std::vector<std::string>;

// Every member is set.
struct OutsideCalls {
    // The argument count of a registered function alone, checked before
    // the arguments are evaluated.
    bool (*checkArgumentCount)(const FunctionInfo& info, std::size_t count, CallFailure& failure);
    // Checks the arguments' kinds against the registration, then calls.
    bool (*callRegistered)(const FunctionInfo& info, const std::vector<Value>& arguments, Value& result,
                           CallFailure& failure, CallWarnings& warnings);
    // plot(...), with the other built-ins' name, arguments and messages.
    BuiltinCall plot;
};
