/*
 * Computes + - * / and unary minus on scalars and matrices. applyBinary refuses strings, hands two
 * scalars to applyScalar, and otherwise reads both sides through Operand, which makes a scalar
 * look like a matrix of equal elements. When both sides are real it works in double through
 * applyReal; else each element goes through the complex scalar functions. Matrix results go into
 * fresh storage, so no operand's elements are overwritten.
 */
#include "runner/language/sheet_arithmetic.h"

namespace {

Complex applyScalar(char op, Complex a, Complex b)
{
    switch (op) {
    case '+':
        return addScalars(a, b);
    case '-':
        return subtractScalars(a, b);
    case '*':
        return multiplyScalars(a, b);
    default:
        return divideScalars(a, b);
    }
}

double applyReal(char op, double a, double b)
{
    switch (op) {
    case '+':
        return a + b;
    case '-':
        return a - b;
    case '*':
        return a * b;
    default:
        return a / b;
    }
}

std::string shape(const HostMatrix& m) { return std::to_string(m.rows()) + "x" + std::to_string(m.cols()); }

// Element (r, c) of an operand: a matrix's own element, or the broadcast scalar.
struct Operand {
    const HostMatrix* matrix = nullptr;
    Complex scalar;

    bool isReal() const { return matrix != nullptr ? !matrix->isComplex() : scalar.imag() == 0.0; }
    Complex at(int32_t r, int32_t c) const { return matrix != nullptr ? matrix->at(r, c) : scalar; }
    // Reads only the real column, so it gives the whole element only when isReal() is true;
    // applyBinary calls it under that test.
    double realAt(int32_t r, int32_t c) const
    {
        return matrix != nullptr ? matrix->array().realColumns[c][r] : scalar.real();
    }
};

Operand operandOf(const Value& value)
{
    Operand operand;
    if (value.isMatrix())
        operand.matrix = &value.matrix();
    else
        operand.scalar = value.scalar();
    return operand;
}

} // namespace

// Unary minus is subtraction from zero, so that -3 has no negative zero
// for an imaginary part and [1, 2i; -3, 4] shows -3+0i.
Complex negateScalar(Complex a) { return {0.0 - a.real(), 0.0 - a.imag()}; }

Complex addScalars(Complex a, Complex b) { return {a.real() + b.real(), a.imag() + b.imag()}; }

Complex subtractScalars(Complex a, Complex b) { return {a.real() - b.real(), a.imag() - b.imag()}; }

Complex multiplyScalars(Complex a, Complex b)
{
    // The general product would form inf*0 for the imaginary part of inf*2, which is NaN; with
    // both imaginary parts zero the answer is inf+0i.
    if (a.imag() == 0.0 && b.imag() == 0.0)
        return {a.real() * b.real(), 0.0};
    return a * b;
}

Complex divideScalars(Complex a, Complex b)
{
    if (b.imag() == 0.0) {
        if (a.imag() == 0.0)
            return {a.real() / b.real(), 0.0};
        // A real divisor divides each part separately: (1+2i)/0 has inf in both parts and does not
        // pass through the general quotient.
        return {a.real() / b.real(), a.imag() / b.real()};
    }
    return a / b;
}

bool applyBinary(char op, const Value& left, const Value& right, Value& result, std::string& error)
{
    if (left.isString() || right.isString()) {
        error = std::string("cannot apply '") + op + "' to a string";
        return false;
    }
    if (left.isScalar() && right.isScalar()) {
        result = applyScalar(op, left.scalar(), right.scalar());
        return true;
    }
    // A scalar fits a matrix of any size, so sizes are compared only between two matrices.
    if (left.isMatrix() && right.isMatrix() &&
        (left.matrix().rows() != right.matrix().rows() || left.matrix().cols() != right.matrix().cols())) {
        error = "matrix sizes differ: " + shape(left.matrix()) + " and " + shape(right.matrix());
        return false;
    }
    const Operand a = operandOf(left);
    const Operand b = operandOf(right);
    const HostMatrix& model = left.isMatrix() ? left.matrix() : right.matrix();
    // Decided once for the whole matrix: a complex operand makes the result complex even where the
    // imaginary parts cancel.
    const bool real = a.isReal() && b.isReal();
    auto out = HostMatrix::create(model.rows(), model.cols(), !real);
    if (out == nullptr) {
        error = "out of memory";
        return false;
    }
    for (int32_t c = 0; c < model.cols(); ++c)
        for (int32_t r = 0; r < model.rows(); ++r) {
            if (real)
                out->set(r, c, Complex(applyReal(op, a.realAt(r, c), b.realAt(r, c)), 0.0));
            else
                out->set(r, c, applyScalar(op, a.at(r, c), b.at(r, c)));
        }
    result = MatrixPtr(std::move(out));
    return true;
}

bool negate(const Value& operand, Value& result, std::string& error)
{
    if (operand.isString()) {
        error = "cannot apply '-' to a string";
        return false;
    }
    if (operand.isScalar()) {
        result = negateScalar(operand.scalar());
        return true;
    }
    const HostMatrix& m = operand.matrix();
    // Negation cannot give a real element an imaginary part, so the result takes its kind from m.
    auto out = HostMatrix::create(m.rows(), m.cols(), m.isComplex());
    if (out == nullptr) {
        error = "out of memory";
        return false;
    }
    for (int32_t c = 0; c < m.cols(); ++c)
        for (int32_t r = 0; r < m.rows(); ++r)
            out->set(r, c, negateScalar(m.at(r, c)));
    result = MatrixPtr(std::move(out));
    return true;
}
