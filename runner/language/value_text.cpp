/*
 * Turns numbers and strings into sheet text. formatReal does the digit work, formatComplex joins
 * two of its results, and formatScalar chooses between them by the imaginary part. Nothing here
 * depends on the locale.
 */
#include "runner/language/value_text.h"

#include <charconv>
#include <cmath>

// The shortest digits that read back to x (std::to_chars), written as
// Python and numpy write them: plainly from 1e-4 up to 1e16, else with an
// exponent of at least two digits. The same text on every system.
std::string formatReal(double x)
{
    if (std::isnan(x))
        return "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    char buffer[40];
    // Shortest scientific form needs at most 24 characters, as in a sign, 17 digits, a point and
    // e-308, so the buffer suffices and the error code is not looked at.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    // buffer holds [-]D[.DDD]e(+|-)XX
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Splits the text into bare digits and a power of ten: 1250 arrives as 1.25e+03 and becomes
    // digits 125 and exponent 3.
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // from_chars accepts a minus but no plus, so a plus is skipped by hand.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string shown = negative ? "-" : "";
    const int count = static_cast<int>(digits.size());
    if (exponent < -4 || exponent >= 16) {
        shown += digits[0];
        if (count > 1)
            shown += '.' + digits.substr(1);
        shown += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            shown += '0';
        shown += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.00125 has digits 125 and exponent -3, so two zeros go after the point.
        shown += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
        // 1250 has three digits and exponent 3, so one zero is appended. Zero itself has digit 0
        // and exponent 0 and gets none.
        shown += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        // 12.5 has digits 125 and exponent 1, so the point goes after two digits.
        shown += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + '.' +
                 digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return shown;
}

std::string formatComplex(Complex z)
{
    const std::string imag = formatReal(z.imag());
    // A negative part brings its own sign; others, nan and inf included, need the plus.
    return formatReal(z.real()) + (imag[0] == '-' ? "" : "+") + imag + "i";
}

// A negative zero also equals 0.0 and is hidden, while a nan imaginary part does not and is shown.
std::string formatScalar(Complex z) { return z.imag() == 0.0 ? formatReal(z.real()) : formatComplex(z); }

std::string quoteString(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}
