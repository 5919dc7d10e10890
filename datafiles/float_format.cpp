#include "datafiles/float_format.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

bool isFloatConversion(char c) { return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G'; }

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
        while (k < n && isDigit(format[k]))
            ++k;
        if (k < n && format[k] == '.') {
            ++k;
            while (k < n && isDigit(format[k]))
                ++k;
        }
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
