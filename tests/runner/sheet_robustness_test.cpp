// Hostile sheet text: random token soup, random bytes, and mutations of
// valid sheets. The runner must always end with status 0, 1 or 2, leave no
// host array behind, and never crash (the sanitizer build checks the rest).
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/error_code.h"
#include "plugin/function_table.h"
#include "runner/sheet_runner.h"
#include "tests/support/plugin_test.h"
#include "tests/support/run_program.h"

namespace {

// Starting texts for mutated(), also run unchanged by a test of their own. An entry may fail on
// purpose, as 1/0 or [1, 2] + [1; 2] may, since expectSound accepts statuses 1 and 2 as well.
const std::vector<std::string> corpus = {
    "W := Window(1, 8)\nW =\nrows(W) =\n",
    "x := 1 + 2i # complex\nx * x =\nabs(x) =\nre(x) / im(x) =\n",
    "M := [1, 2, 3; 4, 5, 6]\nM * 2 - M / [1, 2, 3; 4, 5, 6] =\ncol(M, 1) =\ncols(M) =\n",
    "s := \"a\\\"b\\\\c\\n\\t\"\ns =\nvec2str(str2vec(s)) =\n",
    "r := range(1, 5)\nsqrt(-r) =\nln(r) =\nexp(-r) * sin(r) + cos(r) =\n",
    "\n# only comments\n\n  x := -(-(-(1)))\nx =\n1/0 =\n0/0 =\n",
    "Window(7, 8)\nWindow(1, 0)\n[1, 2] + [1; 2]\n",
    "M := [1, 2; 3, 4]\nM[1, 0:2] =\nM[0][1] =\nsum(transpose(M)) =\nhstack(M, M)[:, 3] =\n",
};

// Whole tokens mixed with broken ones, such as "1e", "[1:" and a lone quote, so that joining them
// also gives unfinished numbers, slices and strings. mutated() takes just the first character of
// an entry.
const std::vector<std::string> vocabulary = {
    "0",          "1",    "2",     "8",      "0.5",     "1e300",   "3i",   "2.5e-3j", "x",         "y",
    "M",          "s",    "pi",    "Window", "str2vec", "vec2str", "rows", "cols",    "col",       "range",
    "re",         "im",   "abs",   "sqrt",   "exp",     "ln",      "sin",  "cos",     "nothing",   "\"abc\"",
    "\"a\\\"b\"", "\"\"", "\"#\"", "+",      "-",       "*",       "/",    "(",       ")",         "[",
    "]",          ",",    ";",     ":=",     "=",       "#",       " ",    "\\",      "\"",        ":",
    "\t",         "\r",   "\n",    "1e",     ".",       "i",       "sum",  "argmax",  "transpose", "hstack",
    "log10",      "db",   "round", "M[0]",   "[1:",     ":]",
};

std::string randomSheet(std::mt19937& random)
{
    std::string text;
    // Half the sheets start with x, M and s defined, so that tokens naming them can get past name
    // lookup and reach evaluation.
    if (random() % 2 == 0)
        text = "x := 2\nM := [1, 2; 3, 4]\ns := \"file\"\n";
    const int tokens = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < tokens; ++k) {
        text += vocabulary[random() % vocabulary.size()];
        // Two times in three no space follows, so neighbours can fuse: "1e" then "8" reads 1e8,
        // and ":" then "=" reads :=.
        if (random() % 3 == 0)
            text += ' ';
        if (random() % 8 == 0)
            text += '\n';
    }
    return text;
}

std::string randomBytes(std::mt19937& random)
{
    // The length runs from 0 to 63, so the empty sheet is covered too.
    std::string text(random() % 64, '\0');
    for (char& c : text)
        c = static_cast<char>(random() % 256);
    return text;
}

std::string mutated(std::mt19937& random)
{
    std::string text = corpus[random() % corpus.size()];
    const int mutations = 1 + static_cast<int>(random() % 4);
    // The emptiness check keeps the modulo below from dividing by zero. Four erases take at most
    // 16 characters, fewer than any present corpus entry holds, so it matters once a shorter one
    // is added.
    for (int m = 0; m < mutations && !text.empty(); ++m) {
        const std::size_t at = random() % text.size();
        switch (random() % 4) {
        case 0:
            // erase clips a count that runs past the end, and at is always below the size, so this
            // cannot throw.
            text.erase(at, 1 + random() % 4);
            break;
        case 1:
            text.insert(at, 1, vocabulary[random() % vocabulary.size()][0]);
            break;
        case 2:
            // Copies a piece of one to six characters from anywhere in the text to position at;
            // substr makes its copy before insert changes the text.
            text.insert(at, text.substr(random() % text.size(), 1 + random() % 6));
            break;
        default:
            text[at] = static_cast<char>(random() % 256);
            break;
        }
    }
    return text;
}

