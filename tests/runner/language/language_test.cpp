// The sheet language through the program: each case is one piece of
// command-line text with the whole stdout, stderr and exit status it gives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/language/diagnostic.h"
#include "runner/language/sheet_parser.h"
#include "tests/support/run_program.h"

namespace {

// Runs the program once for a row of the tables below and compares both of its output streams and
// its exit status with what the row expects. A SheetCase carries the row from its table through
// the instantiation to GetParam(), and the single test body does the rest, so a new case needs
// only a new row. Rows share no state: a definition that a case needs stands in that case's own
// text. Outputs are compared byte for byte, so a change to a message's wording, to the echoed line
// or to the number format shows up in the rows that hold it.
struct SheetCase {
    // Becomes the last part of the test's name, so it must be unique within its table, not empty,
    // and made of letters, digits or underscores; GoogleTest refuses other names when it registers
    // the tests.
    const char* name;
    // Statements are separated by \n, and the last needs none. The text travels as a command-line
    // argument, which ends at its first NUL, so a case about NUL bytes has to feed standard input
    // instead.
    std::string text;
    // What was shown before an error stays expected here: "1 =" followed by a failing line still
    // gives "1 = 1\n".
    std::string out;
    // Source name, line and column, then the echoed line, then the caret. The column counts bytes
    // from 1 and may lie one past the end: "1 +" has three bytes and fails at column 4.
    std::string err;
    // 0 when the whole text ran, 2 when the sheet itself is at fault (syntax, names, types,
    // built-ins), 1 when a registered function was called and reported a failure.
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetCase. Without it a failing case would be described by a dump of the struct's bytes.
void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }

// Holds no members and no set-up; it exists to tie the parameter type to the test body and to the
// instantiations, which all refer to it by name.
class SheetLanguage : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetLanguage, GivesItsWholeOutputAndStatus)
{
    const SheetCase& c = GetParam();
    // The text is one argument after -e, and "-e" is also the source name the program puts in
    // front of its messages, which is why the expected errors start with "-e:".
    const ProgramOutput run = runSigplug({"-e", c.text});
    // Expectations rather than assertions: when the output differs, the error text and the status
    // are still compared and reported, and they usually tell why.
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exitCode, c.exitCode);
}

// The number 1 inside depth pairs of parentheses: nested(2) is "((1))" and nested(0) is "1". The
// parentheses balance, so depth is the one thing that can make the text invalid.
std::string nested(int depth)
{
    // depth must not be negative: the cast would turn it into a huge count, and the string
    // constructor would throw.
    return std::string(static_cast<std::size_t>(depth), '(') + "1" +
           std::string(static_cast<std::size_t>(depth), ')');
}

const SheetCase statements[] = {
    {"DefineThenDisplay", "x := 2.5\nx =", "x = 2.5\n", "", 0},
    {"DisplayTextIsTrimmedButKeepsInnerSpacing", "   1 +   2    =   ", "1 +   2 = 3\n", "", 0},
    {"EvaluateOnlyPrintsNothing", "1 + 2\nWindow(1, 8)", "", "", 0},
    {"RedefinitionReplacesTheValue", "x := 1\nx := x + 1\nx =", "x = 2\n", "", 0},
    {"CommentsAndBlankLinesAreSkipped", "# heading\n\n   \t\nx := 1 # one\n  # indented\nx = # shown",
     "x = 1\n", "", 0},
    {"EqualsInsideAStringIsText", "\"a=b\" =", "\"a=b\" = \"a=b\"\n", "", 0},
    {"HashInsideAStringIsText", "\"a#b\" = # c", "\"a#b\" = \"a#b\"\n", "", 0},
    {"CarriageReturnsAreBlank", "x := 3\r\nx =\r\n", "x = 3\n", "", 0},
    {"NamesTakeDigitsAndUnderscores", "_a1 := 4\nb_2 := _a1 * 2\nb_2 =", "b_2 = 8\n", "", 0},
    {"TheFirstErrorStopsTheRun", "1 =\nWindow(7, 8)\n2 =", "1 = 1\n",
     "-e:2:1: Window: no such window: w = 7; the windows are 0 (box) to 6 (flattop)\nWindow(7, 8)\n^\n", 1},
    {"ErrorLinesCountBlankAndCommentLines", "x := 1\n\n# c\ny =", "",
     "-e:4:1: error: unknown name y\ny =\n^\n", 2},
};
// ValuesIn copies the rows, and the lambda names each test after its row, as in
// Statements/SheetLanguage.GivesItsWholeOutputAndStatus/DefineThenDisplay. Without the lambda
// tests would be numbered, and inserting a row would rename those after it.
INSTANTIATE_TEST_SUITE_P(Statements, SheetLanguage, ::testing::ValuesIn(statements),
                         [](const auto& info) { return std::string(info.param.name); });

