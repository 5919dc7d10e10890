/*
 * Runs one parsed statement by walking its expression tree. run either defines a name or evaluates
 * an expression into shown; evaluate chooses a method by the kind of node, and the methods for
 * compound nodes call evaluate again for their operands. A method that fails returns false with
 * failure filled, and its callers pass that up at once, so the innermost error is the one
 * reported. definitions_ holds the values that later statements look up, and warnings_ gathers
 * what registered functions say about their results.
 */
#include "runner/language/sheet_evaluator.h"

#include <new>

#include "runner/language/diagnostic.h"
#include "runner/language/interruption.h"
#include "runner/language/name_suggestion.h"
#include "runner/language/sheet_arithmetic.h"
#include "runner/language/sheet_builtins.h"
#include "runner/language/sheet_indexing.h"
#include "standin_host/standin_host.h"

namespace {

// Returns false so that a caller can fill failure and give up in one return statement.
bool error(std::string message, std::size_t offset, CallFailure& failure)
{
    failure.exitStatus = 2;
    failure.message = "error: " + std::move(message);
    failure.offset = offset;
    return false;
}

// Checked after every call and before a statement takes effect.
bool stillWanted(CallFailure& failure)
{
    if (!interruptNoted())
        return true;
    // offset is left as it was, as an interruption concerns no place in the line.
    failure.exitStatus = interruptedStatus;
    failure.message = "interrupted";
    return false;
}

} // namespace

bool SheetEvaluator::run(const Statement& statement, Value& shown, CallFailure& failure)
{
    switch (statement.kind) {
    case Statement::Kind::Empty:
        return true;
    case Statement::Kind::Define:
        return define(statement, failure);
    case Statement::Kind::Display:
    case Statement::Kind::Evaluate:
        // shown may already hold a value when an interruption turns the answer to false, so it
        // counts only when run returns true.
        return evaluate(*statement.expression, shown, failure) && stillWanted(failure);
    }
    return true;
}

// Built-in and registered names keep their meaning: a sheet cannot hide
// them behind a definition.
bool SheetEvaluator::define(const Statement& definition, CallFailure& failure)
{
    const std::string& name = definition.name;
    if (isBuiltinFunction(name) || isBuiltinConstant(name))
        return error("cannot redefine built-in " + name, definition.offset, failure);
    if (standinFindFunction(name.c_str()) != nullptr)
        return error("cannot redefine function " + name, definition.offset, failure);
    Value value;
    // The name is stored only after its expression has succeeded, so x = x + 1 reads the old x and
    // a failure leaves it as it was.
    if (!evaluate(*definition.expression, value, failure) || !stillWanted(failure))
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
        return lookUp(expression, result, failure);
    case Expression::Kind::Call:
        return call(expression, result, failure);
    case Expression::Kind::Negate: {
        Value operand;
        std::string message;
        if (!evaluate(*expression.operands[0], operand, failure))
            return false;
        // error() returns false, so the right side of || both records the message and supplies the
        // return value.
        return negate(operand, result, message) || error(message, expression.offset, failure);
    }
    case Expression::Kind::Chain:
        return chain(expression, result, failure);
    case Expression::Kind::Matrix:
        return matrix(expression, result, failure);
    case Expression::Kind::Index:
        return index(expression, result, failure);
    }
    return error("unknown expression", expression.offset, failure);
}

std::string SheetEvaluator::suggestion(std::string_view name, bool forCall) const
{
    std::vector<std::string_view> values, functions;
    // The lists hold views of names kept elsewhere, such as the keys of definitions_; they are
    // used only within this call, which changes none of them.
    for (const auto& [defined, value] : definitions_)
        values.push_back(defined);
    for (std::string_view constant : builtinConstantNames())
        values.push_back(constant);
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        functions.push_back(standinFunctionAt(k)->name);
    for (std::string_view builtin : builtinFunctionNames())
        functions.push_back(builtin);
    // nearestName keeps the first of equally near names, so the kind that fits the place goes in
    // front: functions for a call, values elsewhere.
    std::vector<std::string_view>& first = forCall ? functions : values;
    std::vector<std::string_view>& second = forCall ? values : functions;
    first.insert(first.end(), second.begin(), second.end());
    const std::string nearest = nearestName(name, first);
    return nearest.empty() ? std::string() : "; did you mean " + nearest + "?";
}

bool SheetEvaluator::lookUp(const Expression& expression, Value& result, CallFailure& failure)
{
    const std::string& name = expression.text;
    if (auto found = definitions_.find(name); found != definitions_.end()) {
        result = found->second;
        return true;
    }
    if (isBuiltinConstant(name)) {
        result = builtinConstant(name);
        return true;
    }
    if (isBuiltinFunction(name) || standinFindFunction(name.c_str()) != nullptr)
        return error(name + " is a function: call it as " + name + "(...)", expression.offset, failure);
    return error("unknown name " + abbreviated(name) + suggestion(name, false), expression.offset, failure);
}

