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

// How a token reads in messages: "'+'", "name 'x'", "end of line".
std::string describeToken(const Token& token);

class SheetLexer {
public:
    explicit SheetLexer(std::string_view line) : line_(line) {}

    // The next token, or false with a message in error.
    bool next(Token& token, std::string& error);

private:
    bool readNumber(Token& token, std::string& error);
    bool readString(Token& token, std::string& error);

    std::string_view line_;
    std::size_t position_ = 0;
};
