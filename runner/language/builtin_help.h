// What `help NAME` at the prompt and `sigplug --describe NAME` say about
// a name: a registered function's own help text, a built-in's one line;
// and the prompt's overview.
#pragma once

#include <string>
#include <string_view>

// The line of a built-in function or constant, how it is called and what
// it gives; empty for any other name.
std::string_view builtinHelp(std::string_view name);

// The text for name: the registered help text of a registered function
// (byte for byte), else the built-in's line. False, with "no function
// NAME" and the nearest known name in error, when it is neither.
bool describeName(std::string_view name, std::string& text, std::string& error);
