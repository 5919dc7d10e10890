/*
 * Turns a null-terminated argument vector into a DesignOptions and checks that the options fit
 * together. One table, optionRules, drives both the recognition of options and the reading of
 * their arguments. parseDesignArguments classifies each element, then lets takeArgument consume
 * what follows it. validateOptions judges the combination afterwards, and applyOptionDefaults
 * fills in what the flags leave open, so the three run in that order.
 */
#include "filter/designer/design_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

void reportUsageCause(const DesignerHooks& hooks, const char* element, UsageCause cause)
{
    if (hooks.usage != nullptr)
        hooks.usage(element, cause);
}

bool startsWithDigit(const char* element) { return element[0] >= '0' && element[0] <= '9'; }

// atoi's reading without its undefined overflow: out-of-range text saturates.
int32_t readInteger(const char* text, const DesignerHooks& hooks)
{
    // The hook sees the text before conversion; true marks an integer, while numberArgument passes
    // false.
    if (hooks.numberText != nullptr)
        hooks.numberText(text, true);
    // Text with no leading number reads as 0 and trailing characters are ignored, so "12abc" gives
    // 12. strtol saturates at the range of long; the tests below matter where long is wider than
    // 32 bits.
    const long value = std::strtol(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// set & (set - 1) clears the lowest set bit, so it is 0 only when at most one was set: 0100 gives
// 0, while 0110 leaves 0100.
bool exactlyOne(int32_t flags, int32_t mask)
{
    const int32_t set = flags & mask;
    return set != 0 && (set & (set - 1)) == 0;
}

// Some listed pole index is not below the order.
bool poleIndexBeyondOrder(uint32_t selection, int32_t order)
{
    // No index is below an order of 0 or less, so any listed pole is out of range. validateOptions
    // can ask this even after it has rejected the order.
    if (order <= 0)
        return selection != 0;
    // takeArgument stores no index above maxPoleIndex, so each one is below such an order.
    // Returning here also keeps large orders out of the shift.
    if (order > maxPoleIndex)
        return false;
    // Order 4 shifts out bits 0 to 3; a listed index 4 leaves 1.
    return (selection >> order) != 0;
}

// What an option takes from the elements after it, and where it goes.
enum class ArgumentKind {
    None,
    Number,   // one number
    Corners,  // one number, and a second unless the next element begins with "-"
    Integer,  // one integer
    PoleList, // every following element that begins with a digit, as a pole index
};

// Member pointers let the constant table name fields of a DesignOptions that is supplied only at
// parse time. The helpers below fill this struct by position, so reordering its members means
// changing them too.
struct ArgumentTarget {
    ArgumentKind kind = ArgumentKind::None;
    double DesignOptions::*number = nullptr;   // Number; the first of Corners
    double DesignOptions::*second = nullptr;   // the second of Corners, else the first again
    int32_t DesignOptions::*integer = nullptr; // Integer
    uint32_t DesignOptions::*poles = nullptr;  // PoleList: bit n for index n
};

constexpr ArgumentTarget noArgument{};
constexpr ArgumentTarget number(double DesignOptions::*target) { return {ArgumentKind::Number, target}; }
constexpr ArgumentTarget corners(double DesignOptions::*first, double DesignOptions::*second)
{
    return {ArgumentKind::Corners, first, second};
}
constexpr ArgumentTarget integer(int32_t DesignOptions::*target)
{
    return {ArgumentKind::Integer, nullptr, nullptr, target};
}
constexpr ArgumentTarget poleList(uint32_t DesignOptions::*target)
{
    return {ArgumentKind::PoleList, nullptr, nullptr, nullptr, target};
}

// flag is what classifyOption returns and what ends up in designFlags; argument says which
// elements to consume after the option.
struct OptionRule {
    const char* text; // after the "-": a name, or one letter that combines with others
    int32_t flag;
    ArgumentTarget argument;
};

// Every option. An element's arguments are taken in the order of this
// table, whatever the order of the letters in it: -ao reads the corner
// frequencies before the order.
constexpr OptionRule optionRules[] = {
    {"Be", BesselFlag, noArgument},
    {"Bu", ButterworthFlag, noArgument},
    {"Ch", ChebyshevFlag, number(&DesignOptions::rippleDb)},
    {"Lp", LowPassFlag, noArgument},
    {"Hp", HighPassFlag, noArgument},
    {"Bp", BandPassFlag, noArgument},
    {"Bs", BandStopFlag, noArgument},
    {"Ap", AllPassFlag, noArgument},
    {"a", CornersFlag, corners(&DesignOptions::alpha1, &DesignOptions::alpha2)},
    {"l", ListFlag, noArgument},
    {"w", NoPrewarpFlag, noArgument},
    {"z", MatchedZFlag, noArgument},
    {"Z", ExtraZeroFlag, number(&DesignOptions::alphaZ)},
    {"o", OrderFlag, integer(&DesignOptions::filterOrder)},
    {"p", PoleListFlag, poleList(&DesignOptions::poleSelection)},
    {"Re", ResonatorFlag, number(&DesignOptions::resonatorQ)},
};

// A one-character text has its terminator at index 1. The test needs a text of at least one
// character.
bool isLetter(const OptionRule& option) { return option.text[1] == '\0'; }

// Stores an argument read from element k and steps past it; false when it
// was missing.
template <class T>
bool store(const std::optional<T>& value, T DesignOptions::*target, std::size_t& k, DesignOptions& options)
{
    // A missing value leaves both the target and k unchanged.
    if (!value)
        return false;
    options.*target = *value;
    ++k;
    return true;
}

// Takes one option's arguments from element k on, advancing k past them;
// false, after the usage text, when a required one is missing.
bool takeArgument(const ArgumentTarget& target, const char* const* vector, std::size_t& k,
                  DesignOptions& options, const DesignerHooks& hooks)
{
    switch (target.kind) {
    case ArgumentKind::None:
        return true;
    case ArgumentKind::Number:
        return store(numberArgument(vector[k], hooks), target.number, k, options);
    case ArgumentKind::Corners:
        // "-a 0.1 0.2" sets both corners. In "-a 0.1 -Lp" the next element starts with "-", so
        // alpha2 becomes 0.1 too and k stays at "-Lp" for the parser.
        if (!store(numberArgument(vector[k], hooks), target.number, k, options))
            return false;
        if (vector[k] != nullptr && vector[k][0] != '-')
            return store(numberArgument(vector[k], hooks), target.second, k, options);
        options.*target.second = options.*target.number;
        return true;
    case ArgumentKind::Integer:
        return store(integerArgument(vector[k], hooks), target.integer, k, options);
    case ArgumentKind::PoleList:
        // The list ends at the first element that does not begin with a digit, or at the end of
        // the vector. An empty list is accepted.
        for (; vector[k] != nullptr && startsWithDigit(vector[k]); ++k) {
            int32_t index = readInteger(vector[k], hooks);
            // The clamp bounds the shift below. An index that is too large becomes maxPoleIndex,
            // which validateOptions then rejects for any order not above maxPoleIndex.
            if (index < 0 || index > maxPoleIndex)
                index = maxPoleIndex;
            // Bits accumulate, so duplicates are harmless and a second -p adds to the first: 0 and
            // 2 give binary 101.
            options.*target.poles |= uint32_t{1} << index;
        }
        return true;
    }
    return true;
}

} // namespace

void showDesignerUsage(std::FILE* stream)
{
    std::fprintf(stream, "Vorkel V.%s\n", "4.1");
    std::fputs("Usage: vorkel [-Be | -Bu | -Ch <r>] [-Lp | -Hp | -Bp | -Bs] [-p <n1> <n2> ...] [-{lwz}] "
               "[-Z <alphaz>] -o <order> -a <alpha1> [ <alpha2> ]\n",
               stream);
    std::fputs("       vorkel -Re <q> [-Bp | -Bs | -Ap] [-l] -a <alpha>\n\n", stream);
    std::fputs("  -Be, Bu             = Bessel, Butterworth\n", stream);
    std::fputs("  -Ch <r>             = Chebyshev (r = dB ripple)\n", stream);
    std::fputs("  -Re <q>             = 2-pole resonator (q = Q-factor)\n", stream);
    std::fputs("  -Lp, Hp, Bp, Bs, Ap = lowpass, highpass, bandpass, bandstop, allpass\n", stream);
    std::fputs("  -p                  = use listed poles only (ni = 0 .. order-1)\n", stream);
    std::fputs("  -l                  = just list <order> parameters\n", stream);
    std::fputs("  -w                  = don't pre-warp frequencies\n", stream);
    std::fputs("  -z                  = use matched z-transform\n", stream);
    std::fputs("  -Z                  = additional z-plane zero\n", stream);
    // The limit printed is the constant that validateOptions tests against.
    std::fprintf(stream, "  order = 1..%d;  alpha = f(corner)/f(sample)\n\n", maxFilterOrder);
}

// Only one-letter rules are considered, and 0 means that no rule has this letter.
int32_t letterOptionBit(char letter)
{
    for (const OptionRule& option : optionRules)
        if (isLetter(option) && option.text[0] == letter)
            return option.flag;
    return 0;
}

// Tries the whole name first, then reads the element as a run of letters: "-Bp" matches a name,
// while "-lw" gives ListFlag | NoPrewarpFlag. Names do not combine, so "-LpBu" fails at "L".
// Failure prints the usage text and returns nullopt, which differs from a result of 0 bits.
std::optional<int32_t> classifyOption(const char* element)
{
    if (element[0] != '-') {
        showDesignerUsage();
        return std::nullopt;
    }
    const char* name = element + 1;
    for (const OptionRule& option : optionRules)
        if (!isLetter(option) && std::strcmp(name, option.text) == 0)
            return option.flag;
    int32_t bits = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        const int32_t bit = letterOptionBit(*c);
        if (bit == 0) {
            showDesignerUsage();
            return std::nullopt;
        }
        bits |= bit;
    }
    return bits;
}

