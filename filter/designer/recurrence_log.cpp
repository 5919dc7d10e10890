/*
 * Prints the gain, then the difference equation one term per line: input terms first, feedback
 * terms after, each group from its oldest sample to its newest, as the coefficient arrays are
 * stored. The terms are printed without dividing by the gain.
 */
#include "filter/designer/recurrence_log.h"

#include <cmath>

#include "host/printed_number.h"

void writeRecurrence(const DesignResult& result, std::FILE* file)
{
    printNumber(file, "Gain  = %.10e\n", result.gain);
    std::fputs("Recurrence relation:\n", file);
    std::fputs("y[n] = ", file);
    for (int32_t i = 0; i < result.xCount; ++i) {
        if (i > 0)
            std::fputs("     + ", file);
        std::fputs("(", file);
        // Near-integral coefficients print compactly.
        const double c = result.xCoefficients[i];
        const double fraction = std::fmod(std::fabs(c), 1.0);
        // The remainder is near 0 just above an integer but near 1 just below it, so both ends are
        // tested: -1.99999999999 leaves 0.99999999999 and prints as -2.
        if (fraction < 1e-10 || fraction > 0.9999999999)
            printNumber(file, "%3g", c);
        else
            printNumber(file, "%14.10f", c);
        std::fprintf(file, " * x[n-%2d])\n", result.xCount - 1 - i);
    }
    std::fputs("\n", file);
    for (int32_t i = 0; i < result.yCount; ++i) {
        std::fputs("     + (", file);
        printNumber(file, "%14.10f", result.yCoefficients[i]);
        std::fprintf(file, " * y[n-%2d])\n", result.yCount - i);
    }
    std::fputs("\n", file);
}
