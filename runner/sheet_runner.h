// Runs sheet texts in order against one set of definitions: one statement a
// line, displays on out, the first failure on err as
// SOURCE:LINE:COLUMN: ... with the line and a caret.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>

#include "runner/sheet_evaluator.h"

class SheetRunner {
public:
    SheetRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // The exit status of the text: 0 when every statement ran, 1 when a
    // user function returned an error code, 2 for any other error. source
    // names the text in messages, whose first line is numbered firstLine.
    int run(std::string_view source, std::string_view text, std::size_t firstLine = 1);

private:
    std::ostream& out_;
    std::ostream& err_;
    SheetEvaluator evaluator_;
};
