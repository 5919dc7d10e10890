#include "filter/designer/design_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace designOption;

namespace {

NumberTextHook numberTextHook = nullptr;

bool startsWithDigit(const char* element) { return element[0] >= '0' && element[0] <= '9'; }

// atoi's reading without its undefined overflow: out-of-range text saturates.
int32_t readInteger(const char* text)
{
    if (numberTextHook != nullptr)
        numberTextHook(text, true);
    const long value = std::strtol(text, nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

bool exactlyOne(int32_t flags, int32_t mask)
{
    const int32_t set = flags & mask;
    return set != 0 && (set & (set - 1)) == 0;
}

// Some listed pole index is not below the order.
bool poleIndexBeyondOrder(uint32_t selection, int32_t order)
{
    if (order <= 0)
        return selection != 0;
    if (order > maxPoleIndex)
        return false;
    return (selection >> order) != 0;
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
    std::fprintf(stream, "  order = 1..%d;  alpha = f(corner)/f(sample)\n\n", maxFilterOrder);
}

int32_t letterOptionBit(char letter)
{
    static const struct {
        char letter;
        int32_t bit;
    } letters[] = {{'a', a}, {'l', l}, {'o', o}, {'p', p}, {'w', w}, {'z', z}, {'Z', Z}};
    for (const auto& option : letters)
        if (option.letter == letter)
            return option.bit;
    return 0;
}

std::optional<int32_t> classifyOption(const char* element)
{
    if (element[0] != '-') {
        showDesignerUsage();
        return std::nullopt;
    }
    const char* name = element + 1;
    static const struct {
        const char* name;
        int32_t bit;
    } named[] = {{"Be", Be}, {"Bu", Bu}, {"Ch", Ch}, {"Re", Re}, {"Lp", Lp},
                 {"Hp", Hp}, {"Bp", Bp}, {"Bs", Bs}, {"Ap", Ap}};
    for (const auto& option : named)
        if (std::strcmp(name, option.name) == 0)
            return option.bit;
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

std::optional<double> numberArgument(const char* element)
{
    if (element == nullptr) {
        showDesignerUsage();
        return std::nullopt;
    }
    if (numberTextHook != nullptr)
        numberTextHook(element, false);
    return std::strtod(element, nullptr);
}

void setNumberTextHook(NumberTextHook hook) { numberTextHook = hook; }

std::optional<int32_t> integerArgument(const char* element)
{
    if (element == nullptr) {
        showDesignerUsage();
        return std::nullopt;
    }
    return readInteger(element);
}

bool parseDesignArguments(const char* const* vector, DesignOptions& options)
{
    options.designFlags = 0;
    options.filterOrder = 0;
    options.poleSelection = 0;
    std::size_t k = vector[0] != nullptr ? 1 : 0;
    while (vector[k] != nullptr) {
        const auto bits = classifyOption(vector[k]);
        if (!bits)
            return false;
        ++k;
        // Arguments are taken in this order whatever the order of the letters.
        if (*bits & Ch) {
            const auto ripple = numberArgument(vector[k]);
            if (!ripple)
                return false;
            options.rippleDb = *ripple;
            ++k;
        }
        if (*bits & a) {
            const auto first = numberArgument(vector[k]);
            if (!first)
                return false;
            options.alpha1 = *first;
            ++k;
            if (vector[k] != nullptr && vector[k][0] != '-') {
                options.alpha2 = *numberArgument(vector[k]);
                ++k;
            } else {
                options.alpha2 = options.alpha1;
            }
        }
        if (*bits & Z) {
            const auto frequency = numberArgument(vector[k]);
            if (!frequency)
                return false;
            options.alphaZ = *frequency;
            ++k;
        }
        if (*bits & o) {
            const auto order = integerArgument(vector[k]);
            if (!order)
                return false;
            options.filterOrder = *order;
            ++k;
        }
        if (*bits & p) {
            for (; vector[k] != nullptr && startsWithDigit(vector[k]); ++k) {
                int32_t index = readInteger(vector[k]);
                if (index < 0 || index > maxPoleIndex)
                    index = maxPoleIndex;
                options.poleSelection |= uint32_t{1} << index;
            }
        }
        if (*bits & Re) {
            const auto q = numberArgument(vector[k]);
            if (!q)
                return false;
            options.resonatorQ = *q;
            ++k;
        }
        options.designFlags |= *bits;
    }
    return true;
}

void reportOptionProblem(DesignOptions& options, const char* format, int32_t first, int32_t second)
{
    std::fputs("vorkel: ", stderr);
    std::fprintf(stderr, format, first, second);
    std::fputs("\n", stderr);
    options.optionsValid = false;
}

bool validateOptions(DesignOptions& options)
{
    options.optionsValid = true;
    const int32_t flags = options.designFlags;
    if (!exactlyOne(flags, Be | Bu | Ch | Re))
        reportOptionProblem(options, "must specify exactly one of -Be, -Bu, -Ch, -Re");
    if (flags & Re) {
        if (!exactlyOne(flags, Bp | Bs | Ap))
            reportOptionProblem(options, "must specify exactly one of -Bp, -Bs, -Ap with -Re");
        if (flags & (Lp | Hp | o | p | w | z))
            reportOptionProblem(options, "can't use -Lp, -Hp, -o, -p, -w, -z with -Re");
    } else {
        if (!exactlyOne(flags, Lp | Hp | Bp | Bs))
            reportOptionProblem(options, "must specify exactly one of -Lp, -Hp, -Bp, -Bs");
        if (flags & Ap)
            reportOptionProblem(options, "-Ap implies -Re");
        if (flags & o) {
            if (options.filterOrder < 1 || options.filterOrder > maxFilterOrder)
                reportOptionProblem(options, "order must be in range 1 .. %d", maxFilterOrder);
            if ((flags & p) && poleIndexBeyondOrder(options.poleSelection, options.filterOrder))
                reportOptionProblem(options, "order=%d, so args to -p must be in range 0 .. %d",
                                    options.filterOrder,
                                    static_cast<int32_t>(static_cast<uint32_t>(options.filterOrder) - 1u));
        } else {
            reportOptionProblem(options, "must specify -o");
        }
    }
    if (!(flags & a))
        reportOptionProblem(options, "must specify -a");
    return options.optionsValid;
}

void applyOptionDefaults(DesignOptions& options)
{
    if (!(options.designFlags & p))
        options.poleSelection = ~uint32_t{0};
    if (!(options.designFlags & (Bp | Bs)))
        options.alpha2 = options.alpha1;
}
