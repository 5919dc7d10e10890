/*
 * Implements the built-in functions and the constant pi. callBuiltin finds the function by name;
 * those that map one number to another come from a table and share elementwise, which applies them
 * to a scalar or to each matrix element, and the others have a function of their own. Each checks
 * its arguments first and assigns result only on success. Failures return false with a message
 * that starts with the function's name.
 */
#include "runner/sheet_builtins.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using Elementwise = Complex (*)(Complex);

// Real arguments stay on the real functions wherever the result is real,
// so that sqrt(4) is exactly 2 and ln(-1) is 0+3.14...i.
Complex realPart(Complex z) { return {z.real(), 0.0}; }
Complex imagPart(Complex z) { return {z.imag(), 0.0}; }
// A real argument avoids the complex absolute value and needs only its sign removed.
Complex magnitude(Complex z) { return {z.imag() == 0.0 ? std::fabs(z.real()) : std::abs(z), 0.0}; }

// Negative reals are turned into a positive imaginary result by hand: -4 gives exactly 2i. An
// imaginary part of -0.0 counts as real here, so it does not flip the sign as the complex function
// would.
Complex squareRoot(Complex z)
{
    if (z.imag() != 0.0)
        return std::sqrt(z);
    if (z.real() < 0.0)
        return {0.0, std::sqrt(-z.real())};
    return {std::sqrt(z.real()), 0.0};
}

Complex exponential(Complex z) { return z.imag() == 0.0 ? Complex(std::exp(z.real()), 0.0) : std::exp(z); }

// For a negative real the angle is pi, so ln(-1) is 0 plus pi times i. Zero takes the last line
// and gives minus infinity.
Complex logarithm(Complex z)
{
    if (z.imag() != 0.0)
        return std::log(z);
    if (z.real() < 0.0)
        return {std::log(-z.real()), std::numbers::pi};
    return {std::log(z.real()), 0.0};
}

Complex sine(Complex z) { return z.imag() == 0.0 ? Complex(std::sin(z.real()), 0.0) : std::sin(z); }
Complex cosine(Complex z) { return z.imag() == 0.0 ? Complex(std::cos(z.real()), 0.0) : std::cos(z); }

struct ElementwiseFunction {
    std::string_view name;
    Elementwise apply;
    bool alwaysReal; // the result is real even for complex arguments
};

// A function added here is found by both isBuiltinFunction and callBuiltin without further
// changes.
constexpr ElementwiseFunction elementwiseFunctions[] = {
    {"re", realPart, true},      {"im", imagPart, true},      {"abs", magnitude, true},
    {"sqrt", squareRoot, false}, {"exp", exponential, false}, {"ln", logarithm, false},
    {"sin", sine, false},        {"cos", cosine, false},
};

// Must agree with the comparisons in callBuiltin: a name listed here but not handled there would
// run range.
constexpr std::string_view otherFunctions[] = {"str2vec", "vec2str", "rows", "cols", "col", "range"};

// The pointer leads into the constant table, so it stays valid; null means the name is not
// elementwise.
const ElementwiseFunction* findElementwise(std::string_view name)
{
    for (const auto& f : elementwiseFunctions)
        if (f.name == name)
            return &f;
    return nullptr;
}

// Returning false lets a caller report and leave in a single return statement.
bool fail(std::string_view name, const std::string& message, std::string& error)
{
    error = std::string(name) + ": " + message;
    return false;
}

bool outOfMemory(std::string_view name, std::string& error) { return fail(name, "out of memory", error); }

bool checkCount(std::string_view name, const std::vector<Value>& arguments, std::size_t count,
                std::string& error)
{
    if (arguments.size() == count)
        return true;
    return fail(name,
                "takes " + std::to_string(count) + (count == 1 ? " argument" : " arguments") + ", got " +
                    std::to_string(arguments.size()),
                error);
}

// The caller does the test and passes its outcome as ok; value serves only to name the kind that
// was received.
bool expectKind(std::string_view name, const Value& value, bool ok, const char* wanted, std::string& error)
{
    if (ok)
        return true;
    return fail(name, std::string("expects ") + wanted + ", got " + describeKind(value), error);
}

