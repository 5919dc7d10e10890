#include "runner/sheet_runner.h"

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
        if (!parseStatement(line, statement, syntax)) {
            failure = {2, "error: " + syntax.message, syntax.offset};
        } else {
            Value shown;
            const bool ran = evaluator_.run(statement, shown, failure);
            warn();
            if (ran) {
                if (statement.kind == Statement::Kind::Display)
                    displayValue(out_, statement.display, shown);
                continue;
            }
        }
        out_.flush();
        err_ << locatedMessage(source, lineNumber, line, failure.offset, failure.message);
        return failure.exitStatus;
    }
    return 0;
}