bool SheetEvaluator::call(const Expression& call, Value& result, CallFailure& failure)
{
    const std::string& name = call.text;
    const FunctionInfo* registered = nullptr;
    // Built-ins come first, so a registered function of the same name is not reached. registered
    // stays null for them, which decides the path taken after the arguments.
    if (!isBuiltinFunction(name)) {
        registered = standinFindFunction(name.c_str());
        if (registered == nullptr) {
            if (definitions_.count(name) != 0 || isBuiltinConstant(name))
                return error(abbreviated(name) + " is not a function", call.offset, failure);
            return error("unknown function " + abbreviated(name) + suggestion(name, true), call.offset,
                         failure);
        }
        if (!outside_.checkArgumentCount(*registered, call.operands.size(), failure)) {
            failure.offset = call.offset;
            return false;
        }
    }
    // Evaluated from left to right; a failing argument keeps its own offset, not that of the call.
    std::vector<Value> arguments(call.operands.size());
    for (std::size_t k = 0; k < call.operands.size(); ++k)
        if (!evaluate(*call.operands[k], arguments[k], failure))
            return false;
    if (registered != nullptr) {
        CallWarnings warnings;
        const bool called = outside_.callRegistered(*registered, arguments, result, failure, warnings);
        // Warnings are stored before the outcome is looked at, so those of a failed call are kept
        // too.
        for (std::string& warning : warnings)
            warnings_.push_back({std::move(warning), call.offset});
        if (called)
            return stillWanted(failure);
        failure.offset = call.offset;
        return false;
    }
    std::string message;
    // Storage that HostMatrix::create cannot give comes back as an ordinary error; this catches
    // the vectors and strings that built-ins allocate themselves.
    try {
        if (!callBuiltin(name, arguments, result, message, outside_.plot))
            return error(message, call.offset, failure);
    } catch (const std::bad_alloc&) {
        return error(name + ": out of memory", call.offset, failure);
    }
    return stillWanted(failure);
}

// A matrix literal of scalars; real unless some element has an imaginary part.
bool SheetEvaluator::matrix(const Expression& literal, Value& result, CallFailure& failure)
{
    // Elements are evaluated inside this try, so a failed allocation in a nested expression is
    // reported for this matrix, unless an inner matrix or built-in call has caught it first.
    try {
        return buildMatrix(literal, result, failure);
    } catch (const std::bad_alloc&) {
        return error("out of memory for a matrix of " + std::to_string(literal.operands.size()) + " elements",
                     literal.offset, failure);
    }
}

bool SheetEvaluator::buildMatrix(const Expression& literal, Value& result, CallFailure& failure)
{
    std::vector<Complex> elements;
    elements.reserve(literal.operands.size());
    bool complex = false;
    for (const auto& operand : literal.operands) {
        Value element;
        if (!evaluate(*operand, element, failure))
            return false;
        if (!element.isScalar())
            return error(std::string("matrix elements must be numbers, got ") + describeKind(element),
                         operand->offset, failure);
        elements.push_back(element.scalar());
        complex = complex || element.scalar().imag() != 0.0;
    }
    const std::size_t rows = literal.matrixRows;
    // Elements stand row after row, and matrixRows must be nonzero with all rows equally long: [1,
    // 2, 3; 4, 5, 6] has 6 elements in 2 rows, so cols is 3 and element (1, 0) is elements[3].
    const std::size_t cols = elements.size() / rows;
    if (rows > INT32_MAX || cols > INT32_MAX)
        return error("matrix too large", literal.offset, failure);
    auto out = HostMatrix::create(static_cast<int32_t>(rows), static_cast<int32_t>(cols), complex);
    if (out == nullptr)
        return error("out of memory", literal.offset, failure);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c)
            out->set(static_cast<int32_t>(r), static_cast<int32_t>(c), elements[r * cols + c]);
    result = MatrixPtr(std::move(out));
    return true;
}

bool SheetEvaluator::chain(const Expression& chain, Value& result, CallFailure& failure)
{
    Value left;
    if (!evaluate(*chain.operands[0], left, failure))
        return false;
    // Works from left to right with one operand more than operators: 8 - 3 - 2 makes left 5 and
    // then 3. An arithmetic error points at the operator that failed, through opOffsets.
    for (std::size_t k = 0; k < chain.ops.size(); ++k) {
        Value right;
        if (!evaluate(*chain.operands[k + 1], right, failure))
            return false;
        Value combined;
        std::string message;
        if (!applyBinary(chain.ops[k], left, right, combined, message))
            return error(message, chain.opOffsets[k], failure);
        left = std::move(combined);
    }
    result = std::move(left);
    return true;
}

bool SheetEvaluator::index(const Expression& indexed, Value& result, CallFailure& failure)
{
    Value target;
    if (!evaluate(*indexed.operands[0], target, failure))
        return false;
    const std::size_t count = indexed.subscripts.size();
    // Two places for each subscript, first at 2k and last at 2k + 1, so the second subscript uses
    // 2 and 3. subscripts points into this array, which must therefore outlive the call of
    // indexValue; count must not exceed 2.
    Value bounds[4];
    SubscriptValue subscripts[2];
    for (std::size_t k = 0; k < count; ++k) {
        const Subscript& s = indexed.subscripts[k];
        subscripts[k].isRange = s.isRange;
        if (s.first != nullptr) {
            if (!evaluate(*s.first, bounds[2 * k], failure))
                return false;
            subscripts[k].first = &bounds[2 * k];
        }
        if (s.last != nullptr) {
            if (!evaluate(*s.last, bounds[2 * k + 1], failure))
                return false;
            subscripts[k].last = &bounds[2 * k + 1];
        }
    }
    std::string message;
    int failed = -1;
    if (indexValue(target, std::span(subscripts, count), result, message, failed))
        return true;
    // A negative failed means that no single subscript is to blame, and the error then points at
    // the whole index expression.
    return error(message, failed < 0 ? indexed.offset : indexed.subscripts[failed].offset, failure);
}
