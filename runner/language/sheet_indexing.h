// Subscripts of a matrix, counted from 0 like col(): M[i] is element i of a
// vector or row i of a matrix, M[i, j] the element in row i and column j,
// and a range a:b in either place takes a, a + 1, ..., b - 1.
#pragma once

#include <span>
#include <string>

#include "runner/language/sheet_value.h"

// One evaluated subscript; a range's missing ends are null.
struct SubscriptValue {
    bool isRange = false;
    const Value* first = nullptr;
    const Value* last = nullptr;
};

// target[subscripts] for one or two subscripts. False with the reason in
// error and, in failed, the subscript it concerns (-1 for the target).
bool indexValue(const Value& target, std::span<const SubscriptValue> subscripts, Value& result,
                std::string& error, int& failed);
