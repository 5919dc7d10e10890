// libFuzzer entry: every line of the input through the sheet parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/language/sheet_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        Statement statement;
        SyntaxError error;
        // A refusal always says why, in a few words whatever the line holds.
        if (!parseStatement(text.substr(0, end), statement, error) &&
            (error.message.empty() || error.message.size() > 400))
            __builtin_trap();
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return 0;
}
