/*
 * Checks the text that writeRecurrence prints for hand-made coefficients, character by character,
 * without running a design. The helper fills a result, lets it be written to a temporary file and
 * reads the file back.
 */
#include "filter/designer/recurrence_log.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string written(const std::vector<double>& x, const std::vector<double>& y, double gain)
{
    // Static, so coefficients of earlier calls stay behind the new ones; the two counts keep them
    // out of the output.
    static DesignResult r{};
    r.gain = gain;
    r.xCount = static_cast<int32_t>(x.size());
    r.yCount = static_cast<int32_t>(y.size());
    std::copy(x.begin(), x.end(), r.xCoefficients);
    std::copy(y.begin(), y.end(), r.yCoefficients);
    std::FILE* file = std::tmpfile();
    writeRecurrence(r, file);
    // After writing, the file position equals the length of the text. It must be read before the
    // rewind, which in turn is required between writing and reading.
    std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
    std::fclose(file);
    return text;
}

} // namespace

TEST(RecurrenceLog, NearIntegralInputCoefficientsPrintCompactly)
{
    // Coefficients run from the oldest sample to the newest: with eight of them, index 0 prints as
    // x[n- 7]. 0.99999999995 is 5e-11 away from 1 and prints as 1, while 0.5 gets ten decimals.
    EXPECT_EQ(written({-2, 0.99999999995, 1e-11, 0.5, -0.25, 123.25, 12345, 2.00000000001}, {0.125}, 0.5),
              "Gain  = 5.0000000000e-01\n"
              "Recurrence relation:\n"
              "y[n] = ( -2 * x[n- 7])\n"
              "     + (  1 * x[n- 6])\n"
              "     + (1e-11 * x[n- 5])\n"
              "     + (  0.5000000000 * x[n- 4])\n"
              "     + ( -0.2500000000 * x[n- 3])\n"
              "     + (123.2500000000 * x[n- 2])\n"
              "     + (12345 * x[n- 1])\n"
              "     + (  2 * x[n- 0])\n"
              "\n"
              "     + (  0.1250000000 * y[n- 1])\n"
              "\n");
}

TEST(RecurrenceLog, EmptySidesAndLongDelays)
{
    // Without feedback terms only the blank lines remain.
    EXPECT_EQ(written({1}, {}, 1234567.0),
              "Gain  = 1.2345670000e+06\nRecurrence relation:\ny[n] = (  1 * x[n- 0])\n\n\n");
    // With no input terms the blank line ends the "y[n] = " line.
    EXPECT_EQ(written({}, {-0.5}, 2), "Gain  = 2.0000000000e+00\nRecurrence relation:\ny[n] = \n"
                                      "     + ( -0.5000000000 * y[n- 1])\n\n");
    // Feedback terms print ten decimals even for whole values such as 0. Their delays end at 1,
    // and a two-digit delay fills the padding blank.
    std::vector<double> y(12, 0.0);
    const std::string text = written({1}, y, 1);
    EXPECT_NE(text.find("     + (  0.0000000000 * y[n-12])\n"), std::string::npos);
    EXPECT_NE(text.find("     + (  0.0000000000 * y[n- 1])\n\n"), std::string::npos);
}
