// What the built-in functions share: their messages, which start with the
// function's name, and the checks of their arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/language/sheet_value.h"

// A built-in's call: its name (one function may serve several), the
// evaluated arguments, and the result or the message.
using BuiltinCall = bool (*)(std::string_view name, const std::vector<Value>& arguments, Value& result,
                             std::string& error);

// error = "NAME: MESSAGE"; false.
bool builtinError(std::string_view name, const std::string& message, std::string& error);
bool checkCount(std::string_view name, const std::vector<Value>& arguments, std::size_t count,
                std::string& error);
bool expectKind(std::string_view name, const Value& value, bool ok, const char* wanted, std::string& error);
