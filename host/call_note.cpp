/*
 * Builds the diagnostic texts of the current call in three static buffers, published with a file
 * name and an error number through one static record. startCallNote empties all of it;
 * explanationText, warningText and hintText then each hand out a NoteText that writes into its own
 * buffer. Every kind of piece ends up in the string_view overload of add, which alone moves
 * characters and enforces the capacity. Adding a NamedFile or a SystemReason also fills the
 * record's other two fields, whichever part the text belongs to.
 */
#include "host/call_note.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/testing_hooks.h"

namespace {

// Room for the longest path the systems open, quoted, and words around it.
constexpr std::size_t explanationCapacity = 8192;
constexpr std::size_t fileNameCapacity = 4096;
constexpr std::size_t warningCapacity = 256;
constexpr std::size_t hintCapacity = 256;

char explanation[explanationCapacity];
char fileName[fileNameCapacity];
char warning[warningCapacity];
char hint[hintCapacity];
SigplugCallNote note{explanation, warning, hint, nullptr, 0};

// Starting a part again drops its earlier text, but note.fileName and note.systemError are not
// reset here; only startCallNote clears both.
NoteText startedText(char* storage, std::size_t capacity)
{
    storage[0] = '\0';
    return NoteText(storage, capacity);
}

void keepFileName(const char* name)
{
    const std::size_t length = std::strlen(name);
    // A name too long to keep whole is no name: the host falls back on the
    // call's own argument.
    if (length >= fileNameCapacity) {
        note.fileName = nullptr;
        return;
    }
    // Copied with its terminator, so the note does not depend on how long the caller's string
    // lives.
    std::memcpy(fileName, name, length + 1);
    note.fileName = fileName;
}

} // namespace

extern "C" const SigplugCallNote* sigplugCallNote(void) { return &note; }

void startCallNote()
{
    explanation[0] = warning[0] = hint[0] = '\0';
    note.fileName = nullptr;
    note.systemError = 0;
}

NoteText explanationText() { return startedText(explanation, explanationCapacity); }
NoteText warningText() { return startedText(warning, warningCapacity); }
NoteText hintText() { return startedText(hint, hintCapacity); }

void NoteText::add(std::string_view text)
{
    // What does not fit is cut, and the cut is shown.
    constexpr std::string_view cut = "...";
    // One byte stays reserved for the terminator. A cut always fills the text up to this limit, so
    // later pieces return here and nothing follows the dots.
    if (length_ == capacity_ - 1)
        return;
    const std::size_t room = capacity_ - 1 - length_;
    if (text.size() > room) {
        // With capacity 256 and length 250, room is 5: a text of 9 keeps 2 characters plus "...",
        // ending at 255. With room 2, nothing is kept and only two dots fit.
        text = text.substr(0, room > cut.size() ? room - cut.size() : 0);
        std::memcpy(storage_ + length_, text.data(), text.size());
        length_ += text.size();
        const std::size_t dots = std::min(cut.size(), capacity_ - 1 - length_);
        std::memcpy(storage_ + length_, cut.data(), dots);
        length_ += dots;
    } else {
        std::memcpy(storage_ + length_, text.data(), text.size());
        length_ += text.size();
    }
    storage_[length_] = '\0';
}

void NoteText::addInteger(int64_t n)
{
    // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room.
    // It writes no terminator, hence the explicit length.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

namespace {

// %.Ng in the C locale, which every call runs in (host/library_locale.h);
// not std::to_chars, whose floating forms would bring the exception run
// time into the plug-in. NaN and the infinities as the runner shows them.
void addPrinted(NoteText& text, double x, int digits)
{
    if (std::isnan(x)) {
        text.add("nan");
        return;
    }
    if (std::isinf(x)) {
        text.add(x < 0 ? "-inf" : "inf");
        return;
    }
    char printed[40];
    std::snprintf(printed, sizeof printed, "%.*g", digits, x);
    text.add(printed);
}

} // namespace

void NoteText::add(double x)
{
    // The fewest digits that read back as x.
    int digits = 1;
    // 0.1 stops at one digit, 12 at two, since "1e+01" reads back as 10. Seventeen digits identify
    // any double, so that count needs no test.
    for (char printed[40]; digits < 17 && std::isfinite(x); ++digits) {
        std::snprintf(printed, sizeof printed, "%.*g", digits, x);
        if (std::strtod(printed, nullptr) == x)
            break;
    }
    addPrinted(*this, x, digits);
}

void addSignificant(NoteText& text, Significant number) { addPrinted(text, number.value, number.digits); }

void NoteText::add(NamedFile file)
{
    // Kept apart from the text, so a name cut short in the explanation can still reach the host
    // whole.
    keepFileName(file.name);
    add(Quoted{file.name});
}

void NoteText::add(Quoted quoted)
{
    add('"');
    std::string_view rest = quoted.text;
    while (!rest.empty()) {
        const std::size_t special = rest.find_first_of("\"\\\n\t");
        // With no special character left, special is npos and substr yields the whole rest.
        add(rest.substr(0, special));
        if (special == std::string_view::npos)
            break;
        const char c = rest[special];
        add(c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '"' ? "\\\"" : "\\\\");
        rest.remove_prefix(special + 1);
    }
    add('"');
}

void NoteText::add(SystemReason reason)
{
    if (reason.error == 0)
        return;
    note.systemError = reason.error;
    add(": ");
    add(std::strerror(reason.error));
}

ErrorCode fileFailure(ErrorCode code, const char* name, std::string_view step)
{
    // Must stay the first statement: building the text calls library functions that may change
    // errno.
    const SystemReason reason;
    NoteText text = explanationText();
    if (code == ErrorOpeningFile || code == ErrorReadingFile) {
        text.add(' ');
        text.add(NamedFile{name});
        if (!step.empty()) {
            text.add(": ");
            text.add(step);
            text.add(" failed");
        }
    } else {
        text.add(": ");
        text.add(step.empty() ? std::string_view("using") : step);
        text.add(' ');
        text.add(NamedFile{name});
        text.add(" failed");
    }
    text.add(reason);
    return code;
}
