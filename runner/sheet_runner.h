// Runs sheet texts in order against one set of definitions: one statement a
// line, displays on out, the first failure on err as
// SOURCE:LINE:COLUMN: ... with the line and a caret.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "runner/language/sheet_evaluator.h"

class SheetRunner {
public:
    // At the prompt a bare expression shows its value as ans = VALUE, the
    // last value shown is kept as ans, and long matrices show their ends
    // only unless the display is of full(...); sheets show every row, and
    // a bare expression only evaluates.
    enum class Mode { Sheet, Prompt };

    // Registered functions are called through the host side, plot drawn
    // by the display.
    SheetRunner(std::ostream& out, std::ostream& err, Mode mode = Mode::Sheet);

    // The exit status of the text: 0 when every statement ran, 1 when a
    // user function returned an error code, 2 for any other error, and
    // interruptedStatus after "interrupted". source names the text in
    // messages, whose first line is numbered firstLine.
    int run(std::string_view source, std::string_view text, std::size_t firstLine = 1);

    const SheetEvaluator& evaluator() const { return evaluator_; }

private:
    bool show(const Statement& statement, const Value& shown);

    std::ostream& out_;
    std::ostream& err_;
    Mode mode_;
    SheetEvaluator evaluator_;
};
