// How the runner calls registered functions, seen from the function's side:
// stand-in functions registered with the host record what they receive.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "host/error_code.h"
#include "runner/sheet_runner.h"
#include "tests/support/plugin_test.h"

namespace {

struct Seen {
    int calls = 0;
    ComplexScalar resultAtEntry{-1, -1};
    std::string fileName;
    ComplexScalar scalar{};
    ComplexArray array{};
    std::vector<double> arrayReal, arrayImag;
};
// A global because the functions are called through plain addresses, with no parameter that could
// carry a test object.
Seen seen;

// Probe(fn, s, A): scalar result 42.
uint32_t probe(void* result, const void* fn, const void* s, const void* a)
{
    auto* out = static_cast<ComplexScalar*>(result);
    ++seen.calls;
    // Read before the 42 is stored, or the check for a cleared result would see this function's
    // own value.
    seen.resultAtEntry = *out;
    seen.fileName = static_cast<const HostString*>(fn)->text;
    seen.scalar = *static_cast<const ComplexScalar*>(s);
    seen.array = *static_cast<const ComplexArray*>(a);
    // The outer loop runs over columns, so [1, 2, 3; 4, 5, 6] is recorded as 1, 4, 2, 5, 3, 6.
    for (int32_t c = 0; c < seen.array.cols; ++c)
        for (int32_t r = 0; r < seen.array.rows; ++r) {
            seen.arrayReal.push_back(seen.array.realColumns[c][r]);
            if (seen.array.imagColumns != nullptr)
                seen.arrayImag.push_back(seen.array.imagColumns[c][r]);
        }
    out->real = 42;
    return 0;
}

// Idle(s): writes nothing, returns real(s) as its code.
uint32_t idle(void* result, const void* s)
{
    ++seen.calls;
    seen.resultAtEntry = *static_cast<ComplexScalar*>(result);
    // Lets the sheet text choose the outcome: Idle(0) succeeds and Idle(14) fails with code 14. A
    // double holds 4294967295 exactly, so the largest 32-bit code gets through too.
    return static_cast<uint32_t>(static_cast<const ComplexScalar*>(s)->real);
}

// Grow(code): a 3 x 1 result 1, 2, 3 (complex when code is 100), then code.
uint32_t grow(void* result, const void* code)
{
    auto* out = static_cast<ComplexArray*>(result);
    ++seen.calls;
    // Copied before the allocation fills it in, so a test can see whether the runner handed over
    // an empty array.
    seen.array = *out;
    const double c = static_cast<const ComplexScalar*>(code)->real;
    const bool complex = c == 100;
    if (MathcadArrayAllocate(out, 3, 1, 1, complex ? 1 : 0) == 0)
        return InsufficientMemory;
    for (int r = 0; r < 3; ++r) {
        out->realColumns[0][r] = r + 1;
        if (complex)
            out->imagColumns[0][r] = -1;
    }
    // A nonzero code is returned after the array has been allocated, which leaves the caller with
    // storage to give back although the call failed.
    return complex ? 0 : static_cast<uint32_t>(c);
}

// Spoil(s): the 3 x 1 result s, NaN, infinity; complex, with infinite
// imaginary parts, when s is 2.
uint32_t spoil(void* result, const void* s)
{
    auto* out = static_cast<ComplexArray*>(result);
    const double first = static_cast<const ComplexScalar*>(s)->real;
    const bool complex = first == 2;
    if (MathcadArrayAllocate(out, 3, 1, 1, complex ? 1 : 0) == 0)
        return InsufficientMemory;
    // Spoil(1) thus holds one NaN and one infinite value. In Spoil(2) each element also has an
    // infinite imaginary part, so 2 becomes infinite as well.
    const double values[] = {first, std::nan(""), HUGE_VAL};
    for (int r = 0; r < 3; ++r) {
        out->realColumns[0][r] = values[r];
        if (complex)
            out->imagColumns[0][r] = -HUGE_VAL;
    }
    return 0;
}

// Path(fn): a 1 x 1 NaN, as a file of NaN would give it.
uint32_t path(void* result, const void*)
{
    auto* out = static_cast<ComplexArray*>(result);
    if (MathcadArrayAllocate(out, 1, 1, 1, 0) == 0)
        return InsufficientMemory;
    // The file name is ignored and no file is opened; only the kind of the argument matters to the
    // test.
    out->realColumns[0][0] = std::nan("");
    return 0;
}

// Empty(): success without asking for storage.
uint32_t empty(void*)
{
    // Registered as returning an array, so its untouched result is a success with nothing in it.
    // Eleven shares this address, and the count made here would show if that entry were ever
    // called.
    ++seen.calls;
    return 0;
}

// Ten(a, ..., j): a + 2b + 3c + ... + 10j, to show all ten in their order.
uint32_t ten(void* result, const void* a, const void* b, const void* c, const void* d, const void* e,
             const void* f, const void* g, const void* h, const void* i, const void* j)
{
    const void* all[] = {a, b, c, d, e, f, g, h, i, j};
    double sum = 0;
    // The weight is the position counted from 1, so the tenth argument adds ten times its value.
    for (int k = 0; k < 10; ++k)
        sum += (k + 1) * static_cast<const ComplexScalar*>(all[k])->real;
    static_cast<ComplexScalar*>(result)->real = sum;
    ++seen.calls;
    return 0;
}

// Lets functions with different parameter lists share one table field. The cast pointer may only
// be called as the type it came from, so the count in each usable entry must match its function's
// parameters.
template <class F>
UserFunctionAddress address(F* f)
{
    return reinterpret_cast<UserFunctionAddress>(f);
}

// Each entry gives the name, the parameter text shown in messages, a description, the address, the
// result kind, the argument count and the argument kinds. Eleven, with its count of 11, and Odd,
// with kind 7, are there to be refused. Idle must stay second, because a test below registers it
// as fakes[1].
const FunctionInfo fakes[] = {
    {"Probe", "fn,s,A", "probe", address(&probe), Scalar, 3, {FileName, Scalar, Array}},
    {"Idle", "s", "idle", address(&idle), Scalar, 1, {Scalar}},
    {"Grow", "code", "grow", address(&grow), Array, 1, {Scalar}},
    {"Empty", "", "empty", address(&empty), Array, 0, {}},
    {"Ten", "a,b,c,d,e,f,g,h,i,j", "ten", address(&ten), Scalar, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Eleven", "x", "too many", address(&empty), Scalar, 11, {}},
    {"Odd", "x", "odd kind", address(&idle), Scalar, 1, {7}},
    {"Spoil", "s", "spoil", address(&spoil), Array, 1, {Scalar}},
    {"Path", "fn", "path", address(&path), Array, 1, {FileName}},
};

class RegisteredCall : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        seen = Seen{};
        ASSERT_NE(CreateUserErrorMessageTable(nullptr, errorMessageCount, errorMessages), 0);
        for (const FunctionInfo& info : fakes)
            ASSERT_NE(CreateUserFunction(nullptr, &info), 0);
    }

