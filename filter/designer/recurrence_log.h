// The designed recurrence as text: the gain line and one line per term.
#pragma once

#include <cstdio>

#include "filter/designer/coefficients.h"

// Writes the gain and the recurrence of result to an open text stream.
void writeRecurrence(const DesignResult& result, std::FILE* file);