// The real Window, kept to small lengths so that random text cannot ask
// for a window of billions of points.
uint32_t boundedWindow(void* result, const void* w, const void* n)
{
    // Reading n as a ComplexScalar relies on windowRow declaring both parameters Scalar. A length
    // of 4096 still passes and 4097 is refused; a NaN compares false and goes on to the real
    // function.
    if (static_cast<const ComplexScalar*>(n)->real > 4096)
        return WrongArraySize;
    // The entry is stored under a general function type, so it must be cast back to its own
    // signature before the call.
    for (const FunctionInfo& info : functionTable())
        if (std::string(info.name) == "Window")
            return reinterpret_cast<uint32_t (*)(void*, const void*, const void*)>(info.entry)(result, w, n);
    return NoSuchWindow;
}

// Keeps the name Window, so sheets that call it reach boundedWindow instead of the table's entry.
const FunctionInfo windowRow = {
    "Window", "w,n", "window",        reinterpret_cast<UserFunctionAddress>(&boundedWindow),
    Array,    2,     {Scalar, Scalar}};

class HostileSheets : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        // A zero return means the registration failed; the assertion then ends the set-up, and
        // GoogleTest skips the test body.
        ASSERT_NE(CreateUserErrorMessageTable(nullptr, errorMessageCount, errorMessages), 0);
        ASSERT_NE(CreateUserFunction(nullptr, &windowRow), 0);
    }

    // Runs one text in a fresh runner. A failed ASSERT returns from this helper alone, so a
    // caller's loop goes on to its next text.
    void expectSound(const std::string& text)
    {
        const int64_t arrays = standinLiveArrays();
        std::ostringstream out, err;
        int status;
        {
            // The inner block destroys the runner before the arrays are counted again, so whatever
            // its definitions held must be released by then.
            SheetRunner runner(out, err);
            status = runner.run("-e", text);
        }
        ASSERT_TRUE(status == 0 || status == 1 || status == 2)
            << status << " for " << ::testing::PrintToString(text);
        // Status and error text must agree both ways: success writes no error, and a failure never
        // stays silent.
        ASSERT_EQ(status == 0, err.str().empty()) << ::testing::PrintToString(text);
        ASSERT_EQ(standinLiveArrays(), arrays) << ::testing::PrintToString(text);
    }
};

} // namespace

TEST_F(HostileSheets, TheCorpusItselfRuns)
{
    for (const std::string& text : corpus)
        expectSound(text);
}

TEST_F(HostileSheets, RandomTokens)
{
    std::mt19937 random(20261222);
    for (int k = 0; k < 4000; ++k)
        expectSound(randomSheet(random));
}

// Random lines one after another against one set of definitions, each
// its own text so that a failing line does not end the run, and some
// redefining the names the others use.
TEST_F(HostileSheets, RandomLinesAgainstSharedDefinitions)
{
    std::mt19937 random(31);
    const char* const names[] = {"x := ", "M := ", "s := ", "y := "};
    // Counted once around the whole run, not per line, because live definitions may rightly hold
    // arrays between lines.
    const int64_t arrays = standinLiveArrays();
    std::ostringstream out, err;
    {
        SheetRunner runner(out, err);
        // The shared definitions must succeed, or the random lines would mostly meet unknown
        // names.
        ASSERT_EQ(runner.run("-e", "x := 2\nM := [1, 2; 3, 4]\ns := \"file\"\ny := Window(1, 4)"), 0);
        for (int k = 0; k < 20000; ++k) {
            // About a third of the lines start as an assignment to one of the four shared names,
            // replacing its value or failing in the attempt.
            std::string line = random() % 3 == 0 ? names[random() % 4] : "";
            for (int t = 1 + static_cast<int>(random() % 12); t > 0; --t)
                line += vocabulary[random() % vocabulary.size()];
            const int status = runner.run("-e", line);
            ASSERT_TRUE(status == 0 || status == 1 || status == 2) << ::testing::PrintToString(line);
        }
    }
    EXPECT_EQ(standinLiveArrays(), arrays);
}

TEST_F(HostileSheets, RandomBytes)
{
    std::mt19937 random(7);
    for (int k = 0; k < 2000; ++k)
        expectSound(randomBytes(random));
}

TEST_F(HostileSheets, MutatedSheets)
{
    std::mt19937 random(1234);
    for (int k = 0; k < 4000; ++k)
        expectSound(mutated(random));
}

// The program itself, with the plug-in it loads, on a few mutated sheets.
TEST(HostileSheetsThroughTheProgram, EndWithAnExitStatus)
{
    // Far fewer rounds than the tests above, since each one starts a process; only the exit code
    // is checked here.
    std::mt19937 random(99);
    for (int k = 0; k < 40; ++k) {
        const std::string text = mutated(random);
        const ProgramOutput run = runSigplug({"-e", text});
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1 || run.exitCode == 2)
            << run.exitCode << " for " << ::testing::PrintToString(text);
    }
}
