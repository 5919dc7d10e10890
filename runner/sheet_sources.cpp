/*
 * Runs a list of sheet sources in order through one runner, so a later source can use what an
 * earlier one defined. Text is run as given, while a file or standard input is first read whole
 * into memory. The first source that cannot be read or fails ends the list, and its status is
 * returned.
 */
#include "runner/sheet_sources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>

#include "runner/sheet_runner.h"

namespace {

constexpr const char* standardInputName = "<stdin>";

// fread gives 0 both at the end and on an error, so ferror decides which it was. Text read before
// an error stays in text.
bool readAll(std::FILE* file, std::string& text)
{
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    return std::ferror(file) == 0;
}

bool readSheetText(const SheetSource& source, std::string& text, std::string& error)
{
    // Keeps a value left by some earlier call from being reported as the reason here.
    errno = 0;
    if (source.kind == SheetSource::Kind::StandardInput) {
        if (readAll(stdin, text))
            return true;
        error = std::string("cannot read standard input: ") + std::strerror(errno);
        return false;
    }
    // The deleter closes the file on every way out, and is not called when fopen returned null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(source.text.c_str(), "rb"), std::fclose);
    if (file == nullptr) {
        error = "cannot open " + source.text + ": " + std::strerror(errno);
        return false;
    }
    if (!readAll(file.get(), text)) {
        error = "cannot read " + source.text + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool readSheet(const SheetSource& source, std::string& text, std::string& error)
{
    try {
        return readSheetText(source, text, error);
    } catch (const std::bad_alloc&) {
        // Drops the part that was read before memory ran out.
        text.clear();
        error = "out of memory reading " +
                (source.kind == SheetSource::Kind::StandardInput ? std::string("standard input") : source.text);
        return false;
    }
}

} // namespace

int runSheetSources(const std::vector<SheetSource>& sources)
{
    SheetRunner runner(std::cout, std::cerr);
    int pieces = 0;
    for (const SheetSource& source : sources) {
        int status = 0;
        if (source.kind == SheetSource::Kind::Text) {
            // Counts text sources only: the first is named -e, the second -e#2, even with a file
            // between them.
            ++pieces;
            status = runner.run(pieces == 1 ? "-e" : "-e#" + std::to_string(pieces), source.text);
        } else {
            std::string text, error;
            if (!readSheet(source, text, error)) {
                // Puts the output of the sources already run ahead of the error.
                std::cout.flush();
                std::fprintf(stderr, "sigplug: %s\n", error.c_str());
                return 2;
            }
            status =
                runner.run(source.kind == SheetSource::Kind::File ? source.text : standardInputName, text);
        }
        if (status != 0)
            return status;
    }
    return 0;
}
