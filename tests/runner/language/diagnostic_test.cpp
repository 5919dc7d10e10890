// Located messages: the line echoed whole when short, else the stretch
// around the caret with "..." where it was cut, the caret under the byte
// it names; names and messages inside bounded.
#include "runner/language/diagnostic.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_program.h"

TEST(LocatedMessage, EchoesTheStretchOfALongLineAroundTheCaret)
{
    constexpr std::size_t w = echoedLineWidth;
    std::string line;
    while (line.size() < 3 * w)
        line += "0123456789";
    const struct {
        const char* name;
        std::string line;
        std::size_t offset;
        std::string echo; // the two lines after the first
    } cases[] = {
        {"ShortLineWhole", "x := (1", 7, "x := (1\n       ^\n"},
        {"WidestLineWhole", line.substr(0, w), w - 1,
         line.substr(0, w) + "\n" + std::string(w - 1, ' ') + "^\n"},
        {"CaretNearTheStart", line, 3, line.substr(0, w) + "...\n   ^\n"},
        {"CaretInTheMiddle", line, w,
         "..." + line.substr(w / 2, w) + "...\n" + std::string(3 + w / 2, ' ') + "^\n"},
        {"CaretAtTheEnd", line, 3 * w, "..." + line.substr(2 * w) + "\n" + std::string(3 + w, ' ') + "^\n"},
        // A character of two bytes is kept whole at either cut.
        {"CutsBeforeACharacter", line.substr(0, w - 1) + "\xc3\xa9" + line.substr(0, 50), 10,
         line.substr(0, w - 1) + "...\n" + std::string(10, ' ') + "^\n"},
        {"CutsAfterACharacter", line.substr(0, 60) + "\xc3\xa9" + line.substr(0, w + 100), 61 + w / 2,
         "..." + line.substr(0, w - 1) + "...\n" + std::string(3 + w / 2 - 1, ' ') + "^\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locatedMessage("s", 2, c.line, c.offset, "m"),
                  "s:2:" + std::to_string(c.offset + 1) + ": m\n" + c.echo)
            << c.name;
}

TEST(LocatedMessage, NamesAndMessagesAreBounded)
{
    EXPECT_EQ(abbreviated("Window"), "Window");
    EXPECT_EQ(abbreviated(std::string(64, 'a')), std::string(64, 'a'));
    EXPECT_EQ(abbreviated(std::string(65, 'a')), std::string(64, 'a') + "...");
    EXPECT_EQ(abbreviated("ab\xc3\xa9", 3), "ab...");
    const std::string message = locatedMessage("s", 1, "x", 0, std::string(5000, 'm'));
    EXPECT_EQ(message, "s:1:1: " + std::string(longestMessage, 'm') + "...\nx\n^\n");
}

// A line of 16 MiB of NUL bytes, and a long name, through the program:
// a message of a few lines each.
TEST(LocatedMessage, HugeLinesGiveShortMessages)
{
    const ProgramOutput nuls = runSigplugWithInput({}, std::string(16 << 20, '\0') + "\n");
    EXPECT_EQ(nuls.err,
              "<stdin>:1:1: error: unexpected byte 0x00\n" + std::string(echoedLineWidth, '?') + "...\n^\n");
    EXPECT_EQ(nuls.exitCode, 2);

    const std::string name(20000, 'n'); // within a Windows command line
    const ProgramOutput longName = runSigplug({"-e", "x := 1 + " + name});
    EXPECT_EQ(longName.err, "-e:1:10: error: unknown name " + std::string(64, 'n') + "...\nx := 1 + " +
                                std::string(echoedLineWidth - 9, 'n') + "...\n         ^\n");
    EXPECT_EQ(longName.exitCode, 2);
}
