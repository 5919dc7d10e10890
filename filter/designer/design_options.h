// The designer's command-line grammar: the option state an argument vector
// fills, the checks on it with their messages, and the defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

// Bits of DesignOptions::designFlags, one for each option element.
enum DesignFlag : int32_t {
    BesselFlag = 0x0001,      // -Be: Bessel prototype
    ButterworthFlag = 0x0002, // -Bu: Butterworth prototype
    ChebyshevFlag = 0x0004,   // -Ch <ripple>: Chebyshev prototype
    ResonatorFlag = 0x0008,   // -Re <Q>: 2-pole resonator
    LowPassFlag = 0x0010,     // -Lp
    HighPassFlag = 0x0020,    // -Hp
    BandPassFlag = 0x0040,    // -Bp
    BandStopFlag = 0x0080,    // -Bs
    AllPassFlag = 0x0100,     // -Ap: resonator only
    CornersFlag = 0x0200,     // letter a <alpha1> [<alpha2>]: corner frequencies
    ListFlag = 0x0400,        // letter l: accepted, changes nothing
    OrderFlag = 0x0800,       // letter o <order>
    PoleListFlag = 0x1000,    // letter p <n1> <n2> ...: keep only the listed prototype poles
    NoPrewarpFlag = 0x2000,   // letter w: no pre-warping
    MatchedZFlag = 0x4000,    // letter z: matched z-transform
    ExtraZeroFlag = 0x8000,   // letter Z <alphaZ>: additional z-plane zero pair
};

inline constexpr int32_t maxFilterOrder = 10;
inline constexpr int32_t maxPoleIndex = 31;

struct DesignOptions {
    int32_t designFlags;    // DesignFlag bits given; cleared by every parse
    int32_t filterOrder;    // -o; cleared by every parse
    uint32_t poleSelection; // bit k keeps the k-th left-half-plane candidate; cleared by every parse
    double rippleDb;        // -Ch: pass-band ripple in dB, negative
    double alpha1;          // -a: first or only corner, a fraction of the sample rate
    double alpha2;          // -a: second corner, same unit
    double alphaZ;          // -Z: frequency of the extra zero pair, same unit
    double resonatorQ;      // -Re
    bool optionsValid;      // cleared by every option message
};

// Called with every element the parse reads as a number (integer false)
// or as an integer, so that a program can point out text that holds none.
using NumberTextHook = void (*)(const char* element, bool integer);
// Called after the usage text with the element it was shown for: one that
// is not an option, an option with a letter that is none, or an option
// whose argument the vector lacks.
enum class UsageCause { NotAnOption, UnknownOption, MissingArgument };
using UsageHook = void (*)(const char* element, UsageCause cause);

// What the caller of one run asks to hear of it; the plug-in asks nothing.
struct DesignerHooks {
    NumberTextHook numberText = nullptr;
    UsageHook usage = nullptr;
};

// Fills options from a null-terminated vector whose element 0 (when not
// null) is the program name. Writes the usage text and fails on an element
// without a leading "-", an unknown letter or a missing argument.
bool parseDesignArguments(const char* const* vector, DesignOptions& options, const DesignerHooks& hooks = {});

// The bits an element sets; empty (after the usage text) when it is not an
// option.
std::optional<int32_t> classifyOption(const char* element);
// The bit of one option letter, 0 for any other character.
int32_t letterOptionBit(char letter);
// Read as atof and atoi read (the integer saturating to 32 bits); empty,
// after the usage text, for a missing element.
std::optional<double> numberArgument(const char* element, const DesignerHooks& hooks = {});
std::optional<int32_t> integerArgument(const char* element, const DesignerHooks& hooks = {});

// Runs every check in order, one "vorkel: " line each on the standard error
// stream; fails when any check did.
bool validateOptions(DesignOptions& options);
void reportOptionProblem(DesignOptions& options, const char* format, int32_t first = 0, int32_t second = 0);

void applyOptionDefaults(DesignOptions& options);

// Writes the usage text to the standard error stream, or to stream.
void showDesignerUsage(std::FILE* stream = stderr);