    // Runs text in-process; the runner and its values are gone on return.
    int run(const std::string& text)
    {
        std::ostringstream outStream, errStream;
        int status;
        {
            // The block ends the runner's life before the streams are read and before a caller
            // counts the arrays still alive.
            SheetRunner runner(outStream, errStream);
            status = runner.run("-e", text);
        }
        out = outStream.str();
        err = errStream.str();
        return status;
    }

    std::string out, err;
};

} // namespace

TEST_F(RegisteredCall, ArgumentsArriveAsTheHostPassesThem)
{
    EXPECT_EQ(run("Probe(\"data.bin\", 2 - 3i, [1, 2, 3; 4, 5, 6]) ="), 0);
    EXPECT_EQ(out, "Probe(\"data.bin\", 2 - 3i, [1, 2, 3; 4, 5, 6]) = 42\n");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.resultAtEntry.real, 0.0);
    EXPECT_EQ(seen.resultAtEntry.imag, 0.0);
    EXPECT_EQ(seen.fileName, "data.bin");
    EXPECT_EQ(seen.scalar.real, 2.0);
    EXPECT_EQ(seen.scalar.imag, -3.0);
    EXPECT_EQ(seen.array.rows, 2);
    EXPECT_EQ(seen.array.cols, 3);
    EXPECT_EQ(seen.array.imagColumns, nullptr) << "a matrix of real numbers is real";
    EXPECT_EQ(seen.arrayReal, (std::vector<double>{1, 4, 2, 5, 3, 6})) << "stored by columns";

    // Without this reset the new elements would be appended to the six already recorded.
    seen = Seen{};
    // The doubled backslash puts an escape in the sheet text, which the runner turns into a tab.
    // One complex element makes the whole matrix complex, so 1 is stored as 1 and 0, and 2i as 0
    // and 2.
    EXPECT_EQ(run("Probe(\"a\\tb\", 0, [1, 2i])"), 0);
    EXPECT_EQ(seen.fileName, "a\tb");
    EXPECT_NE(seen.array.imagColumns, nullptr);
    EXPECT_EQ(seen.arrayReal, (std::vector<double>{1, 0}));
    EXPECT_EQ(seen.arrayImag, (std::vector<double>{0, 2}));
}

