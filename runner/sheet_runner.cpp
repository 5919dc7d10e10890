/*
 * Takes a text line by line through parsing, evaluation and display, and stops at the first
 * failure with its exit status. The evaluator lives as long as the runner, so a later run call
 * sees the definitions of earlier ones. out_ is flushed before warnings or errors are written to
 * err_, so that they appear after the output that came before them.
 */
#include "runner/sheet_runner.h"

#include <new>
#include <ostream>
#include <string>

#include "runner/display/sheet_plot.h"
#include "runner/display/value_display.h"
#include "runner/host_side/registered_call.h"
#include "runner/language/diagnostic.h"
#include "runner/language/interruption.h"
#include "runner/language/sheet_parser.h"

namespace {

// Looks at the tree and not at the value: full(x) matches, but full(x) + 1 is a chain and does
// not.
bool asksInFull(const Expression& expression)
{
    return expression.kind == Expression::Kind::Call && expression.text == "full" &&
           expression.operands.size() == 1;
}

} // namespace

SheetRunner::SheetRunner(std::ostream& out, std::ostream& err, Mode mode)
    : out_(out), err_(err), mode_(mode), evaluator_({checkArgumentCount, callRegistered, plotToFile})
{
}

// False when an interrupt stopped the display.
bool SheetRunner::show(const Statement& statement, const Value& shown)
{
    if (mode_ == Mode::Sheet)
        return statement.kind != Statement::Kind::Display || displayValue(out_, statement.display, shown);
    // Empty lines and definitions show nothing, so they leave ans as it was. The kinds that go on
    // have an expression, which is dereferenced below.
    if (statement.kind != Statement::Kind::Display && statement.kind != Statement::Kind::Evaluate)
        return true;
    // ans is the last value shown, as Octave's is.
    evaluator_.define("ans", shown);
    const DisplayLimit& limit = asksInFull(*statement.expression) ? fullDisplay : promptDisplay;
    return displayValue(out_, statement.kind == Statement::Kind::Display ? statement.display : "ans", shown,
                        limit);
}

int SheetRunner::run(std::string_view source, std::string_view text, std::size_t firstLine)
{
    // The loop counts up before it uses the number, so start one short. For a firstLine of 0 the
    // unsigned value wraps and comes back to 0.
    std::size_t lineNumber = firstLine - 1;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        // Without a newline, end is npos and substr takes the rest. A final newline does not add
        // an empty line: "a\n" is one line.
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        Statement statement;
        SyntaxError syntax;
        CallFailure failure;
        // The statement's warnings come before what it displays or the error
        // that ends it.
        const auto warn = [&] {
            const auto warnings = evaluator_.takeWarnings();
            if (warnings.empty())
                return;
            out_.flush();
            for (const auto& warning : warnings)
                err_ << locatedMessage(source, lineNumber, line, warning.offset,
                                       "warning: " + warning.message);
        };
        // Memory that cannot be had ends the statement, whatever needed it;
        // the evaluator names the call or matrix it was building.
        const char* stage = "reading";
        try {
            if (!parseStatement(line, statement, syntax)) {
                failure = {2, "error: " + syntax.message, syntax.offset};
            } else {
                Value shown;
                stage = "evaluating";
                // The result is held back so that warnings are written for a failed statement as
                // well.
                const bool ran = evaluator_.run(statement, shown, failure);
                warn();
                if (ran) {
                    stage = "displaying";
                    if (show(statement, shown))
                        continue;
                    // Reached only when show returned false; a completed display has already gone
                    // on to the next line.
                    failure = {interruptedStatus, "interrupted", 0};
                }
            }
        } catch (const std::bad_alloc&) {
            // Nothing of the statement is shown, nor left for the next one.
            evaluator_.takeWarnings();
            failure = {2, std::string("error: out of memory ") + stage + " the statement", 0};
        }
        out_.flush();
        // An interrupt is reported without a location, since it is not the fault of the line.
        if (failure.exitStatus == interruptedStatus)
            err_ << "interrupted\n";
        else
            err_ << locatedMessage(source, lineNumber, line, failure.offset, failure.message);
        return failure.exitStatus;
    }
    return 0;
}
