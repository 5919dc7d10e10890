/*
 * Holds the sheet's function tables and the code behind them. callBuiltin looks first among the
 * elementwise functions, which share one loop over the matrix, and then in otherFunctions, whose
 * entries take the name along so that one routine can serve several names. Each routine here
 * checks the count and kinds of its arguments, builds a new matrix where it needs one, and sets
 * result only on success; on failure it reports through error and returns false. The name must be
 * one that isBuiltinFunction accepts, because the entry found is used without a null test.
 */
#include "runner/language/sheet_builtins.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "elementary/complex_functions.h"
#include "elementary/elementary.h"
#include "runner/language/builtin_support.h"
#include "runner/language/sheet_reductions.h"

namespace {

using Elementwise = Complex (*)(Complex);

// Real arguments stay on the real functions wherever the result is real,
// so that sqrt(4) is exactly 2 and ln(-1) is 0+3.14...i.
Complex realPart(Complex z) { return {z.real(), 0.0}; }
Complex imagPart(Complex z) { return {z.imag(), 0.0}; }
Complex magnitude(Complex z) { return {z.imag() == 0.0 ? std::fabs(z.real()) : elementary::abs(z), 0.0}; }

// A negative real gives a purely imaginary root, so sqrt(-9) is 0+3i; std::sqrt alone would give
// NaN. A NaN argument fails the comparison and passes through the last line as NaN.
Complex squareRoot(Complex z)
{
    if (z.imag() != 0.0)
        return elementary::sqrt(z);
    if (z.real() < 0.0)
        return {0.0, std::sqrt(-z.real())};
    return {std::sqrt(z.real()), 0.0};
}

Complex exponential(Complex z)
{
    return z.imag() == 0.0 ? Complex(elementary::exp(z.real()), 0.0) : elementary::exp(z);
}

// For a negative real x the result is ln|x| + pi i, the principal value. Zero is not below zero,
// so it goes to the real logarithm at the end, as does NaN.
Complex logarithm(Complex z)
{
    if (z.imag() != 0.0)
        return elementary::log(z);
    if (z.real() < 0.0)
        return {elementary::log(-z.real()), std::numbers::pi};
    return {elementary::log(z.real()), 0.0};
}

// The imaginary part is pi/ln 10, about 1.364, because dividing ln z by ln 10 scales both parts:
// log10(-100) is 2+1.364i.
Complex decimalLogarithm(Complex z)
{
    if (z.imag() != 0.0)
        return elementary::log10(z);
    if (z.real() < 0.0)
        return {elementary::log10(-z.real()), std::numbers::pi / std::numbers::ln10};
    return {elementary::log10(z.real()), 0.0};
}

// Decibels of a power: 10 log10.
Complex decibels(Complex z)
{
    // Taking the logarithm through decimalLogarithm gives negative powers an imaginary part too:
    // db(-100) is 20+13.64i.
    const Complex l = decimalLogarithm(z);
    return {10.0 * l.real(), 10.0 * l.imag()};
}

// Halves away from zero. The fraction |x| - floor(|x|) is exact, so a value
// just below a half stays below it; 64-bit mingw's round adds the half in
// double and takes 0.49999999999999994 to 1.
double roundedHalfAway(double x)
{
    // For -2.5 whole is 2 and the fraction 0.5, so 3 gets the sign back as -3. For an infinity the
    // fraction is inf - inf, a NaN that fails the test, and the infinity itself is returned.
    const double whole = std::floor(std::fabs(x));
    return std::copysign(std::fabs(x) - whole >= 0.5 ? whole + 1.0 : whole, x);
}

// Each part on its own.
Complex rounded(Complex z) { return {roundedHalfAway(z.real()), roundedHalfAway(z.imag())}; }

Complex sine(Complex z) { return z.imag() == 0.0 ? Complex(elementary::sin(z.real()), 0.0) : elementary::sin(z); }
Complex cosine(Complex z) { return z.imag() == 0.0 ? Complex(elementary::cos(z.real()), 0.0) : elementary::cos(z); }

// One row of the table below; alwaysReal lets elementwise() allocate a real result for a complex
// matrix at once.
struct ElementwiseFunction {
    std::string_view name;
    Elementwise apply;
    bool alwaysReal; // the result is real even for complex arguments
};

// A row here is enough to make a function known to isBuiltinFunction, builtinFunctionNames and
// callBuiltin. A function marked true must return a zero imaginary part, or elementwise() would
// widen the result after all.
constexpr ElementwiseFunction elementwiseFunctions[] = {
    {"re", realPart, true},
    {"im", imagPart, true},
    {"abs", magnitude, true},
    {"sqrt", squareRoot, false},
    {"exp", exponential, false},
    {"ln", logarithm, false},
    {"log10", decimalLogarithm, false},
    {"db", decibels, false},
    {"round", rounded, false},
    {"sin", sine, false},
    {"cos", cosine, false},
};

const ElementwiseFunction* findElementwise(std::string_view name)
{
    for (const auto& f : elementwiseFunctions)
        if (f.name == name)
            return &f;
    return nullptr;
}

bool outOfMemory(std::string_view name, std::string& error)
{
    return builtinError(name, "out of memory", error);
}

bool elementwise(std::string_view name, const std::vector<Value>& arguments, Value& result,
                 std::string& error)
{
    // Not null, because callBuiltin comes here only after finding the name in the table.
    const ElementwiseFunction& f = *findElementwise(name);
    if (!checkCount(name, arguments, 1, error))
        return false;
    const Value& argument = arguments[0];
    if (argument.isScalar()) {
        result = f.apply(argument.scalar());
        return true;
    }
    if (!expectKind(f.name, argument, argument.isMatrix(), "a number or a matrix", error))
        return false;
    const HostMatrix& m = argument.matrix();
    // A real matrix stays real unless some element leaves the real line;
    // then what is done so far moves into a complex result.
    bool complex = !f.alwaysReal && m.isComplex();
    auto out = HostMatrix::create(m.rows(), m.cols(), complex);
    if (out == nullptr)
        return outOfMemory(f.name, error);
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r) {
            const Complex value = f.apply(m.at(r, c));
            // Happens at most once per call. Elements are visited down each column, so the copy
            // takes all rows of the columns before c and rows 0 to r - 1 of column c: for sqrt of
            // [1, 4; -9, 16], the -9 at row 1 of column 0 carries over just the 1.
            if (!complex && value.imag() != 0.0) {
                auto wider = HostMatrix::create(m.rows(), m.cols(), true);
                if (wider == nullptr)
                    return outOfMemory(f.name, error);
                for (int32_t done = 0; done <= c; ++done)
                    for (int32_t row = 0; row < (done < c ? m.rows() : r); ++row)
                        wider->set(row, done, out->at(row, done));
                out = std::move(wider);
                complex = true;
            }
            out->set(r, c, value);
        }
    result = MatrixPtr(std::move(out));
    return true;
}

