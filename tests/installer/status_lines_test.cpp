/*
 * Checks how status text is made and kept: first the filling of %s places, then the list of lines
 * that both plain appends and numbered messages feed. The numbered messages are read back through
 * StatusLines, so lookup, filling, cutting and storing are tested as one path.
 */
#include "installer_fixture.h"
#include "texts.h"

using namespace installer_test;

namespace {

// Places and arguments pair up from left to right. A place with no argument left becomes empty
// text, like the third one of "%s%s%s" with two arguments.
TEST(FillMessage, FillsEachPercentSInTurnAndNothingElse) {
    PCSZ two[] = {"ORVMON.EXE", "C:\\ORVMON\\ORVMON.EXE"};
    struct Case {
        const char* format;
        size_t args;
        std::string text;
    } cases[] = {
        {"Copying %s to %s", 2, "Copying ORVMON.EXE to C:\\ORVMON\\ORVMON.EXE"},
        {"Source: %s", 1, "Source: ORVMON.EXE"},
        {"%s%s%s", 2, "ORVMON.EXEC:\\ORVMON\\ORVMON.EXE"},
        {"Copying %s to %s", 1, "Copying ORVMON.EXE to "},
        {"100% %d %n %x %", 2, "100% %d %n %x %"},  // never a printf format
        {"", 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FillMessage(c.format, std::span(two, c.args)), c.text) << c.format;
    EXPECT_EQ(FillMessage("Source: %s", {"%s%n"}), "Source: %s%n") << "an argument is never read as a format";
    EXPECT_EQ(FillMessage("Copying %s to %s", {nullptr, "C:"}), "Copying  to C:");
}

class StatusLinesTest : public InstallerTest {};

TEST_F(StatusLinesTest, TheSixthLineScrollsTheFirstOut) {
    const char* texts[] = {"one", "two", "three", "four", "five", "six"};
    for (const char* t : texts) AppendStatusLine(t);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"two", "three", "four", "five", "six"}));
    session.run_until_idle();
    // Every append posts its own notice, though only five lines remain.
    EXPECT_EQ(Values(UM_STATUSCHANGED).size(), 6u);
}

TEST_F(StatusLinesTest, MessagesAreFormattedFromTheTableAndCutTo79) {
    FormatStatusMessage(MSG_COPYING, "ORVMON.HLP", "C:\\ORVMON\\ORVMON.HLP");
    FormatStatusMessage(MSG_CANCELEDBYOPERATOR);
    FormatStatusMessage(1009, "ignored");
    const std::string name(70, 'n');
    FormatStatusMessage(MSG_COPYING, name.c_str(), "C:\\ORVMON\\X");
    std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Copying ORVMON.HLP to C:\\ORVMON\\ORVMON.HLP");
    EXPECT_EQ(lines[1], "Installation canceled by operator!");
    EXPECT_EQ(lines[2], "Unknown message number");
    // "Copying " and 70 n's already make 78 characters, so the cut falls inside the name: 8 + 68
    // characters are kept and three dots bring it to 79.
    EXPECT_EQ(lines[3].size(), 79u);
    EXPECT_EQ(lines[3], ("Copying " + name).substr(0, 76) + "...");
}

}  // namespace
