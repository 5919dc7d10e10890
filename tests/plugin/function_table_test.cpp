/*
 * Compares the table of functions and the error messages with what users are meant to see.
 * expectedRows() gathers the rows from the catalogues named in SIGPLUG_CATALOGUES and puts them in
 * order of position, and the row test then walks both lists side by side. The other tests need no
 * catalogue: they check the table's own consistency and the message texts.
 */
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/error_code.h"
#include "plugin/function_table.h"
#include "tests/support/json_value.h"

namespace {

struct ExpectedRow {
    std::string name;
    std::string parameters;
    int32_t resultKind;
    std::vector<int32_t> argKinds;
    std::string description;
};

ValueKind kindNamed(const std::string& name)
{
    if (name == "Scalar")
        return Scalar;
    if (name == "Array")
        return Array;
    if (name == "FileName")
        return FileName;
    // An unknown kind fails the test but reading goes on, so one run reports every bad name.
    ADD_FAILURE() << "no kind " << name;
    return Scalar;
}

// The registered interface as users see it, in registration order: the
// catalogue.json beside each module's code, read here on its own.
std::vector<ExpectedRow> expectedRows()
{
    // Keyed by position, so neither the order of the files nor that of the entries within them
    // matters.
    std::map<int, ExpectedRow> rows;
    const std::string files = SIGPLUG_CATALOGUES;
    // Splits at commas: "a.json,b.json" gives 0 to 6, then 7 to 13, and from = 14 ends the loop.
    // The last name has no comma, so the size stands in for npos.
    for (std::size_t from = 0, end; from < files.size(); from = end + 1) {
        end = std::min(files.find(',', from), files.size());
        const std::string file = std::string(SIGPLUG_SOURCE_DIR) + "/" + files.substr(from, end - from);
        const JsonValue catalogue = readJsonFile(file);
        for (const JsonValue& f : catalogue["functions"].array()) {
            ExpectedRow row{f["name"].string(), f["parameters"].string(), kindNamed(f["result"].string()), {},
                            ""};
            for (const JsonValue& kind : f["arguments"].array())
                row.argKinds.push_back(kindNamed(kind.string()));
            // Help is one string or a list of pieces joined with nothing between them, so the
            // spaces must be in the pieces.
            if (f["help"].kind() == JsonValue::Kind::String)
                row.description = f["help"].string();
            else
                for (const JsonValue& piece : f["help"].array())
                    row.description += piece.string();
            const int position = static_cast<int>(f["position"].number());
            // emplace keeps the first row at a position, so a second one there is reported and
            // dropped.
            EXPECT_TRUE(rows.emplace(position, row).second) << file << ": " << row.name << " at " << position;
        }
    }
    std::vector<ExpectedRow> ordered;
    for (auto& [position, row] : rows) {
        // Positions run from 1 without gaps: for 1, 2, 4 the third row is expected at 3 and fails.
        EXPECT_EQ(position, static_cast<int>(ordered.size()) + 1) << "no function at " << ordered.size() + 1;
        ordered.push_back(std::move(row));
    }
    return ordered;
}

} // namespace

TEST(Registry, RowsMatchTheRegisteredInterfaceByteForByte)
{
    const auto table = functionTable();
    // The :: is needed, because the variable hides the function of the same name within its own
    // initialiser.
    const std::vector<ExpectedRow> expectedRows = ::expectedRows();
    ASSERT_EQ(table.size(), expectedRows.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        const FunctionInfo& row = table[k];
        const ExpectedRow& expected = expectedRows[k];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(row.name, expected.name);
        EXPECT_EQ(row.parameters, expected.parameters);
        EXPECT_EQ(row.description, expected.description);
        EXPECT_EQ(row.resultKind, expected.resultKind);
        // Fatal, because the loop below indexes expected.argKinds up to argCount.
        ASSERT_EQ(row.argCount, static_cast<int32_t>(expected.argKinds.size()));
        for (int32_t a = 0; a < MaxUserFunctionArguments; ++a)
            EXPECT_EQ(row.argKinds[a], a < row.argCount ? expected.argKinds[a] : 0) << "slot " << a;
        EXPECT_NE(row.entry, nullptr);
    }
}

TEST(Registry, NamesAreUniqueAndKindsAreTheThreeRecords)
{
    std::set<std::string> names;
    for (const FunctionInfo& row : functionTable()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_TRUE(row.resultKind == Scalar || row.resultKind == Array) << row.name;
        for (int32_t a = 0; a < row.argCount; ++a)
            EXPECT_TRUE(row.argKinds[a] == Scalar || row.argKinds[a] == Array || row.argKinds[a] == FileName)
                << row.name;
    }
}

TEST(Registry, ErrorMessagesInCodeOrder)
{
    // Codes start at 1, so the message of code c is at index c - 1. A new message needs its text
    // here and both counts of 14 raised.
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
    ASSERT_EQ(errorMessageCount, 14);
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(errorMessages[k], expected[k]) << "code " << k + 1;
    EXPECT_STREQ(errorMessages[NotPcmData - 1], "data is not in PCM format");
    EXPECT_STREQ(errorMessages[NoSuchWindow - 1], "no such window");
}