// A real, whole-numbered scalar as an index; false when it is not one.
bool wholeNumber(const Value& value, double& number)
{
    if (!value.isScalar() || value.scalar().imag() != 0.0)
        return false;
    number = value.scalar().real();
    // The finite test is needed because an infinity equals its own floor. number has been written
    // even when the answer is false.
    return std::isfinite(number) && number == std::floor(number);
}

bool str2vec(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 1, error) ||
        !expectKind(name, arguments[0], arguments[0].isString(), "a string", error))
        return false;
    const std::string& text = arguments[0].string();
    if (text.empty())
        return builtinError(name, "empty string", error);
    // Matrix sizes are int32_t, so a longer text would not survive the cast below.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return builtinError(name, "string too long", error);
    auto out = HostMatrix::create(static_cast<int32_t>(text.size()), 1, false);
    if (out == nullptr)
        return outOfMemory(name, error);
    // Through unsigned char, so that a byte above 127 becomes 128 to 255 and not a negative number
    // where char is signed; "AB" gives 65 and 66.
    for (std::size_t k = 0; k < text.size(); ++k)
        out->set(static_cast<int32_t>(k), 0, Complex(static_cast<unsigned char>(text[k]), 0.0));
    result = MatrixPtr(std::move(out));
    return true;
}

bool vec2str(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 1, error) ||
        !expectKind(name, arguments[0], arguments[0].isMatrix(), "a vector", error))
        return false;
    const HostMatrix& m = arguments[0].matrix();
    if (m.rows() != 1 && m.cols() != 1)
        return builtinError(name,
                            "expects a vector, got a " + std::to_string(m.rows()) + "x" +
                                std::to_string(m.cols()) + " matrix",
                            error);
    std::string text;
    // Neither size exceeds INT32_MAX and one of them is 1 here, so the product cannot overflow.
    const int32_t count = m.rows() * m.cols();
    for (int32_t k = 0; k < count; ++k) {
        const Complex code = m.rows() == 1 ? m.at(0, k) : m.at(k, 0);
        const double c = code.real();
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The test also keeps the cast to unsigned char in range.
        if (code.imag() != 0.0 || !(c >= 1.0 && c <= 255.0) || c != std::floor(c))
            return builtinError(name, "element " + std::to_string(k) + " is not a character code 1 to 255",
                                error);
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
    result = Complex(name == "rows" ? m.rows() : m.cols(), 0.0);
    return true;
}

