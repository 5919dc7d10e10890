// Parses one line of sheet text into a statement with its expression tree.
//
//   statement := NAME ':=' expr | expr '=' | expr | (nothing)
//   expr      := term (('+' | '-') term)*
//   term      := unary (('*' | '/') unary)*
//   unary     := '-' unary | postfix
//   postfix   := primary ('[' subscript [',' subscript] ']')*
//   subscript := expr | [expr] ':' [expr]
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

#include "runner/language/sheet_lexer.h"
#include "runner/language/sheet_value.h"

struct Expression;

// One subscript of M[...]: an index, or a range a:b of a, a + 1, ..., b - 1
// whose missing ends mean 0 and the length.
struct Subscript {
    bool isRange = false;
    std::unique_ptr<Expression> first; // the index, or the range's start
    std::unique_ptr<Expression> last;  // the range's end
    std::size_t offset = 0;
};

struct Expression {
    enum class Kind {
        Literal, // number: a real or imaginary constant
        String,  // text
        Name,    // text
        Call,    // text(operands...)
        Negate,  // -operands[0]
        Chain,   // operands[0] ops[0] operands[1] ops[1] ... left to right
        Matrix,  // operands row by row, matrixRows rows of equal length
        Index,   // operands[0][subscripts...]
    };
    Kind kind = Kind::Literal;
    std::size_t offset = 0; // where it starts in the line; a call's name, an index's '['
    Complex number;
    std::string text;
    std::vector<std::unique_ptr<Expression>> operands;
    std::vector<char> ops;
    std::vector<std::size_t> opOffsets;
    std::size_t matrixRows = 0;
    std::vector<Subscript> subscripts;
};

struct Statement {
    enum class Kind { Empty, Define, Display, Evaluate };
    Kind kind = Kind::Empty;
    std::string name;       // the defined name
    std::size_t offset = 0; // where the defined name starts
    std::string display;    // the text before '=', trimmed
    std::unique_ptr<Expression> expression;
};

// Deeper nesting of parentheses, brackets, calls, subscripts and unary
// minus is refused.
inline constexpr int maxExpressionDepth = 256;

// False with the reason in error when the line is not a statement.
bool parseStatement(std::string_view line, Statement& statement, SyntaxError& error);
