/*
 * Finds the candidate that takes the fewest case-blind edits to reach from a given name.
 * nearestName derives a limit from the name's length, skips candidates whose length already rules
 * them out, and measures the others with editDistance, which fills a table of distances between
 * prefixes.
 */
#include "runner/language/name_suggestion.h"

#include <algorithm>
#include <vector>

namespace {

// Longer names are not compared: the table below grows with both lengths.
constexpr std::size_t longestCompared = 64;

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Edits between the case-folded names, adjacent swaps counting one.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * width);
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i * width] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = folded(a[i - 1]) == folded(b[j - 1]);
            std::size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                         d[(i - 1) * width + j - 1] + (same ? 0 : 1)});
            // A swap of neighbours steps back two in both names: "pirnt" against "print" costs 1
            // here, where two replacements would cost 2.
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) &&
                folded(a[i - 2]) == folded(b[j - 1]))
                best = std::min(best, d[(i - 2) * width + j - 2] + 1);
            d[i * width + j] = best;
        }
    return d.back();
}

} // namespace

std::string nearestName(std::string_view name, std::span<const std::string_view> candidates)
{
    if (name.size() > longestCompared)
        return {};
    const std::size_t allowed = name.size() < 3 ? 0 : name.size() <= 5 ? 1 : 2;
    std::string_view best;
    // One more than allowed, so that the strict test below admits a distance equal to allowed and,
    // later, keeps the first of equals.
    std::size_t bestDistance = allowed + 1;
    for (std::string_view candidate : candidates) {
        if (candidate == name || candidate.size() > longestCompared)
            continue;
        const std::size_t gap =
            candidate.size() > name.size() ? candidate.size() - name.size() : name.size() - candidate.size();
        // Each edit changes the length by at most one, so the distance is never below the gap.
        if (gap >= bestDistance)
            continue;
        const std::size_t distance = editDistance(name, candidate);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return std::string(best);
}
