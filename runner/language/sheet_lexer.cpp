/*
 * Cuts a line into tokens, one for each call of next, which skips blanks and lets the first
 * character choose the path. Numbers and strings have their own readers; names and punctuation are
 * handled in place. The whole state is a view of the line and a position, so a copied lexer can
 * look ahead without moving the first, and the text must outlive both. Errors carry the byte
 * offset they concern.
 */
#include "runner/language/sheet_lexer.h"

#include <cstdlib>

#include "runner/language/diagnostic.h"

namespace {

// Plain ASCII comparisons do not depend on the locale and accept negative char values, which the
// standard isdigit does not. Bytes of 0x80 and above therefore never belong to a name.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

// A byte for a message: itself when printable, else 0xNN.
std::string shown(char c)
{
    // Where char is signed, byte 0xc3 would be negative and index outside the hex table; as
    // unsigned it gives "0xc3".
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f)
        return std::string(1, c);
    static const char hex[] = "0123456789abcdef";
    return std::string("0x") + hex[byte >> 4] + hex[byte & 15];
}

} // namespace

std::string describeToken(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Number:
    case TokenKind::Imaginary:
        return "number";
    case TokenKind::String:
        return "string";
    case TokenKind::Name:
        return "name '" + abbreviated(token.text) + "'";
    case TokenKind::Plus:
        return "'+'";
    case TokenKind::Minus:
        return "'-'";
    case TokenKind::Star:
        return "'*'";
    case TokenKind::Slash:
        return "'/'";
    case TokenKind::LeftParen:
        return "'('";
    case TokenKind::RightParen:
        return "')'";
    case TokenKind::LeftBracket:
        return "'['";
    case TokenKind::RightBracket:
        return "']'";
    case TokenKind::Comma:
        return "','";
    case TokenKind::Semicolon:
        return "';'";
    case TokenKind::Colon:
        return "':'";
    case TokenKind::Define:
        return "':='";
    case TokenKind::Equals:
        return "'='";
    case TokenKind::End:
        break;
    }
    return "end of line";
}

bool SheetLexer::next(Token& token, SyntaxError& error)
{
    while (position_ < line_.size() &&
           (line_[position_] == ' ' || line_[position_] == '\t' || line_[position_] == '\r'))
        ++position_;
    // Clears what the previous token left; readString appends to text and relies on it being
    // empty.
    token = Token{};
    token.offset = position_;
    if (position_ >= line_.size() || line_[position_] == '#') {
        // Jumping past a comment makes further calls return End again.
        position_ = line_.size();
        token.kind = TokenKind::End;
        return true;
    }
    const char c = line_[position_];
    // A dot starts a number only with a digit after it: ".5" is a number, a lone "." an unexpected
    // character.
    if (isDigit(c) || (c == '.' && position_ + 1 < line_.size() && isDigit(line_[position_ + 1])))
        return readNumber(token, error);
    if (c == '"')
        return readString(token, error);
    if (isNameStart(c)) {
        const std::size_t start = position_;
        while (position_ < line_.size() && isNameChar(line_[position_]))
            ++position_;
        token.kind = TokenKind::Name;
        token.text = std::string(line_.substr(start, position_ - start));
        return true;
    }
    // Consumed before the switch, so the ':' case finds the following character at position_;
    // errors still use token.offset, which was taken earlier.
    ++position_;
    switch (c) {
    case '+':
        token.kind = TokenKind::Plus;
        return true;
    case '-':
        token.kind = TokenKind::Minus;
        return true;
    case '*':
        token.kind = TokenKind::Star;
        return true;
    case '/':
        token.kind = TokenKind::Slash;
        return true;
    case '(':
        token.kind = TokenKind::LeftParen;
        return true;
    case ')':
        token.kind = TokenKind::RightParen;
        return true;
    case '[':
        token.kind = TokenKind::LeftBracket;
        return true;
    case ']':
        token.kind = TokenKind::RightBracket;
        return true;
    case ',':
        token.kind = TokenKind::Comma;
        return true;
    case ';':
        token.kind = TokenKind::Semicolon;
        return true;
    case '=':
        token.kind = TokenKind::Equals;
        return true;
    case ':':
        token.kind = TokenKind::Colon;
        // The two characters must touch: ": =" gives Colon and then Equals.
        if (position_ < line_.size() && line_[position_] == '=') {
            ++position_;
            token.kind = TokenKind::Define;
        }
        return true;
    default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    error.offset = token.offset;
    if (byte >= 0x21 && byte < 0x7f)
        error.message = std::string("unexpected character '") + c + "'";
    else
        error.message = "unexpected byte " + shown(c);
    return false;
}

// Decimal text only, as strtod reads it: digits, an optional fraction and
// an optional exponent that has digits. A trailing i or j makes it imaginary.
bool SheetLexer::readNumber(Token& token, SyntaxError& error)
{
    const std::size_t start = position_;
    auto digits = [&] {
        while (position_ < line_.size() && isDigit(line_[position_]))
            ++position_;
    };
    // Either run of digits may be empty, as in "5." and ".5"; next has made sure that there is at
    // least one digit.
    digits();
    if (position_ < line_.size() && line_[position_] == '.') {
        ++position_;
        digits();
    }
    if (position_ < line_.size() && (line_[position_] == 'e' || line_[position_] == 'E')) {
        // mark scouts ahead, and position_ moves only once a digit is found. In "2e+3" it passes
        // the sign and reaches the 3; in "2e" position_ stays on the 'e', which the check at the
        // end then rejects.
        std::size_t mark = position_ + 1;
        if (mark < line_.size() && (line_[mark] == '+' || line_[mark] == '-'))
            ++mark;
        if (mark < line_.size() && isDigit(line_[mark])) {
            position_ = mark;
            digits();
        }
    }
    // strtod needs a terminated string, which a view is not, and the copy keeps it from reading
    // beyond the scanned characters, as it would for the hexadecimal form "0x10". A value too
    // large for a double comes back as infinity.
    const std::string text(line_.substr(start, position_ - start));
    token.number = std::strtod(text.c_str(), nullptr);
    token.kind = TokenKind::Number;
    if (position_ < line_.size() && (line_[position_] == 'i' || line_[position_] == 'j')) {
        ++position_;
        token.kind = TokenKind::Imaginary;
    }
    // A name may not follow directly, so "2x" is an error and not a 2 followed by x.
    if (position_ < line_.size() && isNameChar(line_[position_])) {
        error = {start, "malformed number '" + abbreviated(text + line_[position_]) + "'"};
        return false;
    }
    return true;
}

bool SheetLexer::readString(Token& token, SyntaxError& error)
{
    const std::size_t start = position_;
    ++position_; // opening quote
    token.kind = TokenKind::String;
    while (position_ < line_.size()) {
        // position_ moves past the character at once, so it stands after the closing quote on
        // return. A '#' met here is ordinary content.
        const char c = line_[position_++];
        if (c == '"')
            return true;
        if (c != '\\') {
            token.text += c;
            continue;
        }
        // A backslash as the last byte leaves the loop and is reported as an unterminated string.
        if (position_ >= line_.size())
            break;
        const std::size_t backslash = position_ - 1;
        const char escaped = line_[position_++];
        switch (escaped) {
        case '"':
        case '\\':
            token.text += escaped;
            break;
        case 'n':
            token.text += '\n';
            break;
        case 't':
            token.text += '\t';
            break;
        default:
            error = {backslash, "unknown escape '\\" + shown(escaped) + "' in string"};
            return false;
        }
    }
    error = {start, "unterminated string"};
    return false;
}