std::optional<double> numberArgument(const char* element, const DesignerHooks& hooks)
{
    // Null is the end of the vector, so the option was the last element and its argument is
    // missing.
    if (element == nullptr) {
        showDesignerUsage();
        return std::nullopt;
    }
    if (hooks.numberText != nullptr)
        hooks.numberText(element, false);
    // Text that does not start with a number reads as 0; only an absent element counts as missing.
    return std::strtod(element, nullptr);
}

std::optional<int32_t> integerArgument(const char* element, const DesignerHooks& hooks)
{
    if (element == nullptr) {
        showDesignerUsage();
        return std::nullopt;
    }
    return readInteger(element, hooks);
}

bool parseDesignArguments(const char* const* vector, DesignOptions& options, const DesignerHooks& hooks)
{
    // Flags and pole bits are built up with |=, so they must start from zero. The corner, ripple,
    // Q and extra-zero values are not reset and keep what the record held until an option stores a
    // new one.
    options.designFlags = 0;
    options.filterOrder = 0;
    options.poleSelection = 0;
    // Element 0 is skipped unread. An empty vector must stay at its terminator, as stepping over
    // it would read past the end.
    std::size_t k = vector[0] != nullptr ? 1 : 0;
    while (vector[k] != nullptr) {
        const char* element = vector[k];
        const auto bits = classifyOption(element);
        if (!bits) {
            reportUsageCause(hooks, element,
                             element[0] == '-' ? UsageCause::UnknownOption : UsageCause::NotAnOption);
            return false;
        }
        // Steps past the option first, so that takeArgument starts at its first argument.
        ++k;
        // Arguments follow table order, and -a takes a second number if it can. "-ao 0.1 0.2 4"
        // gives corners 0.1 and 0.2 and order 4, but in "-ao 0.1 4" the 4 becomes alpha2 and the
        // order is missing.
        for (const OptionRule& option : optionRules)
            if ((*bits & option.flag) != 0 && !takeArgument(option.argument, vector, k, options, hooks)) {
                reportUsageCause(hooks, element, UsageCause::MissingArgument);
                return false;
            }
        options.designFlags |= *bits;
    }
    return true;
}

