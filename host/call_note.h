// What a user function says about its call beyond the code it returns, for
// the program that hosts it to show after the registered message: what a
// refused argument was and what it must be, which file failed and the
// system's reason, and, after success, what is wrong with the result or
// what makes values of it NaN or infinite. A host program reads it through
// sigplugCallNote (host/testing_hooks.h); every call starts with an empty
// note (host/user_entry.h). The texts live in fixed storage, cut short when
// they do not fit: no note ever costs an allocation or changes a result.
// The note is the one thing a call leaves behind in the library, a
// diagnostic of the last call as errno is of the last system call: what a
// function computes with lives in records of its own call. A host that lets
// calls overlap therefore reads notes under its own lock, as the binding does
// (python/sigplug/_functions.py).
#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "host/error_code.h"

// A text shown between double quotes, with \" \\ \n \t escaped, as the
// runner shows strings.
struct Quoted {
    std::string_view text;
};

// A file's name in a note: quoted, and kept as the note's file.
struct NamedFile {
    const char* name;
};

// The system's reason for a failed file operation: errno where it is
// constructed, so that what runs after the failure cannot replace it.
// Shown as ": " and the system's words, or not at all when errno is 0 (a
// short read or write is no system error).
struct SystemReason {
    int error = errno;
};

// The text of one part of the note, appended piece by piece.
class NoteText {
public:
    NoteText(char* storage, std::size_t capacity) : storage_(storage), capacity_(capacity) {}

    void add(std::string_view text);
    void add(const char* text) { add(std::string_view(text)); }
    void add(char c) { add(std::string_view(&c, 1)); }
    void add(double x); // the shortest text that reads back, as "nan", "inf", "-inf"
    void add(Quoted quoted);
    void add(NamedFile file);
    void add(SystemReason reason);
    template <class Integer>
        requires((std::is_integral_v<Integer> || std::is_enum_v<Integer>) && !std::is_same_v<Integer, char> &&
                 !std::is_same_v<Integer, bool>)
    void add(Integer n)
    {
        addInteger(static_cast<int64_t>(n));
    }

private:
    void addInteger(int64_t n);

    char* storage_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

// A number with the given significant digits, as printf's %.Ng shows it.
struct Significant {
    double value;
    int digits;
};
void addSignificant(NoteText& text, Significant number);
inline void addPiece(NoteText& text, Significant number) { addSignificant(text, number); }
template <class Piece> void addPiece(NoteText& text, const Piece& piece) { text.add(piece); }

// Empties the note; every user function's entry does so first.
void startCallNote();

// The note's parts, each started afresh.
NoteText explanationText();
NoteText warningText();
NoteText hintText();

// Explains an error code: ": " and the pieces follow its message (for
// example ": n = -3; n must be at least 1"). Returns the code.
template <class... Pieces> ErrorCode explain(ErrorCode code, const Pieces&... pieces)
{
    NoteText text = explanationText();
    text.add(": ");
    (addPiece(text, pieces), ...);
    return code;
}

// Explains a code about the file name: the quoted name, then ": " and the
// pieces ("error reading from file \"x.bin\": R = 0; R must be at least 1").
template <class... Pieces> ErrorCode explainFile(ErrorCode code, const char* name, const Pieces&... pieces)
{
    NoteText text = explanationText();
    text.add(' ');
    text.add(NamedFile{name});
    if constexpr (sizeof...(pieces) > 0) {
        text.add(": ");
        (addPiece(text, pieces), ...);
    }
    return code;
}

// A file operation that failed, with errno as it stands now. For codes 1
// and 4, whose messages speak of the file, the quoted name follows the
// message, then the step when it is not what the message says ("writing")
// and the system's reason: "error reading from file \"x.txt\": writing
// failed: No space left on device". For other codes the step and the name
// are explained: "insufficient memory: writing \"xdec.bin\" failed: ...".
ErrorCode fileFailure(ErrorCode code, const char* name, std::string_view step = {});

// After success: a warning about the result ("the filter is unstable: a
// pole has |z| = 1.17"), and what makes values of it NaN or infinite
// ("d = 0 segments").
template <class... Pieces> void warnAboutResult(const Pieces&... pieces)
{
    NoteText text = warningText();
    (addPiece(text, pieces), ...);
}
template <class... Pieces> void hintAtNonFiniteValues(const Pieces&... pieces)
{
    NoteText text = hintText();
    (addPiece(text, pieces), ...);
}
