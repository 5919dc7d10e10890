// Parses one line of sheet text into a statement with its expression tree.
//
//   statement := NAME ':=' expr | expr '=' | expr | (nothing)
//   expr      := term (('+' | '-') term)*
//   term      := unary (('*' | '/') unary)*
//   unary     := '-' unary | primary
//   primary   := NUMBER | STRING | NAME | NAME '(' [expr (',' expr)*] ')'
//              | '(' expr ')' | '[' expr (',' expr)* (';' expr (',' expr)*)* ']'
//
// Runs of '+'/'-' or '*'/'/' are kept as one chain node, so the depth of a
// tree (and of the recursion over it) grows only with nesting, which the
// parser bounds.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/sheet_value.h"

struct Expression {
    enum class Kind {
        Literal, // number: a real or imaginary constant
        String,  // text
        Name,    // text
        Call,    // text(operands...)
        Negate,  // -operands[0]
        Chain,   // operands[0] ops[0] operands[1] ops[1] ... left to right
        Matrix,  // operands row by row, matrixRows rows of equal length
    };
    Kind kind = Kind::Literal;
    Complex number;
    std::string text;
    std::vector<std::unique_ptr<Expression>> operands;
    std::vector<char> ops;
    std::size_t matrixRows = 0;
};

struct Statement {
    enum class Kind { Empty, Define, Display, Evaluate };
    Kind kind = Kind::Empty;
    std::string name;    // the defined name
    std::string display; // the text before '=', trimmed
    std::unique_ptr<Expression> expression;
};

// Deeper nesting of parentheses, brackets, calls and unary minus is refused.
inline constexpr int maxExpressionDepth = 256;

// False with a message in error when the line is not a statement.
bool parseStatement(std::string_view line, Statement& statement, std::string& error);
