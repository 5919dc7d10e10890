/*
 * Builds a statement by recursive descent, with current_ as the one token in hand. A parsing
 * method starts with current_ on the first token of its construct and, on success, leaves it on
 * the first token after it. expression goes through term and unary to primary, which returns to
 * expression inside parentheses, calls and brackets. depth grows with that nesting and is checked
 * by tooDeep before descending. On failure the methods return false with a message in error, and
 * the tree may be partly built.
 */
#include "runner/sheet_parser.h"

#include "runner/sheet_lexer.h"

namespace {

// Holds views of the line, not a copy, so the text must outlive the parser. line_ is kept beside
// the lexer because a display needs its source text.
class Parser {
public:
    explicit Parser(std::string_view line) : line_(line), lexer_(line) {}

    bool parse(Statement& statement, std::string& error)
    {
        if (!advance(error))
            return false;
        if (current_.kind == TokenKind::End) {
            statement.kind = Statement::Kind::Empty;
            return true;
        }
        if (current_.kind == TokenKind::Name) {
            // A definition is NAME ':=' ...; anything else starting with a
            // name is an expression, so look one token ahead.
            SheetLexer peek = lexer_;
            Token following;
            // This message can be dropped: lexer_ has not moved, so the expression path below
            // reads the same text again and reports the error itself.
            std::string ignored;
            if (peek.next(following, ignored) && following.kind == TokenKind::Define) {
                statement.kind = Statement::Kind::Define;
                statement.name = current_.text;
                // Taking over the copy skips the ':='. For x := 3, the advance that follows puts 3
                // in current_.
                lexer_ = peek;
                if (!advance(error) || !expression(statement.expression, 0, error))
                    return false;
                return expectEnd(error);
            }
        }
        if (!expression(statement.expression, 0, error))
            return false;
        if (current_.kind == TokenKind::Equals) {
            statement.kind = Statement::Kind::Display;
            // Must be read before the next advance, which replaces current_ and its offset. For "
            // a + b =" the display is "a + b".
            statement.display = trim(line_.substr(0, current_.offset));
            if (!advance(error))
                return false;
            // Nothing may follow the '=', so 1 + 2 = 3 is refused at the 3.
            return expectEnd(error);
        }
        statement.kind = Statement::Kind::Evaluate;
        return expectEnd(error);
    }

private:
    using Node = std::unique_ptr<Expression>;

    static std::string trim(std::string_view text)
    {
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!text.empty() && blank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && blank(text.back()))
            text.remove_suffix(1);
        return std::string(text);
    }

    // Overwrites current_, so whatever a caller still needs from the token must be taken first.
    bool advance(std::string& error) { return lexer_.next(current_, error); }

    bool unexpected(std::string& error)
    {
        error = "unexpected " + describeToken(current_);
        return false;
    }

    bool expectEnd(std::string& error)
    {
        if (current_.kind != TokenKind::End)
            return unexpected(error);
        return true;
    }

    bool expect(TokenKind kind, std::string& error)
    {
        if (current_.kind != kind)
            return unexpected(error);
        return advance(error);
    }

    // Unlike the other methods, true here means refusal, with error set. Depths 0 to 255 pass, so
    // 256 nested parentheses are accepted and the next one is not.
    bool tooDeep(int depth, std::string& error)
    {
        if (depth < maxExpressionDepth)
            return false;
        error = "expression nested too deeply";
        return true;
    }

    // One chain level: operands of 'next' joined by the two operators.
    template <class Operand>
    bool chain(Node& node, int depth, TokenKind first, TokenKind second, Operand operand, std::string& error)
    {
        // The first operand goes into a local because a chain node may not be needed: a lone 5 is
        // passed up as a plain literal, without a wrapper from each level.
        Node left;
        if (!(this->*operand)(left, depth, error))
            return false;
        if (current_.kind != first && current_.kind != second) {
            node = std::move(left);
            return true;
        }
        node = std::make_unique<Expression>();
        node->kind = Expression::Kind::Chain;
        node->operands.push_back(std::move(left));
        // 1 - 2 + 3 becomes one node with three operands and the operators '-' and '+'. Operands
        // get the same depth as the chain, so a long run does not count as nesting.
        while (current_.kind == first || current_.kind == second) {
            node->ops.push_back(current_.kind == TokenKind::Plus    ? '+'
                                : current_.kind == TokenKind::Minus ? '-'
                                : current_.kind == TokenKind::Star  ? '*'
                                                                    : '/');
            Node right;
            if (!advance(error) || !(this->*operand)(right, depth, error))
                return false;
            node->operands.push_back(std::move(right));
        }
        return true;
    }

    bool expression(Node& node, int depth, std::string& error)
    {
        return chain(node, depth, TokenKind::Plus, TokenKind::Minus, &Parser::term, error);
    }

