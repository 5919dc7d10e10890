/*
 * Picks elements out of a matrix value by one or two evaluated subscripts. Each subscript is
 * turned into a start and a count along its dimension and checked against the length there, so the
 * final copy works on ranges already known to fit. The result is one element or a newly created
 * matrix.
 */
#include "runner/language/sheet_indexing.h"

#include <cmath>

#include "runner/language/value_text.h"

namespace {

// The elements a subscript selects along one dimension.
struct Span {
    int32_t first = 0;
    int32_t count = 0;
    // For a vector, v[2] and v[2:3] both cover one element, but single makes the first a scalar
    // while the range stays a matrix.
    bool single = false;
};

bool bound(const Value* value, double fallback, double& number, std::string& error)
{
    if (value == nullptr) {
        number = fallback;
        return true;
    }
    if (value->isScalar() && value->scalar().imag() == 0.0) {
        number = value->scalar().real();
        // Infinity equals its own floor, so the comparison alone would let it through.
        if (std::isfinite(number) && number == std::floor(number))
            return true;
    }
    error = "index must be a real whole number";
    return false;
}

// what names the dimension in messages: "index", "row" or "column".
bool resolve(const SubscriptValue& s, int32_t length, const char* what, Span& span, std::string& error)
{
    double a = 0.0, b = 0.0;
    if (!bound(s.first, 0.0, a, error) || (s.isRange && !bound(s.last, length, b, error)))
        return false;
    const std::string name(what);
    if (!s.isRange) {
        // Compared as doubles before the cast, so an index such as 1e300 is refused here instead
        // of overflowing int32_t.
        if (a < 0.0 || a >= length) {
            error = name + " " + formatReal(a) + " outside 0 to " + std::to_string(length - 1);
            return false;
        }
        span = {static_cast<int32_t>(a), 1, true};
        return true;
    }
    const std::string shown = formatReal(a) + ":" + formatReal(b);
    if (a < 0.0 || b > length) {
        error = name + " range " + shown + " outside 0:" + std::to_string(length);
        return false;
    }
    if (b <= a) {
        error = name + " range " + shown + " is empty";
        return false;
    }
    // Here 0 <= a < b <= length, so both casts fit; 2:5 gives first 2 and count 3.
    span = {static_cast<int32_t>(a), static_cast<int32_t>(b - a), false};
    return true;
}

bool copy(const HostMatrix& m, Span rows, Span cols, Value& result, std::string& error)
{
    if (rows.single && cols.single) {
        result = m.at(rows.first, cols.first);
        return true;
    }
    auto out = HostMatrix::create(rows.count, cols.count, m.isComplex());
    if (out == nullptr) {
        error = "out of memory";
        return false;
    }
    for (int32_t c = 0; c < cols.count; ++c)
        for (int32_t r = 0; r < rows.count; ++r)
            out->set(r, c, m.at(rows.first + r, cols.first + c));
    result = MatrixPtr(std::move(out));
    return true;
}

} // namespace

bool indexValue(const Value& target, std::span<const SubscriptValue> subscripts, Value& result,
                std::string& error, int& failed)
{
    failed = -1;
    if (!target.isMatrix()) {
        error = std::string("only a matrix can be indexed, got ") + describeKind(target);
        return false;
    }
    const HostMatrix& m = target.matrix();
    const Span allRows{0, m.rows(), false}, allCols{0, m.cols(), false};
    Span rows = allRows, cols = allCols;
    // Set ahead of each resolve, so an early return already names the right subscript.
    failed = 0;
    if (subscripts.size() == 2) {
        if (!resolve(subscripts[0], m.rows(), "row", rows, error))
            return false;
        failed = 1;
        if (!resolve(subscripts[1], m.cols(), "column", cols, error))
            return false;
    } else if (m.cols() == 1) {
        if (!resolve(subscripts[0], m.rows(), "index", rows, error))
            return false;
        // The other dimension has length 1; marking it single lets v[3] come out as a scalar. In
        // the last branch cols stays unmarked, so M[i] is a whole row.
        cols.single = true;
    } else if (m.rows() == 1) {
        if (!resolve(subscripts[0], m.cols(), "index", cols, error))
            return false;
        rows.single = true;
    } else {
        if (!resolve(subscripts[0], m.rows(), "row", rows, error))
            return false;
    }
    // A failed allocation in copy concerns no subscript.
    failed = -1;
    return copy(m, rows, cols, result, error);
}
