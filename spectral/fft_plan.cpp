#include "spectral/fft_plan.h"

#include <algorithm>
#include <cmath>

#include "elementary/elementary.h"

bool appendFactor(FftPlan& plan, int32_t factor)
{
    if (plan.factorCount + 1 >= fftFactorCapacity)
        return false;
    plan.factors[++plan.factorCount] = factor;
    return true;
}

namespace {

// Appends the radix as long as it divides the rest; false when the table is
// full. A constant divisor keeps short transforms from paying for divisions.
template <int32_t Radix>
bool divideOut(FftPlan& plan, int32_t& rest)
{
    while (rest > 1 && rest % Radix == 0) {
        if (!appendFactor(plan, Radix))
            return false;
        rest /= Radix;
    }
    return true;
}

// The one place the transform takes cosines and sines: e^(-i 2 pi / count),
// with pi = 4 atan(1) and 2 pi formed as pi + pi.
UnitRoot rootOfUnity(int64_t count)
{
    const double pi = 4.0 * elementary::atan(1.0);
    const double angle = (pi + pi) / static_cast<double>(count);
    return {elementary::cos(angle), -elementary::sin(angle)};
}

// Step and root of every pass. Internal to planFft: i686 mingw GCC 12 at -O2
// dropped planFft's call of this step as an outside function.
void fillRoots(FftPlan& plan)
{
    const int32_t m = plan.factorCount;
    for (int32_t i = 1; i <= m; ++i) {
        const int32_t r = plan.factors[i];
        // A first pass has no twiddles; only the generic butterfly reads a
        // root table, and radix 1 has none.
        const bool generic = r != 2 && r != 3 && r != 4 && r != 5 && r != 8 && r != 10;
        const UnitRoot step = plan.spans[i] > 1 ? rootOfUnity(static_cast<int64_t>(plan.spans[i]) * r) : UnitRoot{};
        const UnitRoot root = generic && r > 1 ? rootOfUnity(r) : UnitRoot{};
        plan.step[i] = step;
        plan.root[i] = root;
    }
}

} // namespace

bool factorizeLength(FftPlan& plan, int32_t n)
{
    plan = FftPlan{};
    if (n < 1)
        return false;
    plan.length = n;
    if (n == 1) {
        appendFactor(plan, 1);
        plan.largestFactor = 1;
        return true;
    }
    int32_t rest = n;
    if (!divideOut<10>(plan, rest) || !divideOut<8>(plan, rest) || !divideOut<5>(plan, rest) ||
        !divideOut<4>(plan, rest) || !divideOut<3>(plan, rest) || !divideOut<2>(plan, rest))
        return false;
    // 8 x 2 becomes 4 x 4: a radix-4 pass in place of a radix-2 one.
    if (plan.factorCount > 0 && plan.factors[plan.factorCount] == 2)
        for (int32_t j = plan.factorCount - 1; j >= 1; --j)
            if (plan.factors[j] == 8) {
                plan.factors[j] = 4;
                plan.factors[plan.factorCount] = 4;
                break;
            }
    if (rest > 1) {
        double root = std::sqrt(static_cast<double>(rest));
        for (int32_t k = 2; k < root + 1.0; ++k)
            while (rest % k == 0) {
                if (!appendFactor(plan, k))
                    return false;
                rest /= k;
                root = std::sqrt(static_cast<double>(rest));
            }
        if (rest > 1 && !appendFactor(plan, rest))
            return false;
    }
    std::reverse(plan.factors + 1, plan.factors + plan.factorCount + 1);
    plan.largestFactor = *std::max_element(plan.factors + 1, plan.factors + plan.factorCount + 1);
    return true;
}

void fillSpans(FftPlan& plan)
{
    const int32_t m = plan.factorCount;
    plan.remaining[0] = plan.length;
    if (m < 1)
        return;
    plan.spans[1] = 1;
    for (int32_t i = 2; i <= m; ++i)
        plan.spans[i] = plan.spans[i - 1] * plan.factors[i - 1];
    // R_i = R_(i-1) / f_i, the same integers built up from R_m = 1 without
    // dividing.
    plan.remaining[m] = 1;
    for (int32_t i = m; i >= 2; --i)
        plan.remaining[i - 1] = plan.remaining[i] * plan.factors[i];
}

bool planFft(FftPlan& plan, int32_t n)
{
    if (!factorizeLength(plan, n))
        return false;
    fillSpans(plan);
    fillRoots(plan);
    return true;
}
