/*
 * Looks up the help text of a name, first among the functions registered with the host, then in a
 * fixed table of one-line texts for built-ins. A name found in neither yields an error that offers
 * the closest name known from the registered functions and the built-in lists.
 */
#include "runner/language/builtin_help.h"

#include <vector>

#include "runner/language/diagnostic.h"
#include "runner/language/name_suggestion.h"
#include "runner/language/sheet_builtins.h"
#include "standin_host/standin_host.h"

namespace {

// Both views point at string literals, which last as long as the program, so builtinHelp can hand
// out a line without copying it.
struct HelpLine {
    std::string_view name;
    std::string_view line;
};

// Searched from the top by exact name. A new built-in needs a row here besides its place in the
// lists of builtinFunctionNames or builtinConstantNames: without the row, describeName reports it
// as unknown even though those lists can still suggest it.
constexpr HelpLine helpLines[] = {
    {"str2vec", "str2vec(s): the codes of the bytes of string s, a column"},
    {"vec2str", "vec2str(v): the string of the codes 1 to 255 in vector v"},
    {"rows", "rows(M): the number of rows of M"},
    {"cols", "cols(M): the number of columns of M"},
    {"col", "col(M, k): column k of M, counting from 0"},
    {"range", "range(a, b): the column a, a + 1, ... up to b, at most 16777216 long"},
    {"transpose", "transpose(M): the rows of M as columns, without conjugation"},
    {"hstack", "hstack(A, B, ...): A, B, ... side by side, a number counting as 1 x 1"},
    {"vstack", "vstack(A, B, ...): A, B, ... one under the other, a number counting as 1 x 1"},
    {"re", "re(X): the real part, elementwise"},
    {"im", "im(X): the imaginary part, elementwise"},
    {"abs", "abs(X): the magnitude, elementwise"},
    {"sqrt", "sqrt(X): the square root, elementwise; sqrt(-4) is 0+2i"},
    {"exp", "exp(X): e to the power X, elementwise"},
    {"ln", "ln(X): the natural logarithm, elementwise; ln(-1) is 0+3.141592653589793i"},
    {"log10", "log10(X): the decimal logarithm, elementwise"},
    {"db", "db(X): 10 log10(X), the decibels of a power, elementwise"},
    {"round", "round(X): the nearest whole number, halves away from zero, each part, elementwise"},
    {"sin", "sin(X): the sine, elementwise"},
    {"cos", "cos(X): the cosine, elementwise"},
    {"sum", "sum(X): the sum of a vector, or of each column of a matrix as a row"},
    {"mean", "mean(X): the mean of a vector, or of each column of a matrix as a row"},
    {"min", "min(X): the least of a real vector, or of each column as a row; a nan wins"},
    {"max", "max(X): the greatest of a real vector, or of each column as a row; a nan wins"},
    {"argmin", "argmin(X): the first row of the least of a real vector, or of each column as a row"},
    {"argmax", "argmax(X): the first row of the greatest of a real vector, or of each column as a row"},
    {"plot", "plot(FILE, [X,] Y[, TITLE[, XLABEL, YLABEL[, \"NAME;NAME...\"]]][, SETTING, VALUE]...): a "
             "line chart of each column of Y against X (or the row index), written to FILE as SVG; settings "
             "\"xlim\", [lo, hi], \"ylim\", [lo, hi], \"logx\", 1, \"logy\", 1, \"marker\", 1; gives FILE"},
    {"full", "full(X): X itself; at the prompt, full(X) = shows every row of a long result"},
    {"pi", "pi: 3.141592653589793"},
};

} // namespace

std::string_view builtinHelp(std::string_view name)
{
    for (const HelpLine& help : helpLines)
        if (help.name == name)
            return help.line;
    return {};
}

bool describeName(std::string_view name, std::string& text, std::string& error)
{
    // The lookup takes a C string, and a string_view need not end in a null byte, hence the copy.
    const std::string owned(name);
    // Asked before the table, so a registered function with the name of a built-in hides the
    // built-in's line.
    if (const FunctionInfo* info = standinFindFunction(owned.c_str()); info != nullptr) {
        text = info->description;
        return true;
    }
    // An empty line stands for "not found", so no row of the table may have an empty text.
    if (const std::string_view line = builtinHelp(name); !line.empty()) {
        text = line;
        return true;
    }
    // Holds views, not copies: the names must stay alive until nearestName has returned.
    std::vector<std::string_view> known;
    for (int32_t k = 0; k < standinFunctionCount(); ++k)
        known.push_back(standinFunctionAt(k)->name);
    for (std::string_view builtin : builtinFunctionNames())
        known.push_back(builtin);
    for (std::string_view constant : builtinConstantNames())
        known.push_back(constant);
    // An empty answer leaves the suggestion out. For "colz", with "cols" as the nearest, the error
    // reads "no function colz; did you mean cols?".
    const std::string nearest = nearestName(name, known);
    error = "no function " + abbreviated(name) + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
    return false;
}