bool column(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 2, error) ||
        !expectKind(name, arguments[0], arguments[0].isMatrix(), "a matrix", error))
        return false;
    const HostMatrix& m = arguments[0].matrix();
    double k = 0.0;
    if (!wholeNumber(arguments[1], k))
        return builtinError(name, "column index must be a real whole number", error);
    // Columns count from 0, so a matrix of 3 columns takes 0 to 2. Testing the double before the
    // cast matters, because converting a value beyond int32_t is undefined.
    if (k < 0.0 || k >= m.cols()) {
        // k is whole, and printed in full also beyond 64 bits.
        char index[400];
        // The largest double has 309 digits before the point, so 400 bytes hold it with its sign.
        std::snprintf(index, sizeof index, "%.0f", k);
        return builtinError(
            name, "column " + std::string(index) + " outside 0 to " + std::to_string(m.cols() - 1), error);
    }
    const auto c = static_cast<int32_t>(k);
    auto out = HostMatrix::create(m.rows(), 1, m.isComplex());
    if (out == nullptr)
        return outOfMemory(name, error);
    for (int32_t r = 0; r < m.rows(); ++r)
        out->set(r, 0, m.at(r, c));
    result = MatrixPtr(std::move(out));
    return true;
}

// a, a + 1, ..., up to the last value not above b; each element is a + k.
bool range(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 2, error))
        return false;
    for (const Value& bound : arguments)
        if (!bound.isScalar() || bound.scalar().imag() != 0.0 || !std::isfinite(bound.scalar().real()))
            return builtinError(name, "bounds must be finite real numbers", error);
    const double a = arguments[0].scalar().real();
    const double b = arguments[1].scalar().real();
    if (b < a)
        return builtinError(name, "end is below start", error);
    // range(0.5, 3) has span floor(2.5) = 2 and so 3 elements: 0.5, 1.5 and 2.5.
    const double span = std::floor(b - a);
    // The span is one less than the count, so at most maxRangeLength elements pass. Finite bounds
    // can still differ by more than a double holds; that infinite span is caught here before the
    // cast.
    if (!(span < maxRangeLength))
        return builtinError(
            name, "more than " + std::to_string(static_cast<long long>(maxRangeLength)) + " elements", error);
    const auto count = static_cast<int32_t>(span) + 1;
    auto out = HostMatrix::create(count, 1, false);
    if (out == nullptr)
        return outOfMemory(name, error);
    // Each element is computed from a afresh, so rounding errors do not add up along the column.
    for (int32_t k = 0; k < count; ++k)
        out->set(k, 0, Complex(a + k, 0.0));
    result = MatrixPtr(std::move(out));
    return true;
}

// Rows become columns; complex elements are not conjugated.
bool transpose(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 1, error))
        return false;
    const Value& argument = arguments[0];
    // A number is its own transpose and stays a number.
    if (argument.isScalar()) {
        result = argument;
        return true;
    }
    if (!expectKind(name, argument, argument.isMatrix(), "a number or a matrix", error))
        return false;
    const HostMatrix& m = argument.matrix();
    auto out = HostMatrix::create(m.cols(), m.rows(), m.isComplex());
    if (out == nullptr)
        return outOfMemory(name, error);
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r)
            out->set(c, r, m.at(r, c));
    result = MatrixPtr(std::move(out));
    return true;
}