// Values that look alike but take different paths are kept side by side. 9007199254740992 lies
// below 1e16 and prints in full, while 1e16 gets an exponent. -1 * 0 is a product and keeps the
// sign of zero, while negating 0 prints a plain 0. NaN shows no sign even after a negation. For
// associativity the operands are chosen so that a wrong grouping shows: 2 - 3 - 4 is -5, but 2 -
// (3 - 4) would be 3. The quotient (1 + 2i) / (3 - 4i) is (-5 + 10i) / 25, hence -0.2+0.4i.
const SheetCase numbers[] = {
    // The shortest text that reads back to the same double, written as
    // Python writes it: an exponent below 1e-4 and from 1e16 up.
    {"ShortestTextThatReadsBack", "0.1 + 0.2 =\n0.1 =\n1/3 =\n2/3 =\n5e-324 =",
     "0.1 + 0.2 = 0.30000000000000004\n0.1 = 0.1\n1/3 = 0.3333333333333333\n2/3 = 0.6666666666666666\n"
     "5e-324 = 5e-324\n",
     "", 0},
    {"ExponentsBelowOneTenThousandthAndFromTenToTheSixteenth",
     "0.0001 =\n0.00001 =\n9007199254740992 =\n1e16 =\n-1.5e300 =",
     "0.0001 = 0.0001\n0.00001 = 1e-05\n9007199254740992 = 9007199254740992\n1e16 = 1e+16\n"
     "-1.5e300 = -1.5e+300\n",
     "", 0},
    {"LargeNumbersUseExponents", "12345678901234567890 =", "12345678901234567890 = 1.2345678901234567e+19\n",
     "", 0},
    {"FractionsAndExponents", ".5 =\n5. =\n2E3 =\n1e-2 =", ".5 = 0.5\n5. = 5\n2E3 = 2000\n1e-2 = 0.01\n", "",
     0},
    {"ImaginarySuffixes", "10i =\n2.5e-3j =", "10i = 0+10i\n2.5e-3j = 0+0.0025i\n", "", 0},
    {"ComplexScalar", "1 + 2i =\n1 - 2.5j =", "1 + 2i = 1+2i\n1 - 2.5j = 1-2.5i\n", "", 0},
    {"ZeroImaginaryPartPrintsTheRealPartAlone",
     "2i * 2i =\n1 - 0i =\n(1 + 1i) - 1i =", "2i * 2i = -4\n1 - 0i = 1\n(1 + 1i) - 1i = 1\n", "", 0},
    {"DivisionByZeroGivesIeeeValues",
     "1/0 =\n-1/0 =\n0/0 =\n-(0/0) =", "1/0 = inf\n-1/0 = -inf\n0/0 = nan\n-(0/0) = nan\n", "", 0},
    {"OverflowIsInfinite",
     "1e300 * 1e300 =\n-1e300 * 1e300 =", "1e300 * 1e300 = inf\n-1e300 * 1e300 = -inf\n", "", 0},
    {"NanImaginaryPartIsNeverSigned",
     "(0/0) * 1i =\n-((0/0) * 1i) =", "(0/0) * 1i = nan+nani\n-((0/0) * 1i) = nan+nani\n", "", 0},
    {"NegativeZeroAsCPrintsIt", "-1 * 0 =\n-0 =", "-1 * 0 = -0\n-0 = 0\n", "", 0},
    {"ComplexArithmetic", "(1 + 2i) * (3 - 1i) =\n(1 + 2i) / (3 - 4i) =\n(4 + 2i) / 2 =",
     "(1 + 2i) * (3 - 1i) = 5+5i\n(1 + 2i) / (3 - 4i) = -0.2+0.4i\n(4 + 2i) "
     "/ 2 = 2+1i\n",
     "", 0},
    {"Precedence", "1 + 2 * 3 - 4 / 2 =\n(1 + 2) * 3 =\n-2 * -3 =\n--2 =",
     "1 + 2 * 3 - 4 / 2 = 5\n(1 + 2) * 3 = 9\n-2 * -3 = 6\n--2 = 2\n", "", 0},
    {"LeftAssociative", "2 - 3 - 4 =\n8 / 4 / 2 =", "2 - 3 - 4 = -5\n8 / 4 / 2 = 1\n", "", 0},
    {"Pi", "pi =\ncos(pi) =", "pi = 3.141592653589793\ncos(pi) = -1\n", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Numbers, SheetLanguage, ::testing::ValuesIn(numbers),
                         [](const auto& info) { return std::string(info.param.name); });

const SheetCase stringsAndMatrices[] = {
    {"String", "\"file.bin\" =", "\"file.bin\" = \"file.bin\"\n", "", 0},
    {"StringEscapesShowAsWritten", "s := \"a\\tb\\\"c\\\\d\\ne\"\ns =\nstr2vec(s) =",
     "s = \"a\\tb\\\"c\\\\d\\ne\"\nstr2vec(s) =\n97\n9\n98\n34\n99\n92\n100\n10\n101\n", "", 0},
    {"RealMatrixRowByRow", "[1, 2, 3; 4, 5, 6] =", "[1, 2, 3; 4, 5, 6] =\n1 2 3\n4 5 6\n", "", 0},
    {"MatrixOfExpressions", "x := 2\n[x, x * x; -x, 1/0] =", "[x, x * x; -x, 1/0] =\n2 4\n-2 inf\n", "", 0},
    {"ComplexMatrixShowsEveryElementComplex",
     "[1, 2i; -3, 0.5 - 1i] =", "[1, 2i; -3, 0.5 - 1i] =\n1+0i 0+2i\n-3+0i 0.5-1i\n", "", 0},
    {"MatrixOfRealValuesIsReal", "[1i - 1i, 2] =", "[1i - 1i, 2] =\n0 2\n", "", 0},
    {"ComplexMatrixStaysComplex", "[1i] * [1i] =", "[1i] * [1i] =\n-1+0i\n", "", 0},
    {"ElementwiseOperations", "[1, 2; 3, 4] * [5, 6; 7, 8] =\n[1, 2] - [3, 5] =\n[1, 2] / [0, 4] =",
     "[1, 2; 3, 4] * [5, 6; 7, 8] =\n5 12\n21 32\n[1, 2] - [3, 5] =\n-2 -3\n[1, 2] / [0, 4] =\ninf 0.5\n", "",
     0},
    {"ScalarBroadcastsOnEitherSide", "2 - [1, 2] =\n[1, 2] * 3 =\n[2, 4] / 2i =",
     "2 - [1, 2] =\n1 0\n[1, 2] * 3 =\n3 6\n[2, 4] / 2i =\n0-1i 0-2i\n", "", 0},
    {"NegatedMatrix", "-[1, -2] =\n-[1i] =", "-[1, -2] =\n-1 2\n-[1i] =\n0-1i\n", "", 0},
};
INSTANTIATE_TEST_SUITE_P(StringsAndMatrices, SheetLanguage, ::testing::ValuesIn(stringsAndMatrices),
                         [](const auto& info) { return std::string(info.param.name); });

// range steps by 1 from its start and includes the end only when a step lands on it: range(2, 5)
// has four elements, while range(0.5, 2) stops at 1.5. sqrt and ln give real results until an
// element needs an imaginary part; then the whole matrix turns complex, and the elements already
// computed must be carried over, which is why one row puts the negative value last. exp(1i * pi)
// keeps a tiny imaginary part because pi as a double is not exactly pi. vec2str takes a row or a
// column.
const SheetCase builtins[] = {
    {"Str2vecAndVec2str",
     "str2vec(\"AZ\") =\nvec2str([72, 105]) =\nvec2str([72; 105]) =\nvec2str(str2vec(\"\\\"x\\\"\")) =",
     "str2vec(\"AZ\") =\n65\n90\nvec2str([72, 105]) = \"Hi\"\nvec2str([72; 105]) = "
     "\"Hi\"\nvec2str(str2vec(\"\\\"x\\\"\")) = "
     "\"\\\"x\\\"\"\n",
     "", 0},
    {"Str2vecGivesBytesAboveAscii", "str2vec(\"\xc3\xa9\") =", "str2vec(\"\xc3\xa9\") =\n195\n169\n", "", 0},
    {"RowsColsAndCol",
     "M := [1, 2, 3; 4, 5, 6]\nrows(M) =\ncols(M) =\ncol(M, 0) =\ncol(M, 2) =\ncol([1i, 2], 0) =",
     "rows(M) = 2\ncols(M) = 3\ncol(M, 0) =\n1\n4\ncol(M, 2) =\n3\n6\ncol([1i, 2], 0) =\n0+1i\n", "", 0},
    {"Range", "range(2, 5) =\nrange(3, 3) =\nrange(0.5, 2) =\nrange(-1, 0.5) =",
     "range(2, 5) =\n2\n3\n4\n5\nrange(3, 3) =\n3\nrange(0.5, 2) =\n0.5\n1.5\nrange(-1, 0.5) =\n-1\n0\n", "",
     0},
    {"ReImAbs",
     "re(1 + 2i) =\nim(1 + 2i) =\nabs(-3) =\nabs(3 + 4i) =\nre([1 + 2i, 3]) =\nabs([3 + 4i, -1]) =",
     "re(1 + 2i) = 1\nim(1 + 2i) = 2\nabs(-3) = 3\nabs(3 + 4i) = 5\nre([1 + 2i, 3]) =\n1 3\nabs([3 + 4i, "
     "-1]) =\n5 1\n",
     "", 0},
    {"SqrtAndLnLeaveTheRealLineOnlyWhenTheyMust",
     "sqrt(4) =\nsqrt(-4) =\nsqrt([4, 9]) =\nsqrt([4, -4]) =\nln(1) =\nln(0) =\nln(-1) =",
     "sqrt(4) = 2\nsqrt(-4) = 0+2i\nsqrt([4, 9]) =\n2 3\nsqrt([4, -4]) =\n2+0i 0+2i\nln(1) = 0\nln(0) = "
     "-inf\n"
     "ln(-1) = 0+3.141592653589793i\n",
     "", 0},
    // The last element leaves the real line: every one before it keeps its value.
    {"ElementwiseResultTurnsComplexAtItsLastElement", "sqrt([4, 9; 16, -25]) =",
     "sqrt([4, 9; 16, -25]) =\n2+0i 3+0i\n4+0i 0+5i\n", "", 0},
    {"ExpSinCos", "exp(0) =\nexp(1) =\nsin(0) =\ncos(0) =\nexp(1i * pi) =\nsin([0, 0]) =",
     "exp(0) = 1\nexp(1) = 2.718281828459045\nsin(0) = 0\ncos(0) = 1\nexp(1i * pi) = "
     "-1+1.2246467991473532e-16i\n"
     "sin([0, 0]) =\n0 0\n",
     "", 0},
};
INSTANTIATE_TEST_SUITE_P(Builtins, SheetLanguage, ::testing::ValuesIn(builtins),
                         [](const auto& info) { return std::string(info.param.name); });

// The position is where the offending token begins, or one past the last byte when something is
// absent. A malformed number is therefore reported at its first digit, but an unknown escape at
// its backslash inside the string. In the echo a control byte becomes '?', so that it cannot
// disturb the terminal or shift the caret, while bytes above ASCII pass through unchanged. The
// long number row echoes 101 bytes whole and so relies on echoedLineWidth being at least that.
// DeeperNestingRefused has 257 and 256 written in: they are the column and offset of the first
// parenthesis too many, and have to follow maxExpressionDepth if it changes.
const SheetCase syntaxErrors[] = {
    {"MissingOperand", "1 +", "", "-e:1:4: error: unexpected end of line\n1 +\n   ^\n", 2},
    {"DefinitionWithoutValue", "x :=", "", "-e:1:5: error: unexpected end of line\nx :=\n    ^\n", 2},
    {"UnclosedParenthesis", "(1", "", "-e:1:3: error: expected ')'\n(1\n  ^\n", 2},
    {"StrayParenthesis", "1)", "", "-e:1:2: error: unexpected ')'\n1)\n ^\n", 2},
    {"TwoValues", "1 2", "", "-e:1:3: error: unexpected number\n1 2\n  ^\n", 2},
    {"TextAfterDisplay", "1 = 2", "", "-e:1:5: error: unexpected number\n1 = 2\n    ^\n", 2},
    {"DisplayOfADefinition", "x := 1 =", "", "-e:1:8: error: unexpected '='\nx := 1 =\n       ^\n", 2},
    {"EqualsAlone", "= 1", "", "-e:1:1: error: unexpected '='\n= 1\n^\n", 2},
    // NAME = VALUE, as Octave and Python define a name.
    {"EqualsWhereDefineWasMeant", "x = 3", "",
     "-e:1:5: error: unexpected number; to define a name write x := 3; to show a value write x =\nx = 3\n    "
     "^\n",
     2},
    {"EqualsWhereDefineWasMeantBeforeAComment", "w = Window(1, 8)  # eight", "",
     "-e:1:5: error: unexpected name 'Window'; to define a name write w := Window(1, 8); to show a value "
     "write "
     "w =\nw = Window(1, 8)  # eight\n    ^\n",
     2},
    {"EqualsAfterAnExpressionHasNoHint", "x + 1 = 3", "",
     "-e:1:9: error: unexpected number\nx + 1 = 3\n        ^\n", 2},
    {"DefinitionOfANonName", "1 := 2", "", "-e:1:3: error: unexpected ':='\n1 := 2\n  ^\n", 2},
    {"UnaryPlusIsNotAnOperator", "+1", "", "-e:1:1: error: unexpected '+'\n+1\n^\n", 2},
    {"LoneColon", "x : 1", "", "-e:1:3: error: unexpected ':'\nx : 1\n  ^\n", 2},
    {"UnknownCharacter", "1 $ 2", "", "-e:1:3: error: unexpected character '$'\n1 $ 2\n  ^\n", 2},
    {"ControlByte", "1 \x01", "", "-e:1:3: error: unexpected byte 0x01\n1 ?\n  ^\n", 2},
    {"MalformedNumber", "2x", "", "-e:1:1: error: malformed number '2x'\n2x\n^\n", 2},
    {"ExponentWithoutDigits", "2e", "", "-e:1:1: error: malformed number '2e'\n2e\n^\n", 2},
    // A long one is named by its start, as long names are.
    {"LongMalformedNumber", std::string(100, '7') + "B", "",
     "-e:1:1: error: malformed number '" + std::string(64, '7') + "...'\n" + std::string(100, '7') + "B\n^\n",
     2},
    {"UnterminatedString", "\"abc", "", "-e:1:1: error: unterminated string\n\"abc\n^\n", 2},
    {"BackslashAtTheEndOfAString", "\"abc\\", "", "-e:1:1: error: unterminated string\n\"abc\\\n^\n", 2},
    {"UnknownEscape", "\"a\\q\"", "", "-e:1:3: error: unknown escape '\\q' in string\n\"a\\q\"\n  ^\n", 2},
    {"UnknownEscapeOfAControlByte", "\"a\\\x02\"", "",
     "-e:1:3: error: unknown escape '\\0x02' in string\n\"a\\?\"\n  ^\n", 2},
    {"ByteAboveAscii", "\xc3\xa9 := 1", "", "-e:1:1: error: unexpected byte 0xc3\n\303\251 := 1\n^\n", 2},
    {"EmptyMatrix", "[]", "", "-e:1:2: error: empty matrix\n[]\n ^\n", 2},
    {"RaggedMatrix", "[1, 2; 3]", "", "-e:1:9: error: matrix rows differ in length\n[1, 2; 3]\n        ^\n",
     2},
    {"UnclosedMatrix", "[1, 2", "", "-e:1:6: error: expected ',', ';' or ']'\n[1, 2\n     ^\n", 2},
    {"TrailingComma", "Window(1, )", "", "-e:1:11: error: unexpected ')'\nWindow(1, )\n          ^\n", 2},
    {"DeepestNestingAccepted", nested(maxExpressionDepth) + " =", nested(maxExpressionDepth) + " = 1\n", "",
     0},
    {"DeeperNestingRefused", nested(maxExpressionDepth + 1), "",
     "-e:1:257: error: expression nested too deeply\n..." +
         nested(maxExpressionDepth + 1).substr(256 - echoedLineWidth / 2, echoedLineWidth) + "...\n" +
         std::string(3 + echoedLineWidth / 2, ' ') + "^\n",
     2},
};
INSTANTIATE_TEST_SUITE_P(SyntaxErrors, SheetLanguage, ::testing::ValuesIn(syntaxErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// These texts parse, and fail once names are looked up and values combined; the status is 2 all
// the same. An operator's failure is located at the operator, not at the operand to blame: "\"a\"
// + 1" points at column 5, the '+'. A bad matrix element is located at the element itself.
// Built-ins, constants and registered functions cannot be redefined, so a sheet cannot change what
// a later call means.
const SheetCase evaluationErrors[] = {
    {"UnknownName", "y =", "", "-e:1:1: error: unknown name y\ny =\n^\n", 2},
    {"UnknownFunction", "foo(1)", "", "-e:1:1: error: unknown function foo\nfoo(1)\n^\n", 2},
    {"DefinedNameIsNotAFunction", "x := 1\nx(2)", "", "-e:2:1: error: x is not a function\nx(2)\n^\n", 2},
    {"ConstantIsNotAFunction", "pi()", "", "-e:1:1: error: pi is not a function\npi()\n^\n", 2},
    {"BuiltinWithoutCall", "sin =", "", "-e:1:1: error: sin is a function: call it as sin(...)\nsin =\n^\n",
     2},
    {"RegisteredWithoutCall", "w := Window", "",
     "-e:1:6: error: Window is a function: call it as Window(...)\nw := Window\n     ^\n", 2},
    {"BuiltinCannotBeRedefined", "sin := 1", "", "-e:1:1: error: cannot redefine built-in sin\nsin := 1\n^\n",
     2},
    {"PiCannotBeRedefined", "pi := 3", "", "-e:1:1: error: cannot redefine built-in pi\npi := 3\n^\n", 2},
    {"RegisteredCannotBeRedefined", "Window := 1", "",
     "-e:1:1: error: cannot redefine function Window\nWindow := 1\n^\n", 2},
    {"StringInArithmetic", "\"a\" + 1", "", "-e:1:5: error: cannot apply '+' to a string\n\"a\" + 1\n    ^\n",
     2},
    {"StringTimesMatrix", "[1] * \"a\"", "",
     "-e:1:5: error: cannot apply '*' to a string\n[1] * \"a\"\n    ^\n", 2},
    {"NegatedString", "-\"a\"", "", "-e:1:1: error: cannot apply '-' to a string\n-\"a\"\n^\n", 2},
    {"MatrixSizesDiffer", "[1, 2] + [1; 2]", "",
     "-e:1:8: error: matrix sizes differ: 1x2 and 2x1\n[1, 2] + [1; 2]\n       ^\n", 2},
    {"StringInAMatrix", "[\"a\"]", "",
     "-e:1:2: error: matrix elements must be numbers, got a string\n[\"a\"]\n ^\n", 2},
    {"MatrixInAMatrix", "[[1, 2]]", "",
     "-e:1:2: error: matrix elements must be numbers, got a matrix\n[[1, 2]]\n ^\n", 2},
};
INSTANTIATE_TEST_SUITE_P(EvaluationErrors, SheetLanguage, ::testing::ValuesIn(evaluationErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// A built-in's failure is located at the start of the call, whichever argument is wrong, and its
// message begins with the built-in's name. Element and column numbers count from 0, so 256 in [65,
// 256] is element 1. The NaN rows matter because comparisons with NaN are false: a check written
// as "below 1 or above 255" would let it pass. Column -1e24 fits no 64-bit integer, so its range
// has to be checked while it is still a double; the message shows that double's exact value.
// range(1, 16777217) counts both ends and is one element over the limit.
const SheetCase builtinErrors[] = {
    {"ArgumentCount", "sin(1, 2)", "", "-e:1:1: error: sin: takes 1 argument, got 2\nsin(1, 2)\n^\n", 2},
    {"NoArguments", "range()", "", "-e:1:1: error: range: takes 2 arguments, got 0\nrange()\n^\n", 2},
    {"ElementwiseOfAString", "sqrt(\"4\")", "",
     "-e:1:1: error: sqrt: expects a number or a matrix, got a string\nsqrt(\"4\")\n^\n", 2},
    {"RowsOfAScalar", "rows(1)", "", "-e:1:1: error: rows: expects a matrix, got a scalar\nrows(1)\n^\n", 2},
    {"ColsOfAString", "cols(\"ab\")", "",
     "-e:1:1: error: cols: expects a matrix, got a string\ncols(\"ab\")\n^\n", 2},
    {"Str2vecOfANumber", "str2vec(1)", "",
     "-e:1:1: error: str2vec: expects a string, got a scalar\nstr2vec(1)\n^\n", 2},
    {"Str2vecOfNothing", "str2vec(\"\")", "", "-e:1:1: error: str2vec: empty string\nstr2vec(\"\")\n^\n", 2},
    {"Vec2strOfAMatrix", "vec2str([65, 66; 67, 68])", "",
     "-e:1:1: error: vec2str: expects a vector, got a 2x2 matrix\nvec2str([65, 66; 67, 68])\n^\n", 2},
    {"Vec2strCodeAbove255", "vec2str([65, 256])", "",
     "-e:1:1: error: vec2str: element 1 is not a character code 1 to 255\nvec2str([65, 256])\n^\n", 2},
    {"Vec2strCodeZero", "vec2str([0])", "",
     "-e:1:1: error: vec2str: element 0 is not a character code 1 to 255\nvec2str([0])\n^\n", 2},
    {"Vec2strFraction", "vec2str([65.5])", "",
     "-e:1:1: error: vec2str: element 0 is not a character code 1 to 255\nvec2str([65.5])\n^\n", 2},
    {"Vec2strComplex", "vec2str([65 + 1i])", "",
     "-e:1:1: error: vec2str: element 0 is not a character code 1 to 255\nvec2str([65 + 1i])\n^\n", 2},
    {"Vec2strNan", "vec2str([0/0])", "",
     "-e:1:1: error: vec2str: element 0 is not a character code 1 to 255\nvec2str([0/0])\n^\n", 2},
    {"ColumnPastTheEnd", "col([1, 2], 2)", "",
     "-e:1:1: error: col: column 2 outside 0 to 1\ncol([1, 2], 2)\n^\n", 2},
    {"NegativeColumn", "col([1, 2], -1)", "",
     "-e:1:1: error: col: column -1 outside 0 to 1\ncol([1, 2], -1)\n^\n", 2},
    {"ColumnBeyond64Bits", "col([1, 2], -1e24)", "",
     "-e:1:1: error: col: column -999999999999999983222784 outside 0 to 1\ncol([1, 2], -1e24)\n^\n", 2},
    {"FractionalColumn", "col([1, 2], 0.5)", "",
     "-e:1:1: error: col: column index must be a real whole number\ncol([1, 2], 0.5)\n^\n", 2},
    {"InfiniteColumn", "col([1, 2], 1/0)", "",
     "-e:1:1: error: col: column index must be a real whole number\ncol([1, 2], 1/0)\n^\n", 2},
    {"ColOfAScalar", "col(1, 0)", "", "-e:1:1: error: col: expects a matrix, got a scalar\ncol(1, 0)\n^\n",
     2},
    {"RangeBackwards", "range(3, 1)", "", "-e:1:1: error: range: end is below start\nrange(3, 1)\n^\n", 2},
    {"RangeTooLong", "range(0, 1e12)", "",
     "-e:1:1: error: range: more than 16777216 elements\nrange(0, 1e12)\n^\n", 2},
    {"RangeJustTooLong", "range(1, 16777217)", "",
     "-e:1:1: error: range: more than 16777216 elements\nrange(1, 16777217)\n^\n", 2},
    {"RangeInfinite", "range(0, 1/0)", "",
     "-e:1:1: error: range: bounds must be finite real numbers\nrange(0, 1/0)\n^\n", 2},
    {"RangeNan", "range(0/0, 1)", "",
     "-e:1:1: error: range: bounds must be finite real numbers\nrange(0/0, 1)\n^\n", 2},
    {"RangeComplex", "range(1i, 2)", "",
     "-e:1:1: error: range: bounds must be finite real numbers\nrange(1i, 2)\n^\n", 2},
};
INSTANTIATE_TEST_SUITE_P(BuiltinErrors, SheetLanguage, ::testing::ValuesIn(builtinErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Index ranges exclude their end, unlike range(): v[1:3] gives elements 1 and 2, and 1:1 is
// refused as empty. A single index takes an element from a one-row or one-column matrix but a
// whole row from any other, so M[1][2] reaches 6 in two steps. A range gives a matrix even when it
// selects one element: v[0] prints as a number, v[:1] as a matrix. For the same reason [1i, 2][1]
// is 2, while [1i; 2][1:] stays complex as 2+0i. Negative indices do not count from the end.
// Errors point at the subscript, not at the matrix.
const SheetCase indexing[] = {
    {"ElementsOfAColumn",
     "v := [10; 11; 12; 13]\nv[0] =\nv[3] =\nv[1:3] =", "v[0] = 10\nv[3] = 13\nv[1:3] =\n11\n12\n", "", 0},
    {"OpenRangesRunToTheEnds", "v := [10; 11; 12; 13]\nv[2:] =\nv[:1] =\nrows(v[:]) =",
     "v[2:] =\n12\n13\nv[:1] =\n10\nrows(v[:]) = 4\n", "", 0},
    {"ElementsOfARowKeepItsOrientation", "r := [7, 8, 9]\nr[2] =\nr[0:2] =", "r[2] = 9\nr[0:2] =\n7 8\n", "",
     0},
    {"RowsAndElementsOfAMatrix",
     "M := [1, 2, 3; 4, 5, 6]\nM[1] =\nM[1, 2] =\nM[0:2, 1] =\nM[1, 1:] =\nM[:, 2:] =",
     "M[1] =\n4 5 6\nM[1, 2] = 6\nM[0:2, 1] =\n2\n5\nM[1, 1:] =\n5 6\nM[:, 2:] =\n3\n6\n", "", 0},
    {"IndexingAResultAndIndexingTwice", "[7, 8, 9][2] =\nM := [1, 2, 3; 4, 5, 6]\nM[1][2] =\n-M[0][0] * 2 =",
     "[7, 8, 9][2] = 9\nM[1][2] = 6\n-M[0][0] * 2 = -2\n", "", 0},
    {"ComplexElements", "[1i, 2][0] =\n[1i, 2][1] =\n[1i; 2][1:] =",
     "[1i, 2][0] = 0+1i\n[1i, 2][1] = 2\n[1i; 2][1:] =\n2+0i\n", "", 0},
    {"IndexPastTheEnd", "[1, 2][2]", "", "-e:1:8: error: index 2 outside 0 to 1\n[1, 2][2]\n       ^\n", 2},
    {"NegativeIndex", "[1; 2][-1]", "", "-e:1:8: error: index -1 outside 0 to 1\n[1; 2][-1]\n       ^\n", 2},
    {"FractionalIndex", "[1, 2][0.5]", "",
     "-e:1:8: error: index must be a real whole number\n[1, 2][0.5]\n       ^\n", 2},
    {"ComplexIndex", "[1][1i]", "", "-e:1:5: error: index must be a real whole number\n[1][1i]\n    ^\n", 2},
    {"EmptyRange", "[1; 2][1:1]", "", "-e:1:8: error: index range 1:1 is empty\n[1; 2][1:1]\n       ^\n", 2},
    {"RangePastTheEnd", "[1; 2][0:3]", "",
     "-e:1:8: error: index range 0:3 outside 0:2\n[1; 2][0:3]\n       ^\n", 2},
    {"ColumnPastTheEnd", "[1, 2; 3, 4][0, 2]", "",
     "-e:1:17: error: column 2 outside 0 to 1\n[1, 2; 3, 4][0, 2]\n                ^\n", 2},
    {"RowRangeBeforeTheStart", "[1, 2; 3, 4][-1:1, 0]", "",
     "-e:1:14: error: row range -1:1 outside 0:2\n[1, 2; 3, 4][-1:1, 0]\n             ^\n", 2},
    {"ScalarIsNotIndexed", "x := 3\nx[0]", "",
     "-e:2:2: error: only a matrix can be indexed, got a scalar\nx[0]\n ^\n", 2},
    {"StringIsNotIndexed", "\"ab\"[0]", "",
     "-e:1:5: error: only a matrix can be indexed, got a string\n\"ab\"[0]\n    ^\n", 2},
    {"ThreeSubscripts", "[1][0, 0, 0]", "", "-e:1:9: error: expected ']'\n[1][0, 0, 0]\n        ^\n", 2},
    {"NoSubscript", "[1][]", "", "-e:1:5: error: unexpected ']'\n[1][]\n    ^\n", 2},
    {"UnclosedSubscript", "[1][0", "", "-e:1:6: error: expected ',' or ']'\n[1][0\n     ^\n", 2},
};
// ColumnPastTheEnd is also a row of the built-in errors; the different prefix keeps the two full
// test names apart.
INSTANTIATE_TEST_SUITE_P(Indexing, SheetLanguage, ::testing::ValuesIn(indexing),
                         [](const auto& info) { return std::string(info.param.name); });

// Reductions give one number for a single row or column, otherwise one result per column: argmax
// of [1, 5; 3, 2; 2, 8] is 1 for the column 1, 3, 2 and 2 for 5, 2, 8. Ties go to the first index,
// and a NaN wins over any number, so argmin returns its position. 0.49999999999999994 is the
// largest double below a half; rounding by adding 0.5 and taking the floor would make it 1. Values
// rounded to zero keep their minus sign, and a complex element has both parts rounded. Stack
// errors count arguments from 1, though indices count from 0.
const SheetCase matrixBuiltins[] = {
    {"Transpose", "M := [1, 2; 3, 4; 5, 6]\ntranspose(M) =\ntranspose([1i, 2]) =\ntranspose(5) =",
     "transpose(M) =\n1 3 5\n2 4 6\ntranspose([1i, 2]) =\n0+1i\n2+0i\ntranspose(5) = 5\n", "", 0},
    {"HstackAndVstack", "hstack([1; 2], [3; 4], 5 * [1; 1]) =\nvstack([1, 2], [3, 4i]) =\nhstack(1, 2) =",
     "hstack([1; 2], [3; 4], 5 * [1; 1]) =\n1 3 5\n2 4 5\nvstack([1, 2], [3, 4i]) =\n1+0i 2+0i\n3+0i 0+4i\n"
     "hstack(1, 2) =\n1 2\n",
     "", 0},
    {"ReductionsOfAColumnOrARowGiveANumber",
     "v := [3; -1; 4; 1]\nsum(v) =\nmean(v) =\nmin(v) =\nmax(v) =\nargmin(v) =\nargmax(v) =\n"
     "sum(transpose(v)) =",
     "sum(v) = 7\nmean(v) = 1.75\nmin(v) = -1\nmax(v) = 4\nargmin(v) = 1\nargmax(v) = 2\n"
     "sum(transpose(v)) = 7\n",
     "", 0},
    {"ReductionsOfAMatrixGiveOnePerColumn",
     "M := [1, 5; 3, 2; 2, 8]\nsum(M) =\nmean(M) =\nmin(M) =\nargmax(M) =",
     "sum(M) =\n6 15\nmean(M) =\n2 5\nmin(M) =\n1 2\nargmax(M) =\n1 2\n", "", 0},
    {"ArgminAndArgmaxTakeTheFirst",
     "argmin([2; 1; 1]) =\nargmax([5; 5; 0]) =", "argmin([2; 1; 1]) = 1\nargmax([5; 5; 0]) = 0\n", "", 0},
    {"NanWinsMinAndMax", "m := [1; 0/0; -3]\nmin(m) =\nmax(m) =\nargmin(m) =\nsum(m) =",
     "min(m) = nan\nmax(m) = nan\nargmin(m) = 1\nsum(m) = nan\n", "", 0},
    {"SumsOfComplexValues",
     "sum([1i; 2]) =\nmean([1 + 1i, 3 - 1i]) =", "sum([1i; 2]) = 2+1i\nmean([1 + 1i, 3 - 1i]) = 2\n", "", 0},
    {"ReductionsOfAScalar", "sum(2) =\nmax(-1) =\nargmax(7) =", "sum(2) = 2\nmax(-1) = -1\nargmax(7) = 0\n",
     "", 0},
    {"ComplexValuesHaveNoOrder", "max([1i; 2])", "",
     "-e:1:1: error: max: complex values have no order; take re() or abs() first\nmax([1i; 2])\n^\n", 2},
    {"Log10AndDb", "log10(1000) =\nlog10(0) =\nlog10(-100) =\ndb([1, 10, 0.5]) =\ndb(0) =",
     "log10(1000) = 3\nlog10(0) = -inf\nlog10(-100) = 2+1.3643763538418412i\ndb([1, 10, 0.5]) =\n"
     "0 10 -3.010299956639812\ndb(0) = -inf\n",
     "", 0},
    {"RoundHalvesAwayFromZero", "round([2.5, -2.5, 0.49999999999999994, 1.5 - 2.5i]) =",
     "round([2.5, -2.5, 0.49999999999999994, 1.5 - 2.5i]) =\n3+0i -3+0i 0+0i 2-3i\n", "", 0},
    {"RoundKeepsSignsAndWholeNumbers", "round([-0.49999999999999994, -0.3, 4503599627370495.5, 1e300, 1 / 0]) =",
     "round([-0.49999999999999994, -0.3, 4503599627370495.5, 1e300, 1 / 0]) =\n-0 -0 4503599627370496 "
     "1e+300 inf\n", "", 0},
    {"StackOfDifferentRows", "hstack([1; 2], [3])", "",
     "-e:1:1: error: hstack: rows differ: argument 1 has 2, argument 2 has 1\nhstack([1; 2], [3])\n^\n", 2},
    {"StackOfDifferentColumns", "vstack([1, 2], [3])", "",
     "-e:1:1: error: vstack: columns differ: argument 1 has 2, argument 2 has 1\nvstack([1, 2], [3])\n^\n",
     2},
    {"StackOfNothing", "hstack()", "",
     "-e:1:1: error: hstack: takes at least 1 argument, got 0\nhstack()\n^\n", 2},
    {"StackOfAString", "hstack(\"a\")", "",
     "-e:1:1: error: hstack: expects numbers and matrices, got a string\nhstack(\"a\")\n^\n", 2},
    {"TransposeOfAString", "transpose(\"a\")", "",
     "-e:1:1: error: transpose: expects a number or a matrix, got a string\ntranspose(\"a\")\n^\n", 2},
};
INSTANTIATE_TEST_SUITE_P(MatrixBuiltins, SheetLanguage, ::testing::ValuesIn(matrixBuiltins),
                         [](const auto& info) { return std::string(info.param.name); });

// Candidates come from registered functions, built-ins and the sheet's own definitions alike. The
// near misses are a dropped letter (Windw, signl, sqr), a difference in case and two swapped
// letters. A one-letter name gets no suggestion, since almost any other short name would be near
// it: x is defined, yet y is reported plainly. A new function with a name close to one of these
// can change the expected hint.
const SheetCase suggestions[] = {
    {"MisspeltRegisteredFunction", "Windw(1, 8)", "",
     "-e:1:1: error: unknown function Windw; did you mean Window?\nWindw(1, 8)\n^\n", 2},
    {"OnlyTheCaseDiffers", "x := window(1, 8)", "",
     "-e:1:6: error: unknown function window; did you mean Window?\nx := window(1, 8)\n     ^\n", 2},
    {"MisspeltDefinition", "signal := [1; 2]\nrows(signl) =", "",
     "-e:2:6: error: unknown name signl; did you mean signal?\nrows(signl) =\n     ^\n", 2},
    {"MisspeltBuiltin", "sqr(4)", "", "-e:1:1: error: unknown function sqr; did you mean sqrt?\nsqr(4)\n^\n",
     2},
    {"TwoSwappedLetters", "hstakc([1])", "",
     "-e:1:1: error: unknown function hstakc; did you mean hstack?\nhstakc([1])\n^\n", 2},
    {"NothingNear", "frobnicate(1)", "", "-e:1:1: error: unknown function frobnicate\nfrobnicate(1)\n^\n", 2},
    {"ShortNamesAreNotGuessed", "x := 1\ny =", "", "-e:2:1: error: unknown name y\ny =\n^\n", 2},
};
INSTANTIATE_TEST_SUITE_P(Suggestions, SheetLanguage, ::testing::ValuesIn(suggestions),
                         [](const auto& info) { return std::string(info.param.name); });

// Window stands for every registered function here.
const SheetCase registeredCalls[] = {
    {"Call", "rows(Window(0, 5)) =\nWindow(0, 3) =", "rows(Window(0, 5)) = 5\nWindow(0, 3) =\n1\n1\n1\n", "",
     0},
    {"TooFewArguments", "Window(1)", "",
     "-e:1:1: error: Window takes 2 arguments (w,n), got 1\nWindow(1)\n^\n", 2},
    {"TooManyArguments", "Window(1, 2, 3)", "",
     "-e:1:1: error: Window takes 2 arguments (w,n), got 3\nWindow(1, 2, 3)\n^\n", 2},
    {"CountIsCheckedBeforeTheArgumentsAreEvaluated", "Window(y)", "",
     "-e:1:1: error: Window takes 2 arguments (w,n), got 1\nWindow(y)\n^\n", 2},
    {"StringForAScalar", "Window(\"a\", 8)", "",
     "-e:1:1: error: Window argument 1 must be a scalar, got a string\nWindow(\"a\", 8)\n^\n", 2},
    {"MatrixForAScalar", "Window(1, [8])", "",
     "-e:1:1: error: Window argument 2 must be a scalar, got a matrix\nWindow(1, [8])\n^\n", 2},
    {"ArgumentErrorsComeFirst", "Window(1, y)", "",
     "-e:1:11: error: unknown name y\nWindow(1, y)\n          ^\n", 2},
    {"NoSuchWindow", "Window(7, 8)", "",
     "-e:1:1: Window: no such window: w = 7; the windows are 0 (box) to 6 (flattop)\nWindow(7, 8)\n^\n", 1},
    {"InsufficientMemory", "W := Window(1, 0)", "",
     "-e:1:6: Window: insufficient memory: the host has no empty arrays, and 0 x 1 was asked for\n"
     "W := Window(1, 0)\n     ^\n",
     1},
    {"RefusedStorageBeforeAnUnknownKind", "Window(7, 0)", "",
     "-e:1:1: Window: insufficient memory: the host has no empty arrays, and 0 x 1 was asked for\n"
     "Window(7, 0)\n^\n",
     1},
};
// Together these rows fix the order of checks for a registered call. The argument count comes
// first, so Window(y) complains about the count and not about y; then the arguments are evaluated,
// and their kinds must fit before the function is called. Failures up to there say "error:" and
// end with status 2. What the function itself reports carries its name instead, with status 1.
// Window(7, 0) breaks two of the function's own rules, and the refused storage is the one
// reported.
INSTANTIATE_TEST_SUITE_P(RegisteredCalls, SheetLanguage, ::testing::ValuesIn(registeredCalls),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