bool elementwise(const ElementwiseFunction& f, const Value& argument, Value& result, std::string& error)
{
    if (argument.isScalar()) {
        result = f.apply(argument.scalar());
        return true;
    }
    if (!expectKind(f.name, argument, argument.isMatrix(), "a number or a matrix", error))
        return false;
    const HostMatrix& m = argument.matrix();
    // A real matrix stays real unless some element leaves the real line.
    bool complex = !f.alwaysReal && m.isComplex();
    // Results are gathered first because the array must be created as real or complex before it is
    // filled. For sqrt of 4 and -9 they are 2 and 3i, and the second makes the whole matrix
    // complex.
    std::vector<Complex> values;
    // Widened before multiplying, as the product of two 32-bit sizes may not fit in 32 bits.
    values.reserve(static_cast<std::size_t>(m.rows()) * static_cast<std::size_t>(m.cols()));
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r) {
            values.push_back(f.apply(m.at(r, c)));
            if (!f.alwaysReal && values.back().imag() != 0.0)
                complex = true;
        }
    auto out = HostMatrix::create(m.rows(), m.cols(), complex);
    if (out == nullptr)
        return outOfMemory(f.name, error);
    // Walks the results in the column-by-column order they were stored in; both loops must keep
    // the same order.
    std::size_t k = 0;
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r)
            out->set(r, c, values[k++]);
    result = MatrixPtr(std::move(out));
    return true;
}

// A real, whole-numbered scalar as an index; false when it is not one.
bool wholeNumber(const Value& value, double& number)
{
    if (!value.isScalar() || value.scalar().imag() != 0.0)
        return false;
    // number is written even when a scalar turns out not to be whole, so use it only after true.
    // Infinity equals its own floor, hence the separate finite test.
    number = value.scalar().real();
    return std::isfinite(number) && number == std::floor(number);
}

bool str2vec(const std::vector<Value>& arguments, Value& result, std::string& error)
{
    constexpr std::string_view name = "str2vec";
    if (!checkCount(name, arguments, 1, error) ||
        !expectKind(name, arguments[0], arguments[0].isString(), "a string", error))
        return false;
    const std::string& text = arguments[0].string();
    if (text.empty())
        return fail(name, "empty string", error);
    // The length becomes a 32-bit row count, so it is checked before the cast.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return fail(name, "string too long", error);
    auto out = HostMatrix::create(static_cast<int32_t>(text.size()), 1, false);
    if (out == nullptr)
        return outOfMemory(name, error);
    // One row per byte, not per character. Through unsigned char the byte 0xE9 gives 233, where a
    // signed char would give -23.
    for (std::size_t k = 0; k < text.size(); ++k)
        out->set(static_cast<int32_t>(k), 0, Complex(static_cast<unsigned char>(text[k]), 0.0));
    result = MatrixPtr(std::move(out));
    return true;
}

bool vec2str(const std::vector<Value>& arguments, Value& result, std::string& error)
{
    constexpr std::string_view name = "vec2str";
    if (!checkCount(name, arguments, 1, error) ||
        !expectKind(name, arguments[0], arguments[0].isMatrix(), "a vector", error))
        return false;
    const HostMatrix& m = arguments[0].matrix();
    if (m.rows() != 1 && m.cols() != 1)
        return fail(name,
                    "expects a vector, got a " + std::to_string(m.rows()) + "x" + std::to_string(m.cols()) +
                        " matrix",
                    error);
    std::string text;
    // One of the two sizes is 1, so the product is simply the other and cannot overflow.
    const int32_t count = m.rows() * m.cols();
    for (int32_t k = 0; k < count; ++k) {
        const Complex code = m.rows() == 1 ? m.at(0, k) : m.at(k, 0);
        const double c = code.real();
        // The range test is written as a negation so that nan, which fails both comparisons, is
        // refused as well. Code 0 is refused too.
        if (code.imag() != 0.0 || !(c >= 1.0 && c <= 255.0) || c != std::floor(c))
            return fail(name, "element " + std::to_string(k) + " is not a character code 1 to 255", error);
        text += static_cast<char>(static_cast<unsigned char>(c));
    }
    result = std::move(text);
    return true;
}

bool dimension(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 1, error) ||
        !expectKind(name, arguments[0], arguments[0].isMatrix(), "a matrix", error))
        return false;
    const HostMatrix& m = arguments[0].matrix();
    // Names other than rows give the column count, so callBuiltin sends only rows and cols here.
    result = Complex(name == "rows" ? m.rows() : m.cols(), 0.0);
    return true;
}

