/*
 * Builds the message, the sheet line and the caret line in one string, deriving the caret's
 * padding from the bytes before offset.
 */
#include "runner/diagnostic.h"

std::string locatedMessage(std::string_view source, std::size_t lineNumber, std::string_view line,
                           std::size_t offset, std::string_view message)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // An offset past the end, or on a removed CR, puts the caret just after the last character.
    if (offset > line.size())
        offset = line.size();
    std::string text(source);
    text += ':' + std::to_string(lineNumber) + ':' + std::to_string(offset + 1) + ": ";
    text += message;
    text += '\n';
    // Control characters would move the terminal's cursor: shown as '?'.
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x20 && c != '\t') || byte == 0x7f ? '?' : c;
    }
    text += '\n';
    for (std::size_t k = 0; k < offset; ++k) {
        const auto byte = static_cast<unsigned char>(line[k]);
        // A tab is copied, not replaced by a space, so the terminal expands it to the same width
        // in both lines. A two-byte character gets one space, from its first byte.
        if (line[k] == '\t')
            text += '\t';
        else if ((byte & 0xc0) != 0x80) // not a continuation byte of UTF-8
            text += ' ';
    }
    text += "^\n";
    return text;
}
