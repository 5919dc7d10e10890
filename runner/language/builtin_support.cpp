/*
 * Words the errors of the built-ins in one form and checks argument counts and kinds, each check
 * returning true or passing on the false of builtinError.
 */
#include "runner/language/builtin_support.h"

bool builtinError(std::string_view name, const std::string& message, std::string& error)
{
    error = std::string(name) + ": " + message;
    return false;
}

bool checkCount(std::string_view name, const std::vector<Value>& arguments, std::size_t count,
                std::string& error)
{
    if (arguments.size() == count)
        return true;
    // For "col" with count 2 and one argument: "col: takes 2 arguments, got 1".
    return builtinError(name,
                        "takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments") +
                            ", got " + std::to_string(arguments.size()),
                        error);
}

// The caller decides ok; value serves only to name the kind it got.
bool expectKind(std::string_view name, const Value& value, bool ok, const char* wanted, std::string& error)
{
    if (ok)
        return true;
    return builtinError(name, std::string("expects ") + wanted + ", got " + describeKind(value), error);
}
