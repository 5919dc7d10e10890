/*
 * Composes a short warning when a call's result holds NaN or infinite values that no argument
 * accounts for. A quick yes-or-no scan looks at the result first and then at the arguments; only
 * when the result alone holds such values does a slower pass count them for the text. An empty
 * string means there is nothing to report.
 */
#include "runner/host_side/result_warnings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Exponent bits all set: an infinity or a NaN. An integer test, so that the
// scan of a long column runs at the speed of the memory.
bool anyNonFinite(const double* values, int32_t count)
{
    uint64_t found = 0;
    for (int32_t k = 0; k < count; ++k) {
        uint64_t bits;
        std::memcpy(&bits, values + k, sizeof bits);
        // Gathered with OR instead of leaving early, so the loop has no data-dependent exit: 1.0
        // has the exponent bits 0x3ff and adds 0, an infinity has 0x7ff and adds 1.
        found |= static_cast<uint64_t>((bits & 0x7ff0000000000000u) == 0x7ff0000000000000u);
    }
    return found != 0;
}

bool holdsNonFinite(const Value& value)
{
    if (value.isScalar())
        return !std::isfinite(value.scalar().real()) || !std::isfinite(value.scalar().imag());
    if (!value.isMatrix())
        return false;
    // imagColumns may be null, so it is tested before a column of it is taken.
    const ComplexArray& a = value.matrix().array();
    for (int32_t c = 0; c < a.cols; ++c)
        if (anyNonFinite(a.realColumns[c], a.rows) ||
            (a.imagColumns != nullptr && anyNonFinite(a.imagColumns[c], a.rows)))
            return true;
    return false;
}

struct Counts {
    int64_t nan = 0;
    int64_t infinite = 0;
    int64_t total = 0;
};

// A complex value is NaN when either part is, else infinite when either is.
void count(Complex z, Counts& counts)
{
    if (std::isnan(z.real()) || std::isnan(z.imag()))
        ++counts.nan;
    else if (std::isinf(z.real()) || std::isinf(z.imag()))
        ++counts.infinite;
}

Counts countNonFinite(const Value& value)
{
    Counts counts;
    if (value.isScalar()) {
        counts.total = 1;
        count(value.scalar(), counts);
        return counts;
    }
    const HostMatrix& m = value.matrix();
    // Widened before the multiplication, so that the product is formed in 64 bits.
    counts.total = int64_t{m.rows()} * m.cols();
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r)
            count(m.at(r, c), counts);
    return counts;
}

// The noun follows total and the verb follows n: 1 of 32 gives "1 of 32 values is NaN".
std::string counted(int64_t n, int64_t total, std::string_view what)
{
    return std::to_string(n) + " of " + std::to_string(total) + (total == 1 ? " value " : " values ") +
           (n == 1 ? "is " : "are ") + std::string(what);
}

} // namespace

std::string nonFiniteWarning(const Value& result, const std::vector<Value>& arguments, std::string_view hint)
{
    for (const Value& argument : arguments)
        if (argument.isString())
            return {};
    if (result.isString() || !holdsNonFinite(result))
        return {};
    for (const Value& argument : arguments)
        if (holdsNonFinite(argument))
            return {};
    const Counts counts = countNonFinite(result);
    std::string text;
    // The total is named once: "3 of 32 values are NaN and 2 infinite".
    if (counts.nan > 0 && counts.infinite > 0)
        text = counted(counts.nan, counts.total, "NaN") + " and " + std::to_string(counts.infinite) +
               " infinite";
    else if (counts.nan > 0)
        text = counted(counts.nan, counts.total, "NaN");
    else
        text = counted(counts.infinite, counts.total, "infinite");
    if (!hint.empty())
        text += " (" + std::string(hint) + "?)";
    return text;
}
