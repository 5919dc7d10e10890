// One double through a printf format, in the same text on every system.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>

// The pieces of printNumber below.
namespace printed_number {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes the literal text [begin, end) of a format, where "%%" stands for
// "%"; the count written, negative on an error.
inline int printLiteral(std::FILE* file, const char* begin, const char* end)
{
    int count = 0;
    for (const char* c = begin; c < end; ++c) {
        if (*c == '%' && c + 1 < end && c[1] == '%')
            ++c;
        if (std::fputc(*c, file) == EOF)
            return -1;
        ++count;
    }
    return count;
}

} // namespace printed_number

// fprintf(file, format, value) for a format holding at most one floating
// conversion (e, E, f, F, g or G with flags, width, precision and l), as
// the text writers admit and the designer's log uses. A NaN is written
// "nan" ("NAN" for the upper-case conversions), with the '+' and ' ' flags,
// in the conversion's width, on the left for the '-' flag, blanks for
// padding, whatever its sign bit: arithmetic leaves that sign to the order
// in which a compiler took the operands, glibc prints it and the Windows run
// times do not, and the sheets and numpy show every NaN as "nan". The count
// of characters written, negative on an output error. Inline, so that
// vorkel, which has the designer without the rest of the host base, has it
// too.
inline int printNumber(std::FILE* file, const char* format, double value)
{
    using printed_number::isDigit;
    using printed_number::printLiteral;
    if (!std::isnan(value))
        return std::fprintf(file, format, value);

    const char* start = format;
    while (*start != '\0' && !(start[0] == '%' && start[1] != '%'))
        start += start[0] == '%' ? 2 : 1;
    if (*start == '\0')
        return std::fprintf(file, format, value); // no conversion: the value is not shown

    const char* c = start + 1;
    bool left = false, plus = false, space = false;
    for (; *c != '\0' && std::strchr("-+ #0", *c) != nullptr; ++c) {
        left |= *c == '-';
        plus |= *c == '+';
        space |= *c == ' ';
    }
    int width = 0; // at most nine digits, as the writers admit
    for (; isDigit(*c); ++c)
        width = width * 10 + (*c - '0');
    if (*c == '.')
        for (++c; isDigit(*c); ++c) {
        }
    if (*c == 'l')
        ++c;
    const bool upper = *c == 'E' || *c == 'F' || *c == 'G';
    if (*c != '\0')
        ++c;

    char text[5] = {};
    std::size_t k = 0;
    if (plus || space)
        text[k++] = plus ? '+' : ' ';
    std::memcpy(text + k, upper ? "NAN" : "nan", 3);

    const int before = printLiteral(file, format, start);
    if (before < 0)
        return -1;
    const int field = std::fprintf(file, left ? "%-*s" : "%*s", width, text);
    if (field < 0)
        return -1;
    const int after = printLiteral(file, c, c + std::strlen(c));
    if (after < 0)
        return -1;
    return before + field + after;
}