// Prints one problem and marks the options invalid without stopping, so a single run can report
// several. format may use up to two %d; printf ignores arguments that the format does not use.
void reportOptionProblem(DesignOptions& options, const char* format, int32_t first, int32_t second)
{
    std::fputs("vorkel: ", stderr);
    std::fprintf(stderr, format, first, second);
    std::fputs("\n", stderr);
    options.optionsValid = false;
}

// Checks the flags against each other, with different rules for resonators and for filters built
// from a prototype. Of the values themselves, only the order and the pole indices are checked
// here.
bool validateOptions(DesignOptions& options)
{
    options.optionsValid = true;
    const int32_t flags = options.designFlags;
    if (!exactlyOne(flags, BesselFlag | ButterworthFlag | ChebyshevFlag | ResonatorFlag))
        reportOptionProblem(options, "must specify exactly one of -Be, -Bu, -Ch, -Re");
    // A resonator has its own set of shapes and takes no order, pole list, pre-warp or matched-z
    // option.
    if (flags & ResonatorFlag) {
        if (!exactlyOne(flags, BandPassFlag | BandStopFlag | AllPassFlag))
            reportOptionProblem(options, "must specify exactly one of -Bp, -Bs, -Ap with -Re");
        if (flags & (LowPassFlag | HighPassFlag | OrderFlag | PoleListFlag | NoPrewarpFlag | MatchedZFlag))
            reportOptionProblem(options, "can't use -Lp, -Hp, -o, -p, -w, -z with -Re");
    } else {
        if (!exactlyOne(flags, LowPassFlag | HighPassFlag | BandPassFlag | BandStopFlag))
            reportOptionProblem(options, "must specify exactly one of -Lp, -Hp, -Bp, -Bs");
        if (flags & AllPassFlag)
            reportOptionProblem(options, "-Ap implies -Re");
        if (flags & OrderFlag) {
            if (options.filterOrder < 1 || options.filterOrder > maxFilterOrder)
                reportOptionProblem(options, "order must be in range 1 .. %d", maxFilterOrder);
            // Runs even when the order was just rejected. The unsigned subtraction in the message
            // avoids signed overflow for the lowest int32_t, which readInteger can return for
            // saturated text.
            if ((flags & PoleListFlag) && poleIndexBeyondOrder(options.poleSelection, options.filterOrder))
                reportOptionProblem(options, "order=%d, so args to -p must be in range 0 .. %d",
                                    options.filterOrder,
                                    static_cast<int32_t>(static_cast<uint32_t>(options.filterOrder) - 1u));
        } else {
            reportOptionProblem(options, "must specify -o");
        }
    }
    if (!(flags & CornersFlag))
        reportOptionProblem(options, "must specify -a");
    return options.optionsValid;
}

void applyOptionDefaults(DesignOptions& options)
{
    // All ones selects every pole index, as if each had been listed.
    if (!(options.designFlags & PoleListFlag))
        options.poleSelection = ~uint32_t{0};
    // Shapes with a single corner ignore a second one even if it was given. With both at 0.1, the
    // centre angle in computeCoefficients is 0.2 pi, which is the corner itself.
    if (!(options.designFlags & (BandPassFlag | BandStopFlag)))
        options.alpha2 = options.alpha1;
}
