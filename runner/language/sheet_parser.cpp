/*
 * Turns one line into a Statement by recursive descent: sums call products, then negation,
 * subscripts and primaries, from the loosest binding to the tightest. current_ is the one token
 * read but not yet consumed; a parsing method starts on the first token of its construct and, on
 * success, leaves current_ on the token after it. A false return means error is filled, and
 * callers pass it straight up. The depth argument counts nesting, so that deeply nested input ends
 * in a message and not in an exhausted stack.
 */
#include "runner/language/sheet_parser.h"

#include "runner/language/diagnostic.h"

namespace {

// Serves for one line and one call of parse. It keeps the text beside the lexer because display
// text and the definition hint are cut from the source, not rebuilt from tokens.
class Parser {
  public:
    explicit Parser(std::string_view line) : line_(line), lexer_(line) {}

    bool parse(Statement& statement, SyntaxError& error)
    {
        // The methods below look at current_ first, so it must be loaded before any of them runs.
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
            // A lexing error in the lookahead can be dropped: the real lexer has not moved, meets
            // the same bytes again and reports it then.
            SyntaxError ignored;
            if (peek.next(following, ignored) && following.kind == TokenKind::Define) {
                statement.kind = Statement::Kind::Define;
                statement.name = current_.text;
                statement.offset = current_.offset;
                // Taking over the copy skips the ':='; the advance that follows loads the first
                // token of the value.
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
            // The source before '=' without its outer blanks: "  a + b =" is displayed as "a + b".
            statement.display = trim(line_.substr(0, current_.offset));
            // Saved now because advance overwrites current_.
            const std::size_t equals = current_.offset;
            if (advance(error) && expectEnd(error))
                return true;
            // error is already filled here, and the hint is added to its message. "x = 3" gets
            // one, while "f(x) = 3" does not, as its left side is a call.
            if (statement.expression->kind == Expression::Kind::Name)
                hintDefinition(statement.expression->text, line_.substr(equals + 1), error);
            return false;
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

    // NAME = VALUE where NAME := VALUE was surely meant, as Octave and
    // Python write it: the message shows both statements.
    static void hintDefinition(const std::string& name, std::string_view rest, SyntaxError& error)
    {
        // Lexing to the end finds where a comment begins without mistaking a '#' inside a string
        // for one: " 3 # note" yields "3". If lexing fails, the whole rest is used.
        SheetLexer lexer(rest);
        Token token;
        SyntaxError ignored;
        bool lexed;
        while ((lexed = lexer.next(token, ignored)) && token.kind != TokenKind::End) {
        }
        std::string value = trim(lexed ? rest.substr(0, token.offset) : rest);
        // A rest that begins with '=' means the line held "==", where a suggested definition would
        // make no sense.
        if (value.empty() || value[0] == '=')
            return;
        for (char& c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?';
        error.message += "; to define a name write " + abbreviated(name) + " := " + abbreviated(value, 40) +
                         "; to show a value write " + abbreviated(name) + " =";
    }

    bool advance(SyntaxError& error) { return lexer_.next(current_, error); }

    bool fail(std::string message, SyntaxError& error)
    {
        // Places the error at current_, so it must be called before advancing past the token at
        // fault.
        error = {current_.offset, std::move(message)};
        return false;
    }

    bool unexpected(SyntaxError& error) { return fail("unexpected " + describeToken(current_), error); }

    bool expectEnd(SyntaxError& error)
    {
        if (current_.kind != TokenKind::End)
            return unexpected(error);
        return true;
    }

    // what: the tokens that could follow, as the message names them.
    bool expect(TokenKind kind, const char* what, SyntaxError& error)
    {
        if (current_.kind != kind)
            return fail(std::string("expected ") + what, error);
        return advance(error);
    }

    // Reads the other way round from its neighbours: true means failure, with error already
    // filled, so callers return false on it.
    bool tooDeep(int depth, SyntaxError& error)
    {
        if (depth < maxExpressionDepth)
            return false;
        fail("expression nested too deeply", error);
        return true;
    }

    Node node(Expression::Kind kind) const
    {
        auto made = std::make_unique<Expression>();
        made->kind = kind;
        // Takes the position of current_, so a node has to be made before its first token is
        // consumed.
        made->offset = current_.offset;
        return made;
    }

    // One chain level: operands of 'next' joined by the two operators.
    template <class Operand>
    bool chain(Node& result, int depth, TokenKind first, TokenKind second, Operand operand,
               SyntaxError& error)
    {
        Node left;
        if (!(this->*operand)(left, depth, error))
            return false;
        // Without an operator the operand goes up unwrapped, so a lone 5 stays a literal and is
        // not buried in a chain for each level.
        if (current_.kind != first && current_.kind != second) {
            result = std::move(left);
            return true;
        }
        result = node(Expression::Kind::Chain);
        // The node was made on the operator; a chain starts where its first operand does. This
        // must be read before left is moved away.
        result->offset = left->offset;
        result->operands.push_back(std::move(left));
        // Operators of one level collect in a flat list, so a long sum adds no depth. "a - b + c"
        // gives operands a, b, c and ops '-', '+', where ops[i] stands between operands[i] and
        // operands[i + 1].
        while (current_.kind == first || current_.kind == second) {
            result->ops.push_back(current_.kind == TokenKind::Plus    ? '+'
                                  : current_.kind == TokenKind::Minus ? '-'
                                  : current_.kind == TokenKind::Star  ? '*'
                                                                      : '/');
            result->opOffsets.push_back(current_.offset);
            Node right;
            if (!advance(error) || !(this->*operand)(right, depth, error))
                return false;
            result->operands.push_back(std::move(right));
        }
        return true;
    }

    bool expression(Node& result, int depth, SyntaxError& error)
    {
        // Using whole terms as operands makes products bind tighter: 1 + 2 * 3 is a sum of 1 and a
        // product.
        return chain(result, depth, TokenKind::Plus, TokenKind::Minus, &Parser::term, error);
    }

    bool term(Node& result, int depth, SyntaxError& error)
    {
        return chain(result, depth, TokenKind::Star, TokenKind::Slash, &Parser::unary, error);
    }

    // Minus binds tighter than '*' but looser than a subscript: -a * b negates a alone, and -v[0]
    // negates the element. It calls itself, so "--x" gives two nested nodes, each one level
    // deeper.
    bool unary(Node& result, int depth, SyntaxError& error)
    {
        if (current_.kind != TokenKind::Minus)
            return postfix(result, depth, error);
        result = node(Expression::Kind::Negate);
        if (tooDeep(depth, error) || !advance(error))
            return false;
        result->operands.emplace_back();
        return unary(result->operands.back(), depth + 1, error);
    }

    bool postfix(Node& result, int depth, SyntaxError& error)
    {
        if (!primary(result, depth, error))
            return false;
        // Subscripts stack up from the left: in M[1][2] the node for [2] holds the node for M[1]
        // as its operand. The loop does not recurse, yet the tree grows with each bracket, so
        // depth is raised here as well.
        while (current_.kind == TokenKind::LeftBracket) {
            Node indexed = node(Expression::Kind::Index);
            if (tooDeep(++depth, error) || !advance(error))
                return false;
            indexed->operands.push_back(std::move(result));
            for (;;) {
                indexed->subscripts.emplace_back();
                if (!subscript(indexed->subscripts.back(), depth, error))
                    return false;
                // Stops after two subscripts even at a comma, so M[1, 2, 3] fails below with
                // "expected ']'".
                if (current_.kind != TokenKind::Comma || indexed->subscripts.size() == 2)
                    break;
                if (!advance(error))
                    return false;
            }
            if (!expect(TokenKind::RightBracket, indexed->subscripts.size() == 2 ? "']'" : "',' or ']'",
                        error))
                return false;
            result = std::move(indexed);
        }
        return true;
    }

    // Accepts i, a:b, a:, :b and a bare colon. An end that is left out stays null, and isRange
    // tells the bare colon from a plain index.
    bool subscript(Subscript& s, int depth, SyntaxError& error)
    {
        s.offset = current_.offset;
        const auto ends = [&] {
            return current_.kind == TokenKind::Comma || current_.kind == TokenKind::RightBracket;
        };
        if (current_.kind != TokenKind::Colon && !expression(s.first, depth, error))
            return false;
        if (current_.kind != TokenKind::Colon)
            return true;
        s.isRange = true;
        if (!advance(error))
            return false;
        return ends() || expression(s.last, depth, error);
    }

    bool primary(Node& result, int depth, SyntaxError& error)
    {
        switch (current_.kind) {
        case TokenKind::Number:
            result = node(Expression::Kind::Literal);
            result->number = Complex(current_.number, 0.0);
            return advance(error);
        case TokenKind::Imaginary:
            result = node(Expression::Kind::Literal);
            result->number = Complex(0.0, current_.number);
            return advance(error);
        case TokenKind::String:
            result = node(Expression::Kind::String);
            // The text can be moved out because the advance that follows refills current_.
            result->text = std::move(current_.text);
            return advance(error);
        case TokenKind::Name:
            result = node(Expression::Kind::Name);
            result->text = std::move(current_.text);
            if (!advance(error))
                return false;
            if (current_.kind == TokenKind::LeftParen) {
                // Only the token after the name tells a call from a plain name, so the node
                // changes kind in place and keeps the name's text and offset.
                result->kind = Expression::Kind::Call;
                return arguments(*result, depth, error);
            }
            return true;
        case TokenKind::LeftParen:
            // Parentheses leave no node of their own; the inner expression is the result, and the
            // shape of the tree keeps the grouping. The recursion still costs one level of depth.
            if (tooDeep(depth, error) || !advance(error) || !expression(result, depth + 1, error))
                return false;
            return expect(TokenKind::RightParen, "')'", error);
        case TokenKind::LeftBracket:
            result = node(Expression::Kind::Matrix);
            return matrix(*result, depth, error);
        default:
            return unexpected(error);
        }
    }

    // Starts on the '(' and consumes the matching ')'. "f()" leaves operands empty, but after a
    // comma an expression must follow, so "f(1,)" is an error at the ')'.
    bool arguments(Expression& call, int depth, SyntaxError& error)
    {
        if (tooDeep(depth, error) || !advance(error))
            return false;
        if (current_.kind == TokenKind::RightParen)
            return advance(error);
        for (;;) {
            call.operands.emplace_back();
            if (!expression(call.operands.back(), depth + 1, error))
                return false;
            if (current_.kind == TokenKind::RightParen)
                return advance(error);
            if (!expect(TokenKind::Comma, "',' or ')'", error))
                return false;
        }
    }

    // Elements are stored row after row in one list: [1, 2; 3, 4] gives operands 1, 2, 3, 4 and
    // matrixRows 2, from which the width follows as 4 / 2.
    bool matrix(Expression& literal, int depth, SyntaxError& error)
    {
        if (tooDeep(depth, error) || !advance(error))
            return false;
        if (current_.kind == TokenKind::RightBracket)
            return fail("empty matrix", error);
        std::size_t width = 0;
        std::size_t inRow = 0;
        for (;;) {
            literal.operands.emplace_back();
            if (!expression(literal.operands.back(), depth + 1, error))
                return false;
            ++inRow;
            if (current_.kind == TokenKind::Comma) {
                if (!advance(error))
                    return false;
                continue;
            }
            if (current_.kind != TokenKind::Semicolon && current_.kind != TokenKind::RightBracket)
                return fail("expected ',', ';' or ']'", error);
            // matrixRows is still 0 while the first row is being closed, and that row sets the
            // width. In [1, 2; 3] the second row arrives with inRow 1 against width 2 and fails.
            if (literal.matrixRows == 0)
                width = inRow;
            else if (inRow != width)
                return fail("matrix rows differ in length", error);
            ++literal.matrixRows;
            inRow = 0;
            // Noted before advance replaces the bracket with the token after it. After a ';' the
            // loop wants another element, so "[1;]" is refused.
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

bool parseStatement(std::string_view line, Statement& statement, SyntaxError& error)
{
    // A reused statement must not keep parts of an earlier line; after a failure it may hold a
    // partly built one.
    statement = Statement{};
    return Parser(line).parse(statement, error);
}
