// Splits one line of sheet text into tokens. A '#' outside a string ends
// the line; so does the end of the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TokenKind {
    Number,    // real literal; value in number
    Imaginary, // literal with an i or j suffix; value in number
    String,    // "..." with its escapes resolved into text
    Name,
    Plus,
    Minus,
    Star,
    Slash,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Semicolon,
    Colon,
    Define, // :=
    Equals, // =
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::size_t offset = 0; // where the token starts in the line
    double number = 0.0;
    std::string text; // name or string contents
};

// A line that is not a statement: why, and the byte of the line it concerns.
struct SyntaxError {
    std::size_t offset = 0;
    std::string message;
};

// How a token reads in messages: "'+'", "name 'x'", "end of line".
std::string describeToken(const Token& token);

class SheetLexer {
public:
    explicit SheetLexer(std::string_view line) : line_(line) {}

    // The next token, or false with the reason in error.
    bool next(Token& token, SyntaxError& error);

private:
    bool readNumber(Token& token, SyntaxError& error);
    bool readString(Token& token, SyntaxError& error);

    std::string_view line_;
    std::size_t position_ = 0;
};
