/*
 * Formats an error as a source position with its message, then the offending line, then a caret
 * under the fault. Long messages and lines are shortened at UTF-8 character boundaries, and
 * offsets are counted in bytes throughout.
 */
#include "runner/language/diagnostic.h"

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

} // namespace

std::string abbreviated(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    std::size_t cut = limit;
    // text[cut] is the first byte dropped; while it continues a character, the cut moves back to
    // that character's start.
    while (cut > 0 && continuationByte(text[cut]))
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string locatedMessage(std::string_view source, std::size_t lineNumber, std::string_view line,
                           std::size_t offset, std::string_view message)
{
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // An offset at the line's end is allowed and puts the caret just past the last character.
    if (offset > line.size())
        offset = line.size();
    std::string text(source);
    text += ':' + std::to_string(lineNumber) + ':' + std::to_string(offset + 1) + ": ";
    text += abbreviated(message, longestMessage);
    text += '\n';

    // The stretch shown: the caret half way along it where the line allows,
    // cut between characters, not inside one.
    std::size_t first = 0, last = line.size();
    if (line.size() > echoedLineWidth) {
        // With a width of 80, a line of 120 bytes and offset 100, first starts at 60, is pulled
        // back to 40 because 140 passes the end, and last becomes 120.
        first = offset > echoedLineWidth / 2 ? offset - echoedLineWidth / 2 : 0;
        if (first + echoedLineWidth > line.size())
            first = line.size() - echoedLineWidth;
        last = first + echoedLineWidth;
        while (first < offset && continuationByte(line[first]))
            ++first;
        while (last < line.size() && last > offset && continuationByte(line[last]))
            --last;
    }
    const std::string_view cutBefore = first > 0 ? "..." : "";
    text += cutBefore;
    // Control characters would move the terminal's cursor: shown as '?'.
    for (char c : line.substr(first, last - first)) {
        const auto byte = static_cast<unsigned char>(c);
        text += (byte < 0x20 && c != '\t') || byte == 0x7f ? '?' : c;
    }
    if (last < line.size())
        text += "...";
    text += '\n';
    text += std::string(cutBefore.size(), ' ');
    // Tabs are repeated and continuation bytes take no column, so the caret lines up with the
    // echoed text.
    for (std::size_t k = first; k < offset; ++k) {
        if (line[k] == '\t')
            text += '\t';
        else if (!continuationByte(line[k]))
            text += ' ';
    }
    text += "^\n";
    return text;
}
