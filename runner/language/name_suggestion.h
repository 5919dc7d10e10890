// The known name nearest to a misspelt one, for "did you mean ...?".
#pragma once

#include <span>
#include <string>
#include <string_view>

// The first of candidates nearest to name: equal but for case, or within
// one edit (a letter added, dropped, changed, or two swapped) for names of
// three to five letters and two edits for longer ones. Empty when none is
// that near.
std::string nearestName(std::string_view name, std::span<const std::string_view> candidates);