TEST_F(RegisteredCall, EveryCallGetsAFreshResult)
{
    // Probe leaves 42 in its result and Idle writes nothing, so a reused result would print 42
    // instead of 0.
    EXPECT_EQ(run("x := Probe(\"f\", 1, [1])\nIdle(0) =\nIdle(0) ="), 0);
    EXPECT_EQ(out, "Idle(0) = 0\nIdle(0) = 0\n");
    EXPECT_EQ(seen.resultAtEntry.real, 0.0);
    EXPECT_EQ(seen.resultAtEntry.imag, 0.0);

    // G still holds a complex array when Grow is called again, yet the second call must start with
    // no rows and no columns of either part.
    EXPECT_EQ(run("G := Grow(100)\nGrow(0) ="), 0);
    EXPECT_EQ(out, "Grow(0) =\n1\n2\n3\n");
    EXPECT_EQ(seen.array.rows, 0);
    EXPECT_EQ(seen.array.realColumns, nullptr);
    EXPECT_EQ(seen.array.imagColumns, nullptr);
}

TEST_F(RegisteredCall, ArrayResultsKeepTheirKind)
{
    EXPECT_EQ(run("Grow(100) =\nre(Grow(100)) ="), 0);
    EXPECT_EQ(out, "Grow(100) =\n1-1i\n2-1i\n3-1i\nre(Grow(100)) =\n1\n2\n3\n");
}