    bool term(Node& node, int depth, std::string& error)
    {
        return chain(node, depth, TokenKind::Star, TokenKind::Slash, &Parser::unary, error);
    }

    // Sits below term, so a minus binds tighter than '*': -2 * 3 is the negated 2 times 3. It also
    // lets 2 * -3 parse, since the operands of term are unaries.
    bool unary(Node& node, int depth, std::string& error)
    {
        if (current_.kind != TokenKind::Minus)
            return primary(node, depth, error);
        // A run of minus signs recurses once per sign, so it has to count against the depth limit
        // as brackets do.
        if (tooDeep(depth, error) || !advance(error))
            return false;
        node = std::make_unique<Expression>();
        node->kind = Expression::Kind::Negate;
        node->operands.emplace_back();
        return unary(node->operands.back(), depth + 1, error);
    }

    bool primary(Node& node, int depth, std::string& error)
    {
        node = std::make_unique<Expression>();
        switch (current_.kind) {
        case TokenKind::Number:
            node->kind = Expression::Kind::Literal;
            node->number = Complex(current_.number, 0.0);
            return advance(error);
        case TokenKind::Imaginary:
            node->kind = Expression::Kind::Literal;
            node->number = Complex(0.0, current_.number);
            return advance(error);
        case TokenKind::String:
            node->kind = Expression::Kind::String;
            node->text = std::move(current_.text);
            return advance(error);
        case TokenKind::Name:
            node->kind = Expression::Kind::Name;
            // The text is stored before it is known whether this is a call; a following '('
            // changes only the kind and adds operands.
            node->text = std::move(current_.text);
            if (!advance(error))
                return false;
            if (current_.kind == TokenKind::LeftParen) {
                node->kind = Expression::Kind::Call;
                return arguments(*node, depth, error);
            }
            return true;
        case TokenKind::LeftParen:
            // The inner expression replaces the node made above, so parentheses shape the tree but
            // leave no node of their own.
            if (tooDeep(depth, error) || !advance(error) || !expression(node, depth + 1, error))
                return false;
            return expect(TokenKind::RightParen, error);
        case TokenKind::LeftBracket:
            return matrix(*node, depth, error);
        default:
            return unexpected(error);
        }
    }

    // Entered with current_ on the '('. f() yields no operands, while f(1,) fails because an
    // expression must follow the comma.
    bool arguments(Expression& call, int depth, std::string& error)
    {
        if (tooDeep(depth, error) || !advance(error))
            return false;
        if (current_.kind == TokenKind::RightParen)
            return advance(error);
        for (;;) {
            call.operands.emplace_back();
            // The reference into operands stays valid during the recursion, which adds to the
            // operands of the new child and not to this vector.
            if (!expression(call.operands.back(), depth + 1, error))
                return false;
            if (current_.kind == TokenKind::RightParen)
                return advance(error);
            if (!expect(TokenKind::Comma, error))
                return false;
        }
    }

    bool matrix(Expression& node, int depth, std::string& error)
    {
        node.kind = Expression::Kind::Matrix;
        if (tooDeep(depth, error) || !advance(error))
            return false;
        if (current_.kind == TokenKind::RightBracket) {
            error = "empty matrix";
            return false;
        }
        // width is the length of the first row, inRow the count in the current one. In [1, 2; 3,
        // 4] the ';' sets width to 2 and the ']' finds 2 again; [1, 2; 3] is refused at the ']'.
        std::size_t width = 0;
        std::size_t inRow = 0;
        for (;;) {
            node.operands.emplace_back();
            if (!expression(node.operands.back(), depth + 1, error))
                return false;
            ++inRow;
            if (current_.kind == TokenKind::Comma) {
                if (!advance(error))
                    return false;
                continue;
            }
            if (current_.kind != TokenKind::Semicolon && current_.kind != TokenKind::RightBracket)
                return unexpected(error);
            // No finished row yet means this is the first, so the count may be raised only after
            // this test.
            if (node.matrixRows == 0)
                width = inRow;
            else if (inRow != width) {
                error = "matrix rows differ in length";
                return false;
            }
            ++node.matrixRows;
            inRow = 0;
            // Noted before the advance, which replaces the bracket with the token after it.
            const bool last = current_.kind == TokenKind::RightBracket;
            if (!advance(error))
                return false;
            if (last)
                return true;
        }
    }

    std::string_view line_;
    SheetLexer lexer_;
    Token current_;
};

} // namespace

bool parseStatement(std::string_view line, Statement& statement, std::string& error)
{
    // Clears what an earlier line left in the caller's statement, such as its name or tree.
    statement = Statement{};
    return Parser(line).parse(statement, error);
}
