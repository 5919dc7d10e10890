/*
 * Reduces a value in two stages: reduceColumns checks the argument and chooses the reduction, then
 * reduceRun folds one column or row at a time through a Run, which hides the direction from it. A
 * failure leaves result as it was, and a new matrix is filled completely before result shares it.
 */
#include "runner/language/sheet_reductions.h"

#include <cmath>

#include "runner/language/builtin_support.h"

namespace {

enum class Reduction { Sum, Mean, Min, Max, ArgMin, ArgMax };

// Names other than the five tested come out as ArgMax, so the caller must pass one of the six it
// knows.
Reduction reductionOf(std::string_view name)
{
    if (name == "sum")
        return Reduction::Sum;
    if (name == "mean")
        return Reduction::Mean;
    if (name == "min")
        return Reduction::Min;
    if (name == "max")
        return Reduction::Max;
    return name == "argmin" ? Reduction::ArgMin : Reduction::ArgMax;
}

// Element k of the run being reduced.
struct Run {
    const HostMatrix& m;
    int32_t column; // -1: along the one row
    Complex at(int32_t k) const { return column < 0 ? m.at(0, k) : m.at(k, column); }
};

// Element 0 is read before either loop, so length must be at least 1.
Complex reduceRun(Reduction reduction, const Run& run, int32_t length)
{
    if (reduction == Reduction::Sum || reduction == Reduction::Mean) {
        Complex sum = run.at(0);
        for (int32_t k = 1; k < length; ++k)
            sum = {sum.real() + run.at(k).real(), sum.imag() + run.at(k).imag()};
        if (reduction == Reduction::Sum)
            return sum;
        return {sum.real() / length, sum.imag() / length};
    }
    const bool lowest = reduction == Reduction::Min || reduction == Reduction::ArgMin;
    int32_t best = 0;
    // Strict comparisons keep the first of equal elements: argmax over 3, 5, 5 is 1. Over 2, nan,
    // 1 best moves to 1 and the loop ends there, as no later element may replace a nan.
    for (int32_t k = 1; k < length && !std::isnan(run.at(best).real()); ++k) {
        const double v = run.at(k).real();
        if (std::isnan(v) || (lowest ? v < run.at(best).real() : v > run.at(best).real()))
            best = k;
    }
    if (reduction == Reduction::ArgMin || reduction == Reduction::ArgMax)
        return {static_cast<double>(best), 0.0};
    return {run.at(best).real(), 0.0};
}

} // namespace

bool reduceColumns(std::string_view name, const std::vector<Value>& arguments, Value& result,
                   std::string& error)
{
    if (!checkCount(name, arguments, 1, error))
        return false;
    const Value& argument = arguments[0];
    const Reduction reduction = reductionOf(name);
    const bool ordered = reduction != Reduction::Sum && reduction != Reduction::Mean;
    if (argument.isScalar()) {
        const Complex z = argument.scalar();
        if (ordered && z.imag() != 0.0)
            return builtinError(name, "complex values have no order; take re() or abs() first", error);
        // A scalar counts as a run of one element: its position is 0, and its sum, mean, min and
        // max are the number itself.
        result = reduction == Reduction::ArgMin || reduction == Reduction::ArgMax ? Complex{} : z;
        return true;
    }
    if (!expectKind(name, argument, argument.isMatrix(), "a number or a matrix", error))
        return false;
    const HostMatrix& m = argument.matrix();
    // A matrix is judged by its imaginary storage, even if that holds only zeros, whereas a scalar
    // is judged by its value.
    if (ordered && m.isComplex())
        return builtinError(name, "complex values have no order; take re() or abs() first", error);
    // A 1 x 1 matrix is read as column 0; other single rows pass -1 to run along the row.
    if (m.cols() == 1 || m.rows() == 1) {
        result = reduceRun(reduction, Run{m, m.cols() == 1 ? 0 : -1}, m.cols() == 1 ? m.rows() : m.cols());
        return true;
    }
    const bool complex = !ordered && m.isComplex();
    auto out = HostMatrix::create(1, m.cols(), complex);
    if (out == nullptr)
        return builtinError(name, "out of memory", error);
    for (int32_t c = 0; c < m.cols(); ++c)
        out->set(0, c, reduceRun(reduction, Run{m, c}, m.rows()));
    result = MatrixPtr(std::move(out));
    return true;
}
