/*
 * Checks a function table of seven rows, the window, the spectral functions and Overlap, against a
 * hand-written copy, and the error texts against their codes. The first test compares row by row
 * and slot by slot, the second looks for duplicate names and unknown kinds without using the copy,
 * and the third reads the messages by code. Adding or moving a function means changing
 * expectedRows at the same place.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/error_code.h"
#include "host/function_table.h"

namespace {

// Holds its texts as std::string, so the comparisons below go by characters and not by pointer.
struct ExpectedRow {
    std::string name;
    std::string parameters;
    int32_t resultKind;
    // Its length is the expected argCount, so no separate count has to be kept in step.
    std::vector<int32_t> argKinds;
    std::string description;
};

// The registered interface as users see it, in registration order.
const std::vector<ExpectedRow> expectedRows = {
    {"Window", "w,n", Array, {Scalar, Scalar},
     "returns a window vector:\r\n   1 = hanning  2 = hamming  3 = triangle \r\n   4 = blackman  5 = blackman "
     "harris  6 = flattop"},
    {"PowerSpectrum", "X,d,n,w", Array, {Array, Scalar, Scalar, Scalar},
     "returns windowed Power Spectrum of X; \r\n"
     "   d is the number of subdivisions of the data; \r\n"
     "   n is the number of points per subdivision;\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming 3 = triangle \r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"PSD", "X,r,d,n,w", Array, {Array, Scalar, Scalar, Scalar, Scalar},
     "returns windowed Power Spectral Density of X; \r\n"
     "   r is the sample rate; \r\n"
     "   d is the number of subdivisions of the data; \r\n"
     "   n is the number of points per subdivision;\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle \r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"Coherence", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed Coherenceence of X and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"TransferFunction", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed transfer function of X (input) and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"CrossSpectrum", "X,Z,d,n,w", Array, {Array, Array, Scalar, Scalar, Scalar},
     "returns windowed cross spectrum of X and Z;\r\n"
     "   d is the number of subdivisions of the data;\r\n"
     "   n is the number of points per subdivision.\r\n"
     "   w:  0 = box  1 = hanning  2 = hamming  3 = triangle\r\n"
     "   4 = blackman  5 = blackman harris  6 = flattop"},
    {"Overlap", "nt,d,n", Scalar, {Scalar, Scalar, Scalar},
     "returns the Overlap where:\r\n"
     "   nt is the total record length,\r\n"
     "   d is the number of divisions, \r\n"
     "   n is the number of points per division"},
};

} // namespace

TEST(Registry, RowsMatchTheRegisteredInterfaceByteForByte)
{
    const auto table = functionTable();
    // Fatal, because the index k below is bounded by table.size() alone and is used for
    // expectedRows too.
    ASSERT_EQ(table.size(), expectedRows.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        const FunctionInfo& row = table[k];
        const ExpectedRow& expected = expectedRows[k];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(row.name, expected.name);
        EXPECT_EQ(row.parameters, expected.parameters);
        EXPECT_EQ(row.description, expected.description);
        EXPECT_EQ(row.resultKind, expected.resultKind);
        // Guards the next loop, where row.argCount decides how far expected.argKinds is read.
        ASSERT_EQ(row.argCount, static_cast<int32_t>(expected.argKinds.size()));
        // Runs over the full slot list and not just the used part. Overlap takes three arguments,
        // so slots 0 to 2 must be Scalar and the slots from 3 on must be 0.
        for (int32_t a = 0; a < MaxUserFunctionArguments; ++a)
            EXPECT_EQ(row.argKinds[a], a < row.argCount ? expected.argKinds[a] : 0) << "slot " << a;
        EXPECT_NE(row.entry, nullptr);
    }
}

// Collects the names in a set while checking the kinds, so one pass over the table is enough and a
// failure prints the name of the row at fault.
TEST(Registry, NamesAreUniqueAndKindsAreTheThreeRecords)
{
    std::set<std::string> names;
    for (const FunctionInfo& row : functionTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        // Narrower than the argument check below: a result may not be a FileName.
        EXPECT_TRUE(row.resultKind == Scalar || row.resultKind == Array) << row.name;
        for (int32_t a = 0; a < row.argCount; ++a)
            EXPECT_TRUE(row.argKinds[a] == Scalar || row.argKinds[a] == Array || row.argKinds[a] == FileName)
                << row.name;
    }
}

// The list is in code order starting at code 1, so the text for a code stands one place before its
// number. The failure message prints k + 1 to show the code and not the index.
TEST(Registry, ErrorMessagesInCodeOrder)
{
    const char* expected[] = {
        "error opening file",
        "insufficient memory",
        "interrupted",
        "error reading from file",
        "no such data type",
        "argument must be real",
        "no such window",
        "wrong array size",
        "corner frequency not between 0.0 and 0.5",
        "filter parameter out of range",
        "number of stages is < 1",
        "D and C must be >1",
        "not a wave file",
        "data is not in PCM format",
    };
    // The error list has fourteen entries although the table here has seven functions; the codes
    // keep their numbers independently of which functions are registered.
    ASSERT_EQ(errorMessageCount, 14);
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(errorMessages[k], expected[k]) << "code " << k + 1;
    // Goes from the named code to the text, which the loop cannot do: renumbering an error
    // constant without moving its message shows up only here.
    EXPECT_STREQ(errorMessages[NotPcmData - 1], "data is not in PCM format");
    EXPECT_STREQ(errorMessages[NoSuchWindow - 1], "no such window");
}
