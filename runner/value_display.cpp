/*
 * Turns values into text in layers: formatReal and formatComplex settle nan and signs around
 * snprintf, and displayValue picks the layout, taking what is neither scalar nor string as a
 * matrix.
 */
#include "runner/value_display.h"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace {

std::string printed(const char* format, double x)
{
    // The longest %.17g results, such as -2.2250738585072014e-308, have 24 characters, so length
    // stays below the buffer size.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, x);
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

std::string formatReal(double x) { return std::isnan(x) ? "nan" : printed("%.17g", x); }

std::string formatComplex(Complex z)
{
    // The forced sign joins the two parts: 1 and 2 give 1+2i.
    const std::string imag = std::isnan(z.imag()) ? "+nan" : printed("%+.17g", z.imag());
    return formatReal(z.real()) + imag + "i";
}

// An imaginary part of -0.0 equals 0.0 and is dropped too; nan compares unequal and stays.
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

void displayValue(std::ostream& out, std::string_view text, const Value& value)
{
    out << text;
    if (value.isScalar()) {
        out << " = " << formatScalar(value.scalar()) << '\n';
        return;
    }
    if (value.isString()) {
        out << " = " << quoteString(value.string()) << '\n';
        return;
    }
    out << " =\n";
    const HostMatrix& m = value.matrix();
    std::string line;
    for (int32_t r = 0; r < m.rows(); ++r) {
        line.clear();
        for (int32_t c = 0; c < m.cols(); ++c) {
            if (c > 0)
                line += ' ';
            // Chosen per matrix, not per element: in a complex matrix a real 3 prints as 3+0i.
            line += m.isComplex() ? formatComplex(m.at(r, c)) : formatReal(m.at(r, c).real());
        }
        line += '\n';
        out << line;
    }
}
