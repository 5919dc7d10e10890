#include "datafiles/float_format.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

bool isFloatConversion(char c) { return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G'; }

// Widths and precisions up to nine digits' worth: one value's text then
// always fits the count printf returns, which fails past INT_MAX after the
// file has been opened.
constexpr long fieldLimit = 999999999;

// Reads the digits at k; false when their value passes the limit.
bool readField(std::string_view format, std::size_t& k)
{
    long value = 0;
    for (; k < format.size() && isDigit(format[k]); ++k) {
        value = value * 10 + (format[k] - '0');
        if (value > fieldLimit)
            return false;
    }
    return true;
}

} // namespace

bool isSingleFloatFormat(std::string_view format)
{
    int conversions = 0;
    std::size_t k = 0;
    const std::size_t n = format.size();
    while (k < n) {
        if (format[k++] != '%')
            continue;
        if (k < n && format[k] == '%') {
            ++k;
            continue;
        }
        while (k < n && isFlag(format[k]))
            ++k;
        if (!readField(format, k))
            return false;
        if (k < n && format[k] == '.' && !readField(format, ++k))
            return false;
        if (k < n && format[k] == 'l')
            ++k;
        if (k == n || !isFloatConversion(format[k]))
            return false;
        ++k;
        if (++conversions > 1)
            return false;
    }
    return true;
}
