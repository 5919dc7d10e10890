// Evaluates statements against one set of definitions that lives across
// every sheet of a run; registered functions and plot are called through
// what the program gives it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/language/outside_calls.h"
#include "runner/language/sheet_parser.h"
#include "runner/language/sheet_value.h"

class SheetEvaluator {
  public:
    explicit SheetEvaluator(const OutsideCalls& outside) : outside_(outside) {}

    // Runs one statement; a display or evaluate statement leaves its value
    // in shown. False with the failure when it cannot, or when an
    // interrupt was noted (status interruptedStatus, "interrupted").
    bool run(const Statement& statement, Value& shown, CallFailure& failure);

    bool evaluate(const Expression& expression, Value& result, CallFailure& failure);

    // Defines name without the checks of a statement: for the prompt's ans.
    void define(const std::string& name, Value value)
    {
        definitions_.insert_or_assign(name, std::move(value));
    }
    const std::map<std::string, Value, std::less<>>& definitions() const { return definitions_; }

    // What calls of the statements run so far warned about, each at the
    // byte of its call; taking them empties the list.
    struct Warning {
        std::string message;
        std::size_t offset = 0;
    };
    std::vector<Warning> takeWarnings() { return std::exchange(warnings_, {}); }

  private:
    bool define(const Statement& definition, CallFailure& failure);
    bool lookUp(const Expression& name, Value& result, CallFailure& failure);
    bool call(const Expression& call, Value& result, CallFailure& failure);
    bool matrix(const Expression& literal, Value& result, CallFailure& failure);
    bool buildMatrix(const Expression& literal, Value& result, CallFailure& failure);
    bool chain(const Expression& chain, Value& result, CallFailure& failure);
    bool index(const Expression& indexed, Value& result, CallFailure& failure);

    // "; did you mean NAME?" for the nearest known name, or nothing;
    // functions first for a call, defined names first otherwise.
    std::string suggestion(std::string_view name, bool forCall) const;

    OutsideCalls outside_;
    std::map<std::string, Value, std::less<>> definitions_;
    std::vector<Warning> warnings_;
};
