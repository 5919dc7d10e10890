#include "datafiles/text_writers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

#include "datafiles/float_format.h"
#include "host/argument_conversion.h"
#include "host/call_note.h"
#include "host/error_code.h"
#include "host/printed_number.h"
#include "host/file.h"

namespace {

// Format areas hold the text and its terminator; WriteForM's also the line
// feed it appends.
constexpr std::size_t forFormatLimit = 15;
constexpr std::size_t forMFormatLimit = 126;

// Text codes go to the nearest integer, format codes are x + 0.5 truncated;
// either way the byte is the low 8 bits.
unsigned char textByte(double code) { return static_cast<unsigned char>(nearestInt64(code)); }
unsigned char formatByte(double code) { return static_cast<unsigned char>(truncateToInt64(code + 0.5)); }

// Column 0 of a code vector, as far as it has one.
std::span<const double> codes(const ComplexArray& vector)
{
    if (vector.rows < 1 || vector.cols < 1)
        return {};
    return {vector.realColumns[0], static_cast<std::size_t>(vector.rows)};
}

// The format of a code vector into area (terminated); false when it holds
// more than limit characters before its end.
template <std::size_t Size>
bool buildFormat(const ComplexArray& vector, std::size_t limit, std::array<char, Size>& area, std::size_t& length)
{
    static_assert(Size >= 2);
    length = 0;
    for (double code : codes(vector)) {
        const unsigned char byte = formatByte(code);
        if (byte == 0)
            break;
        if (length == limit)
            return false;
        area[length++] = static_cast<char>(byte);
    }
    area[length] = '\0';
    return true;
}

TextFile openText(const HostString* fn, const ComplexScalar* A)
{
    return truncateToInt32(A->real) == 0 ? TextFile::openToReplace(fn->text) : TextFile::openToAppend(fn->text);
}

// Closes the file; a failure now or earlier is a write error, after which
// an appended file is as it was and an overwritten one empty.
uint32_t finish(TextFile& file, bool written, const HostString* fn)
{
    return file.closeWritten(written) ? Success : fileFailure(ErrorReadingFile, fn->text, "writing");
}

// WriteForM's format text with the line feed it appends, and its tokens:
// the runs between blanks, tabs and line feeds, each terminated in place, so
// that the separators are never written.
struct ColumnFormats {
    std::array<char, forMFormatLimit + 2> text{};
    std::size_t length = 0;
    std::array<const char*, (forMFormatLimit + 2) / 2> tokens{};
    std::size_t count = 0;

    void split()
    {
        const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
        text[length++] = '\n';
        text[length] = '\0';
        for (std::size_t k = 0; k < length;) {
            while (k < length && separator(text[k]))
                text[k++] = '\0';
            if (k == length)
                break;
            tokens[count++] = text.data() + k;
            while (k < length && !separator(text[k]))
                ++k;
        }
    }
};

constexpr const char* floatFormatRule = "a format converts one number with %e, %E, %f, %g or %G";

double element(const ComplexArray& x, int64_t e)
{
    return x.realColumns[e % x.cols][e / x.cols];
}

} // namespace

uint32_t WriteStr(ComplexScalar*, const HostString* fn, const ComplexScalar* A, const ComplexArray* S)
{
    TextFile file = openText(fn, A);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);
    bool written = true;
    for (double code : codes(*S)) {
        const unsigned char byte = textByte(code);
        if (byte == 0)
            break;
        if (std::fputc(byte, file.stream()) == EOF) {
            written = false;
            break;
        }
    }
    written = written && std::fputc('\n', file.stream()) != EOF;
    return finish(file, written, fn);
}

uint32_t WriteFor(ComplexScalar*, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                  const ComplexArray* Fstring, const ComplexScalar* cols)
{
    std::array<char, forFormatLimit + 1> format{};
    std::size_t length = 0;
    if (!buildFormat(*Fstring, forFormatLimit, format, length))
        return explain(WrongArraySize, "Fstring holds more than ", forFormatLimit, " characters");
    if (!isSingleFloatFormat({format.data(), length}))
        return explain(NoSuchDataType, "Fstring is ", Quoted{format.data()}, "; ", floatFormatRule);
    const int64_t perLine = truncateToInt32(cols->real);
    if (perLine < 1)
        return explain(WrongArraySize, "cols = ", perLine, "; a line holds at least 1 value");

    TextFile file = openText(fn, A);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);

    const int64_t count = X->cols < 1 || X->rows < 1 ? 0 : static_cast<int64_t>(X->rows) * X->cols;
    bool written = true;
    for (int64_t e = 0; e < count && written; ++e) {
        written = printNumber(file.stream(), format.data(), element(*X, e)) >= 0;
        // A line ends after every perLine values and after the last one.
        if (written && ((e + 1) % perLine == 0 || e + 1 == count))
            written = std::fputc('\n', file.stream()) != EOF;
    }
    return finish(file, written, fn);
}

uint32_t WriteForM(ComplexScalar*, const HostString* fn, const ComplexScalar* A, const ComplexArray* X,
                   const ComplexArray* Fstring)
{
    ColumnFormats formats;
    if (!buildFormat(*Fstring, forMFormatLimit, formats.text, formats.length))
        return explain(WrongArraySize, "Fstring holds more than ", forMFormatLimit, " characters");
    formats.split();
    for (std::size_t k = 0; k < formats.count; ++k)
        if (!isSingleFloatFormat(formats.tokens[k]))
            return explain(NoSuchDataType, "column ", k, "'s format is ", Quoted{formats.tokens[k]}, "; ",
                           floatFormatRule);

    TextFile file = openText(fn, A);
    if (!file.isOpen())
        return fileFailure(ErrorOpeningFile, fn->text);

    // Columns without a token are not written; tokens beyond X's columns have no value.
    const int64_t used = X->cols < 1 ? 0 : std::min<int64_t>(static_cast<int64_t>(formats.count), X->cols);
    bool written = true;
    for (int32_t j = 0; j < X->rows && written; ++j) {
        for (int64_t k = 0; k < used && written; ++k)
            written = printNumber(file.stream(), formats.tokens[k], X->realColumns[k][j]) >= 0;
        written = written && std::fputc('\n', file.stream()) != EOF;
    }
    return finish(file, written, fn);
}