// hstack puts its arguments side by side, vstack one under the other; a
// number counts as a 1 x 1 matrix.
bool stack(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    const bool across = name == "hstack";
    if (arguments.empty())
        return builtinError(name, "takes at least 1 argument, got 0", error);
    int64_t length = 0;
    int32_t width = 0; // the rows of hstack's parts, the columns of vstack's
    bool complex = false;
    // First pass: checks every part and adds up the size before anything is allocated. The sum is
    // 64-bit so that it can exceed INT32_MAX and be refused below.
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const Value& part = arguments[k];
        if (!expectKind(name, part, !part.isString(), "numbers and matrices", error))
            return false;
        const int32_t rows = part.isMatrix() ? part.matrix().rows() : 1;
        const int32_t cols = part.isMatrix() ? part.matrix().cols() : 1;
        const int32_t partWidth = across ? rows : cols;
        if (k == 0)
            width = partWidth;
        else if (partWidth != width)
            return builtinError(name,
                                std::string(across ? "rows" : "columns") + " differ: argument 1 has " +
                                    std::to_string(width) + ", argument " + std::to_string(k + 1) + " has " +
                                    std::to_string(partWidth),
                                error);
        length += across ? cols : rows;
        complex = complex || (part.isMatrix() ? part.matrix().isComplex() : part.scalar().imag() != 0.0);
    }
    if (length > INT32_MAX)
        return builtinError(name, "result too large", error);
    const auto total = static_cast<int32_t>(length);
    auto out = across ? HostMatrix::create(width, total, complex) : HostMatrix::create(total, width, complex);
    if (out == nullptr)
        return outOfMemory(name, error);
    // Second pass: at is the first free column of hstack or row of vstack. For hstack(1, [2, 3])
    // it is 0 for the 1, then 1 for the matrix, whose elements land in columns 1 and 2.
    int32_t at = 0;
    for (const Value& part : arguments) {
        const HostMatrix* m = part.isMatrix() ? &part.matrix() : nullptr;
        const int32_t rows = m != nullptr ? m->rows() : 1;
        const int32_t cols = m != nullptr ? m->cols() : 1;
        for (int32_t c = 0; c < cols; ++c)
            for (int32_t r = 0; r < rows; ++r) {
                const Complex value = m != nullptr ? m->at(r, c) : part.scalar();
                if (across)
                    out->set(r, at + c, value);
                else
                    out->set(at + r, c, value);
            }
        at += across ? cols : rows;
    }
    result = MatrixPtr(std::move(out));
    return true;
}

// full(X) is X; at the prompt, where long results are shortened, its
// display shows every row.
bool full(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error)
{
    if (!checkCount(name, arguments, 1, error))
        return false;
    result = arguments[0];
    return true;
}

// call takes the name too, so one routine can stand in several rows; null marks the function that
// callBuiltin sends to its plot argument.
struct BuiltinFunction {
    std::string_view name;
    BuiltinCall call;
};

// The functions beside the elementwise ones, which call elementwise().
// plot has no call here: the display draws it.
constexpr BuiltinFunction otherFunctions[] = {
    {"str2vec", str2vec},   {"vec2str", vec2str},      {"rows", dimension},       {"cols", dimension},
    {"col", column},        {"range", range},          {"transpose", transpose},  {"hstack", stack},
    {"vstack", stack},      {"sum", reduceColumns},    {"mean", reduceColumns},   {"min", reduceColumns},
    {"max", reduceColumns}, {"argmin", reduceColumns}, {"argmax", reduceColumns}, {"plot", nullptr},
    {"full", full},
};

constexpr std::string_view constantNames[] = {"pi"};

const BuiltinFunction* findOther(std::string_view name)
{
    for (const auto& f : otherFunctions)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace

bool isBuiltinFunction(std::string_view name)
{
    return findElementwise(name) != nullptr || findOther(name) != nullptr;
}

bool isBuiltinConstant(std::string_view name)
{
    for (std::string_view constant : constantNames)
        if (constant == name)
            return true;
    return false;
}

std::span<const std::string_view> builtinFunctionNames()
{
    // Built on the first call and kept, so the span returned stays valid afterwards. The views
    // refer to string literals in the two tables.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const auto& f : elementwiseFunctions)
            all.push_back(f.name);
        for (const auto& f : otherFunctions)
            all.push_back(f.name);
        return all;
    }();
    return names;
}
std::span<const std::string_view> builtinConstantNames() { return constantNames; }

// The name is not looked at, because pi is the only entry in constantNames; another entry needs a
// choice by name here.
Value builtinConstant(std::string_view) { return Complex(std::numbers::pi, 0.0); }

bool callBuiltin(std::string_view name, const std::vector<Value>& arguments, Value& result, std::string& error,
                 BuiltinCall plot)
{
    if (findElementwise(name) != nullptr)
        return elementwise(name, arguments, result, error);
    // findOther returns null for an unknown name, so name must be a known function. Only the row
    // for plot has a null call, and then the plot argument must be set.
    const BuiltinCall own = findOther(name)->call;
    return (own != nullptr ? own : plot)(name, arguments, result, error);
}
