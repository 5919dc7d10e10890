// The designer's command-line grammar: the option state an argument vector
// fills, the checks on it with their messages, and the defaults.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

// Bits of DesignOptions::designFlags, named after the option text that sets
// each one.
namespace designOption {
inline constexpr int32_t Be = 0x0001; // Bessel prototype
inline constexpr int32_t Bu = 0x0002; // Butterworth prototype
inline constexpr int32_t Ch = 0x0004; // Chebyshev prototype, takes the ripple
inline constexpr int32_t Re = 0x0008; // 2-pole resonator, takes Q
inline constexpr int32_t Lp = 0x0010;
inline constexpr int32_t Hp = 0x0020;
inline constexpr int32_t Bp = 0x0040;
inline constexpr int32_t Bs = 0x0080;
inline constexpr int32_t Ap = 0x0100; // all-pass, resonator only
inline constexpr int32_t a = 0x0200;  // corner frequencies, one or two numbers
inline constexpr int32_t l = 0x0400;  // accepted, changes nothing
inline constexpr int32_t o = 0x0800;  // order
inline constexpr int32_t p = 0x1000;  // keep only the listed prototype poles
inline constexpr int32_t w = 0x2000;  // no pre-warping
inline constexpr int32_t z = 0x4000;  // matched z-transform
inline constexpr int32_t Z = 0x8000;  // additional z-plane zero pair, takes its frequency
} // namespace designOption

inline constexpr int32_t maxFilterOrder = 10;
inline constexpr int32_t maxPoleIndex = 31;

struct DesignOptions {
    int32_t designFlags;    // designOption bits given; cleared by every parse
    int32_t filterOrder;    // -o; cleared by every parse
    uint32_t poleSelection; // bit k keeps the k-th left-half-plane candidate; cleared by every parse
    double rippleDb;        // -Ch: pass-band ripple in dB, negative
    double alpha1;          // -a: first or only corner, a fraction of the sample rate
    double alpha2;          // -a: second corner, same unit
    double alphaZ;          // -Z: frequency of the extra zero pair, same unit
    double resonatorQ;      // -Re
    bool optionsValid;      // cleared by every option message
};

// Fills options from a null-terminated vector whose element 0 (when not
// null) is the program name. Writes the usage text and fails on an element
// without a leading "-", an unknown letter or a missing argument.
bool parseDesignArguments(const char* const* vector, DesignOptions& options);

// The bits an element sets; empty (after the usage text) when it is not an
// option.
std::optional<int32_t> classifyOption(const char* element);
// The bit of one option letter, 0 for any other character.
int32_t letterOptionBit(char letter);
// Read as atof and atoi read (the integer saturating to 32 bits); empty,
// after the usage text, for a missing element.
std::optional<double> numberArgument(const char* element);
std::optional<int32_t> integerArgument(const char* element);

// Runs every check in order, one "vorkel: " line each on the standard error
// stream; fails when any check did.
bool validateOptions(DesignOptions& options);
void reportOptionProblem(DesignOptions& options, const char* format, int32_t first = 0, int32_t second = 0);

void applyOptionDefaults(DesignOptions& options);

// Writes the usage text to the standard error stream, or to stream.
void showDesignerUsage(std::FILE* stream = stderr);

// Called with every element the parse reads as a number (integer false)
// or as an integer, so that a program can point out text that holds none;
// the library itself sets no hook.
using NumberTextHook = void (*)(const char* element, bool integer);
void setNumberTextHook(NumberTextHook hook);
