#include "runner/sheet_runner.h"

#include <new>
#include <ostream>
#include <string>

#include "runner/diagnostic.h"
#include "runner/sheet_parser.h"
#include "runner/value_display.h"

int SheetRunner::run(std::string_view source, std::string_view text, std::size_t firstLine)
{
    std::size_t lineNumber = firstLine - 1;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        Statement statement;
        SyntaxError syntax;
        CallFailure failure;
        // Memory that cannot be had ends the statement, whatever needed it;
        // the evaluator names the call or matrix it was building.
        const char* stage = "reading";
        try {
            if (!parseStatement(line, statement, syntax)) {
                failure = {2, "error: " + syntax.message, syntax.offset};
            } else {
                Value shown;
                stage = "evaluating";
                if (evaluator_.run(statement, shown, failure)) {
                    stage = "displaying";
                    if (statement.kind == Statement::Kind::Display)
                        displayValue(out_, statement.display, shown);
                    continue;
                }
            }
        } catch (const std::bad_alloc&) {
            failure = {2, std::string("error: out of memory ") + stage + " the statement", 0};
        }
        out_.flush();
        err_ << locatedMessage(source, lineNumber, line, failure.offset, failure.message);
        return failure.exitStatus;
    }
    return 0;
}
