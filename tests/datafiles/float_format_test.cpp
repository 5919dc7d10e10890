/*
 * Runs isSingleFloatFormat over two lists of literal formats, expecting true for the first and
 * false for the second; a failure prints the format.
 */
#include "datafiles/float_format.h"

#include <gtest/gtest.h>

TEST(FloatFormat, AcceptsAtMostOneFloatingConversion)
{
    // Text without a conversion passes: %% is literal, so %%d holds none.
    for (const char* format : {"", "%g", "%g ", "%10.4f", "%-+ #010.3e", "%E", "%G", "%lf", "%.f", "%5.f",
                               "x = %g;", "%%", "100%% %f", "%%%%", "%%d", "%0-8.2lg", "%999999999.999999999e",
                               "%.0000000000005f"})
        EXPECT_TRUE(isSingleFloatFormat(format)) << format;
}

TEST(FloatFormat, RefusesEverythingElse)
{
    // In %g%%%e a second conversion follows the literal %%.
    for (const char* format :
         {"%d", "%i", "%u", "%x", "%c", "%s", "%p", "%n", "%a", "%F", "%f %f", "%g%%%e", "%*f", "%.*f",
          "%Lf", "%llf", "%hf", "%jf", "%zf", "%", "abc%", "%5", "%5.", "%1$f", "%'f", "%-", "%l", "%%%",
          // fields printf cannot count: the call would empty the file and fail
          "%1000000000f", "%.1000000000f", "%99999999999999999999999999g"})
        EXPECT_FALSE(isSingleFloatFormat(format)) << format;
}