bool column(const std::vector<Value>& arguments, Value& result, std::string& error)
{
    constexpr std::string_view name = "col";
    if (!checkCount(name, arguments, 2, error) ||
        !expectKind(name, arguments[0], arguments[0].isMatrix(), "a matrix", error))
        return false;
    const HostMatrix& m = arguments[0].matrix();
    double k = 0.0;
    if (!wholeNumber(arguments[1], k))
        return fail(name, "column index must be a real whole number", error);
    // The range is settled while k is still a double, since converting one that does not fit in
    // int32_t is undefined.
    if (k < 0.0 || k >= m.cols()) {
        // k is whole, and printed in full also beyond 64 bits.
        char index[400];
        // The largest double has 309 digits before the point, so 400 characters hold it with sign
        // and terminator.
        std::snprintf(index, sizeof index, "%.0f", k);
        return fail(name, "column " + std::string(index) + " outside 0 to " + std::to_string(m.cols() - 1), error);
    }
    const auto c = static_cast<int32_t>(k);
    // Imaginary storage is carried over, so a column of a complex matrix stays complex even if its
    // own values are real.
    auto out = HostMatrix::create(m.rows(), 1, m.isComplex());
    if (out == nullptr)
        return outOfMemory(name, error);
    for (int32_t r = 0; r < m.rows(); ++r)
        out->set(r, 0, m.at(r, c));
    result = MatrixPtr(std::move(out));
    return true;
}

// a, a + 1, ..., up to the last value not above b; each element is a + k.
bool range(const std::vector<Value>& arguments, Value& result, std::string& error)
{
    constexpr std::string_view name = "range";
    if (!checkCount(name, arguments, 2, error))
        return false;
    for (const Value& bound : arguments)
        if (!bound.isScalar() || bound.scalar().imag() != 0.0 || !std::isfinite(bound.scalar().real()))
            return fail(name, "bounds must be finite real numbers", error);
    const double a = arguments[0].scalar().real();
    const double b = arguments[1].scalar().real();
    if (b < a)
        return fail(name, "end is below start", error);
    // For range(0.5, 3) the difference 2.5 is floored to 2, giving three elements: 0.5, 1.5 and
    // 2.5. Equal bounds give one.
    const double span = std::floor(b - a);
    // Two finite bounds can still differ by infinity, and that is refused here too. The test must
    // come before the cast to int32_t.
    if (!(span < maxRangeLength))
        return fail(name, "more than " + std::to_string(static_cast<long long>(maxRangeLength)) + " elements",
                    error);
    const auto count = static_cast<int32_t>(span) + 1;
    auto out = HostMatrix::create(count, 1, false);
    if (out == nullptr)
        return outOfMemory(name, error);
    // Adding k to a, instead of 1 to the previous element, keeps rounding errors from piling up.
    for (int32_t k = 0; k < count; ++k)
        out->set(k, 0, Complex(a + k, 0.0));
    result = MatrixPtr(std::move(out));
    return true;
}

} // namespace

// Covers the table and the list of other names, which together are what callBuiltin can tell
// apart.
bool isBuiltinFunction(std::string_view name)
{
    if (findElementwise(name) != nullptr)
        return true;
    for (std::string_view other : otherFunctions)
        if (other == name)
            return true;
    return false;
}

bool isBuiltinConstant(std::string_view name) { return name == "pi"; }

// The name is ignored, so ask isBuiltinConstant first.
Value builtinConstant(std::string_view) { return Complex(std::numbers::pi, 0.0); }

// Expects a name that isBuiltinFunction accepts: whatever matches none of the tests ends up in
// range.
bool callBuiltin(std::string_view name, const std::vector<Value>& arguments, Value& result,
                 std::string& error)
{
    if (const ElementwiseFunction* f = findElementwise(name))
        return checkCount(name, arguments, 1, error) && elementwise(*f, arguments[0], result, error);
    if (name == "str2vec")
        return str2vec(arguments, result, error);
    if (name == "vec2str")
        return vec2str(arguments, result, error);
    if (name == "rows" || name == "cols")
        return dimension(name, arguments, result, error);
    if (name == "col")
        return column(arguments, result, error);
    return range(arguments, result, error);
}
