/*
 * Computes the value of one parsed statement by walking its expression tree, and keeps named
 * results for the statements that follow. run hands the tree to evaluate, which switches on the
 * node kind and recurses through call, matrix and chain until it reaches literals and names. A
 * failure is a false return with failure filled in; callers pass it up untouched, so the first
 * error met ends the statement. definitions_ is what one statement leaves to the next: define
 * writes it, lookUp reads it.
 */
#include "runner/sheet_evaluator.h"

#include "runner/sheet_arithmetic.h"
#include "runner/sheet_builtins.h"
#include "standin_host/standin_host.h"

namespace {

// The result is false in every case, so a caller can set the message and leave in one return
// statement.
bool error(std::string message, CallFailure& failure)
{
    failure.exitStatus = 2;
    failure.message = "error: " + std::move(message);
    return false;
}

} // namespace

bool SheetEvaluator::run(const Statement& statement, Value& shown, CallFailure& failure)
{
    switch (statement.kind) {
    case Statement::Kind::Empty:
        return true;
    case Statement::Kind::Define:
        return define(statement.name, *statement.expression, failure);
    case Statement::Kind::Display:
        return evaluate(*statement.expression, shown, failure);
    // The value is dropped, but the tree is still walked so that its errors are reported and its
    // calls are made.
    case Statement::Kind::Evaluate: {
        Value ignored;
        return evaluate(*statement.expression, ignored, failure);
    }
    }
    return true;
}

// Built-in and registered names keep their meaning: a sheet cannot hide
// them behind a definition.
bool SheetEvaluator::define(const std::string& name, const Expression& expression, CallFailure& failure)
{
    if (isBuiltinFunction(name) || isBuiltinConstant(name))
        return error("cannot redefine built-in " + name, failure);
    if (standinFindFunction(name.c_str()) != nullptr)
        return error("cannot redefine function " + name, failure);
    // The value is computed before the table is touched. A failing expression therefore leaves an
    // earlier definition as it was, and with x at 2, x := x + 1 reads the old x and stores 3.
    Value value;
    if (!evaluate(expression, value, failure))
        return false;
    definitions_.insert_or_assign(name, std::move(value));
    return true;
}

bool SheetEvaluator::evaluate(const Expression& expression, Value& result, CallFailure& failure)
{
    switch (expression.kind) {
    case Expression::Kind::Literal:
        result = expression.number;
        return true;
    case Expression::Kind::String:
        result = expression.text;
        return true;
    case Expression::Kind::Name:
        return lookUp(expression.text, result, failure);
    case Expression::Kind::Call:
        return call(expression, result, failure);
    case Expression::Kind::Negate: {
        Value operand;
        std::string message;
        if (!evaluate(*expression.operands[0], operand, failure))
            return false;
        // error runs only when negate returns false, and its own false then becomes the result;
        // call ends the same way.
        return negate(operand, result, message) || error(message, failure);
    }
    case Expression::Kind::Chain:
        return chain(expression, result, failure);
    case Expression::Kind::Matrix:
        return matrix(expression, result, failure);
    }
    return error("unknown expression", failure);
}

bool SheetEvaluator::lookUp(const std::string& name, Value& result, CallFailure& failure)
{
    if (auto found = definitions_.find(name); found != definitions_.end()) {
        result = found->second;
        return true;
    }
    if (isBuiltinConstant(name)) {
        result = builtinConstant(name);
        return true;
    }
    // A function name used without parentheses gets its own message instead of being reported as
    // unknown.
    if (isBuiltinFunction(name) || standinFindFunction(name.c_str()) != nullptr)
        return error(name + " is a function: call it as " + name + "(...)", failure);
    return error("unknown name " + name, failure);
}

// The callee is settled before its arguments are evaluated, so an unknown name is reported even
// when an argument would fail too.
bool SheetEvaluator::call(const Expression& call, Value& result, CallFailure& failure)
{
    const std::string& name = call.text;
    // Stays null for a built-in, which is how the end of the method picks the kind of call. A
    // built-in name wins over a registered one.
    const FunctionInfo* registered = nullptr;
    if (!isBuiltinFunction(name)) {
        registered = standinFindFunction(name.c_str());
        if (registered == nullptr) {
            if (definitions_.count(name) != 0 || isBuiltinConstant(name))
                return error(name + " is not a function", failure);
            return error("unknown function " + name, failure);
        }
        if (!checkArgumentCount(*registered, call.operands.size(), failure))
            return false;
    }
    std::vector<Value> arguments(call.operands.size());
    for (std::size_t k = 0; k < call.operands.size(); ++k)
        if (!evaluate(*call.operands[k], arguments[k], failure))
            return false;
    if (registered != nullptr)
        return callRegistered(*registered, arguments, result, failure);
    std::string message;
    return callBuiltin(name, arguments, result, message) || error(message, failure);
}

// A matrix literal of scalars; real unless some element has an imaginary part.
bool SheetEvaluator::matrix(const Expression& literal, Value& result, CallFailure& failure)
{
    // Elements are collected first because the matrix must be created as real or complex, and that
    // is known only after the last one.
    std::vector<Complex> elements;
    elements.reserve(literal.operands.size());
    bool complex = false;
    for (const auto& operand : literal.operands) {
        Value element;
        if (!evaluate(*operand, element, failure))
            return false;
        if (!element.isScalar())
            return error(std::string("matrix elements must be numbers, got ") + describeKind(element),
                         failure);
        elements.push_back(element.scalar());
        // The test is on the value, not the spelling: [1, 2i] is complex, while [1, 0i] stays
        // real.
        complex = complex || element.scalar().imag() != 0.0;
    }
    const std::size_t rows = literal.matrixRows;
    // The parser refuses an empty matrix and uneven rows, so rows is at least 1 and the division
    // is exact: 6 elements in 2 rows give 3 columns.
    const std::size_t cols = elements.size() / rows;
    // Must come before the casts below, which would otherwise narrow a larger size to a wrong one.
    if (rows > INT32_MAX || cols > INT32_MAX)
        return error("matrix too large", failure);
    auto out = HostMatrix::create(static_cast<int32_t>(rows), static_cast<int32_t>(cols), complex);
    if (out == nullptr)
        return error("out of memory", failure);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            out->set(static_cast<int32_t>(r), static_cast<int32_t>(c), elements[r * cols + c]);
    result = MatrixPtr(std::move(out));
    return true;
}

// Folds from the left: 10 - 4 - 3 becomes 6, then 3. Operator k joins the running value with
// operand k + 1, so there is one operand more than there are operators.
bool SheetEvaluator::chain(const Expression& chain, Value& result, CallFailure& failure)
{
    Value left;
    if (!evaluate(*chain.operands[0], left, failure))
        return false;
    for (std::size_t k = 0; k < chain.ops.size(); ++k) {
        Value right;
        if (!evaluate(*chain.operands[k + 1], right, failure))
            return false;
        Value combined;
        std::string message;
        if (!applyBinary(chain.ops[k], left, right, combined, message))
            return error(message, failure);
        left = std::move(combined);
    }
    result = std::move(left);
    return true;
}
