/*
 * Writes a value after its given text: scalars and strings on the same line, a matrix row by row
 * below, with a count in place of the middle of a large one.
 */
#include "runner/display/value_display.h"

#include <ostream>
#include <string_view>

#include "runner/language/interruption.h"
#include "runner/language/value_text.h"

std::string groupedCount(int64_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // With 1234567, 7 digits, commas go before k = 1 and k = 4.
        if (k > 0 && (digits.size() - k) % 3 == 0)
            grouped += ',';
        grouped += digits[k];
    }
    return grouped;
}

bool displayValue(std::ostream& out, std::string_view text, const Value& value, const DisplayLimit& limit)
{
    out << text;
    if (value.isScalar()) {
        out << " = " << formatScalar(value.scalar()) << '\n';
        return true;
    }
    if (value.isString()) {
        out << " = " << quoteString(value.string()) << '\n';
        return true;
    }
    out << " =\n";
    const HostMatrix& m = value.matrix();
    // A limit of 0 or less turns the cut off.
    const bool cutRows = limit.rows > 0 && m.rows() > limit.rows;
    const bool cutCols = limit.cols > 0 && m.cols() > limit.cols;
    std::string line;
    for (int32_t r = 0; r < m.rows(); ++r) {
        if (interruptNoted())
            return false;
        if (cutRows && r == limit.edgeRows) {
            out << "... (" << groupedCount(m.rows() - 2 * limit.edgeRows) << " more rows) ...\n";
            // This pass goes on to print row r, so the edge must be at least 1: 100 rows with
            // edges of 3 give 0 to 2, then 97 to 99.
            r = m.rows() - limit.edgeRows;
        }
        line.clear();
        for (int32_t c = 0; c < m.cols(); ++c) {
            if (cutCols && c == limit.edgeCols) {
                line += " ... (" + groupedCount(m.cols() - 2 * limit.edgeCols) + " more columns) ...";
                c = m.cols() - limit.edgeCols;
            }
            if (c > 0)
                line += ' ';
            // The whole matrix decides the form, so entries with no imaginary part also go through
            // formatComplex in a complex one.
            line += m.isComplex() ? formatComplex(m.at(r, c)) : formatReal(m.at(r, c).real());
        }
        line += '\n';
        out << line;
    }
    return true;
}