TEST_F(RegisteredCall, KindsAndCountAreCheckedBeforeTheCall)
{
    // Status 2 marks an error found by the runner itself, as against 1 for a code returned by a
    // function. Most messages point at the start of the call; the bad escape points at its
    // backslash, the 11th character.
    struct Case {
        const char* text;
        const char* err;
    };
    const Case cases[] = {
        {"Probe(1, 2, [3])", "-e:1:1: error: Probe argument 1 must be a string, got a scalar\nProbe(1, 2, [3])\n^\n"},
        {"Probe(\"f\", \"g\", [3])", "-e:1:1: error: Probe argument 2 must be a scalar, got a string\nProbe(\"f\", \"g\", [3])\n^\n"},
        {"Probe(\"f\", 2, 3)", "-e:1:1: error: Probe argument 3 must be a matrix, got a scalar\nProbe(\"f\", 2, 3)\n^\n"},
        {"Probe(\"f\", 2)", "-e:1:1: error: Probe takes 3 arguments (fn,s,A), got 2\nProbe(\"f\", 2)\n^\n"},
        {"Probe(\"f\\n\\x\", 2, [3])", "-e:1:11: error: unknown escape '\\x' in string\nProbe(\"f\\n\\x\", 2, [3])\n          ^\n"},
        {"Idle()", "-e:1:1: error: Idle takes 1 argument (s), got 0\nIdle()\n^\n"},
        {"Empty(1)", "-e:1:1: error: Empty takes 0 arguments (), got 1\nEmpty(1)\n^\n"},
        {"Eleven(1)", "-e:1:1: error: Eleven has an unusable registration\nEleven(1)\n^\n"},
        {"Odd(1)", "-e:1:1: error: Odd has an unusable registration\nOdd(1)\n^\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), 2) << c.text;
        EXPECT_EQ(err, c.err) << c.text;
    }
    // Checked once after the loop, as seen adds up over all the runs.
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(RegisteredCall, ANulInAFileNameIsRefused)
{
    // A NUL would cut the path the function sees short.
    std::string text = "Probe(\"a";
    // Appended separately, because a string built from a literal would end at the NUL. The message
    // shows that byte as a question mark.
    text += '\0';
    text += "b\", 1, [1])";
    EXPECT_EQ(run(text), 2);
    EXPECT_EQ(err, "-e:1:1: error: Probe argument 1: a file name cannot hold a NUL byte\n"
                   "Probe(\"a?b\", 1, [1])\n^\n");
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(RegisteredCall, ErrorCodesShowTheirRegisteredMessage)
{
    struct Case {
        const char* text;
        const char* err;
    };
    // Code 14 has a registered text and 15 has none, so 15 is shown as a number. The largest code
    // must print unsigned, not as -1. In the last case the call starts at column 6, after the five
    // characters of the assignment.
    const Case cases[] = {
        {"Idle(1)", "-e:1:1: Idle: error opening file\nIdle(1)\n^\n"},
        {"Idle(14)", "-e:1:1: Idle: data is not in PCM format\nIdle(14)\n^\n"},
        {"Idle(15)", "-e:1:1: Idle: error code 15\nIdle(15)\n^\n"},
        {"Idle(4294967295)", "-e:1:1: Idle: error code 4294967295\nIdle(4294967295)\n^\n"},
        {"G := Grow(8)", "-e:1:6: Grow: wrong array size\nG := Grow(8)\n     ^\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), 1) << c.text;
        EXPECT_EQ(err, c.err) << c.text;
        EXPECT_EQ(out, "") << c.text;
    }
}

TEST_F(RegisteredCall, AnArrayLeftByAnErrorReturnGoesBackToTheHost)
{
    // Grow(8) allocates before it fails, so the count returns to its earlier value only if that
    // array is freed.
    const int64_t before = standinLiveArrays();
    EXPECT_EQ(run("Grow(8)"), 1);
    EXPECT_EQ(standinLiveArrays(), before);
}

TEST_F(RegisteredCall, ARefusedResultArrayIsTheFunctionsError)
{
    // Grow's argument is a scalar, so the first array allocation is the one for its result. Grow
    // passes the refusal on as its own code, hence status 1.
    standinRefuseArrayAllocationAt(1);
    EXPECT_EQ(run("Grow(0)"), 1);
    EXPECT_EQ(err, "-e:1:1: Grow: insufficient memory\nGrow(0)\n^\n");
}

TEST_F(RegisteredCall, SuccessWithoutAnArrayIsARunnerError)
{
    // Output from before the failing line is kept, and the statement after it does not run. The
    // status is 2 although the function was called, since the runner found the fault.
    EXPECT_EQ(run("1 =\nE := Empty()\n2 ="), 2);
    EXPECT_EQ(out, "1 = 1\n");
    EXPECT_EQ(err, "-e:2:6: error: Empty reported success without a result array\nE := Empty()\n     ^\n");
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(RegisteredCall, TenArgumentsArriveInOrder)
{
    // The sums are 1 + 10 = 11 and 1 + 2 + ... + 10 = 55.
    EXPECT_EQ(run("Ten(1, 0, 0, 0, 0, 0, 0, 0, 0, 1) =\nTen(1, 1, 1, 1, 1, 1, 1, 1, 1, 1) ="), 0);
    EXPECT_EQ(out, "Ten(1, 0, 0, 0, 0, 0, 0, 0, 0, 1) = 11\nTen(1, 1, 1, 1, 1, 1, 1, 1, 1, 1) = 55\n");
}

TEST_F(RegisteredCall, WithoutAnErrorTableTheCodeIsShown)
{
    // Drops the message table that SetUp registered, and the functions with it, so Idle has to be
    // registered again.
    standinReset();
    ASSERT_NE(CreateUserFunction(nullptr, &fakes[1]), 0);
    EXPECT_EQ(run("Idle(2)"), 1);
    EXPECT_EQ(err, "-e:1:1: Idle: error code 2\nIdle(2)\n^\n");
}

TEST_F(RegisteredCall, ResultsThatHoldWhatNoArgumentHeldAreWarnedAbout)
{
    // No note from these functions: the counts alone.
    EXPECT_EQ(run("1 =\nS := Spoil(1)\nrows(S) ="), 0);
    EXPECT_EQ(out, "1 = 1\nrows(S) = 3\n");
    EXPECT_EQ(err, "-e:2:6: warning: Spoil: 1 of 3 values is NaN and 1 infinite\nS := Spoil(1)\n     ^\n");
    // A value that has both a NaN and an infinite part counts once, as NaN: the three values give
    // 1 and 2, not 1 and 3.
    EXPECT_EQ(run("S := Spoil(2)"), 0);
    EXPECT_EQ(err, "-e:1:6: warning: Spoil: 1 of 3 values is NaN and 2 infinite\nS := Spoil(2)\n     ^\n")
        << "a value is NaN when either part is";
    // An argument that was not finite, or a file whose values are unseen.
    EXPECT_EQ(run("S := Spoil(-1/0)\nS := Spoil(0/0)"), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(run("S := Path(\"f\")"), 0);
    EXPECT_EQ(err, "");
}
