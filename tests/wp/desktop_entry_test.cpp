// The desktop entries WinCreateObject makes: their lines, their files'
// names, the setup strings they are made from, and where they land.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pmwp.h"
#include "wp/desktop_entry.h"
#include "wp/setup_string.h"

using namespace platform::wp;

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a test fails on the comparison instead of on an
// exception.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the parent directories first. The temporary stream closes at the end of the statement,
// so the bytes are in the file before the next call looks for them.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Three outcomes are covered: a plain word passes unchanged, a percent sign is doubled without
// quotes (50% becomes 50%%), and reserved characters or an empty argument bring double quotes.
// Inside the quotes a double quote, backslash, dollar or backtick also gets a backslash.
TEST(DesktopEntry, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    struct Case {
        const char* arg;
        const char* quoted;
    } cases[] = {
        {"/opt/orvane/orvmon", "/opt/orvane/orvmon"},
        {"my file", "\"my file\""},
        {"", "\"\""},
        {"50%", "50%%"},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\ORVMON", "\"C:\\\\ORVMON\""},
        {"$HOME", "\"\\$HOME\""},
        {"`id`", "\"\\`id\\`\""},
        {"a;b", "\"a;b\""},
        {"~/x", "\"~/x\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quote_exec_argument(c.arg), c.quoted) << c.arg;
}

// Paths are host bytes, written as they are; what a reader could not take as
// UTF-8 text with the format's escapes makes no entry at all.
TEST(DesktopEntry, EveryValueIsUtf8TextOrNoEntryIsWritten) {
    // Each expected text starts with a newline, so a key matches only at the start of its line.
    // The entry's fields are, in order, name, arguments, directory, icon, comment and categories.
    // A leading space must become \s because readers drop blanks after the equals sign.
    struct Case {
        ProgramEntry entry;
        const char* line;  // nothing: no entry
    } cases[] = {
        {{"Tab\there", {"/bin/prog"}, "", ""}, "\nName=Tab\\there\n"},
        {{" Orvane", {"/bin/prog"}, "", ""}, "\nName=\\sOrvane\n"},
        // The value's own escapes come on top: a backslash in a quoted
        // argument is four in the file.
        {{"Orvane", {"/bin/prog", "a\\b"}, "", ""}, "\nExec=/bin/prog \"a\\\\\\\\b\"\n"},
        {{"Orvane", {"/opt/caf\xc3\xa9/orvmon"}, "/opt/caf\xc3\xa9", "/opt/\xe2\x98\xba.png"},
         "\nExec=/opt/caf\xc3\xa9/orvmon\nPath=/opt/caf\xc3\xa9\nIcon=/opt/\xe2\x98\xba.png\n"},
        {{"Orvane", {"/bin/prog"}, "/a\nb\tc\rd", ""}, "\nPath=/a\\nb\\tc\\rd\n"},
        {{"Caf\x82", {"/bin/prog"}, "", ""}, nullptr},
        {{"Orvane", {"/opt/caf\x82/orvmon"}, "", ""}, nullptr},
        {{"Orvane", {"/bin/prog", "\x1b[2J"}, "", ""}, nullptr},
        {{"Orvane", {"/bin/prog"}, "/a\x01", ""}, nullptr},
        {{"Orvane", {"/bin/prog"}, "", "/i\x7f.png"}, nullptr},
        {{"Orvane", {"/bin/prog"}, "", "/i\xed\xa0\x80.png"}, nullptr},  // a surrogate
        {{"Orvane", {"/bin/prog"}, "", "/i\xc0\xaf.png"}, nullptr},      // an overlong '/'
        {{"Orvane", {"/bin/prog"}, "", "", " Watch\tdrives"}, "\nName=Orvane\nComment=\\sWatch\\tdrives\nExec="},
        {{"Orvane", {"/bin/prog"}, "", "", "\x1b[2J"}, nullptr},
        // A category is a name; one that holds the list's own marks or
        // anything else is no category, and the rest stay.
        {{"Orvane", {"/bin/prog"}, "", "", "", {"System", "Bad;One", "", "X-Orvane", "Disk Tools", "Monitor"}},
         "\nTerminal=false\nCategories=System;X-Orvane;Monitor;\n"},
        {{"Orvane", {"/bin/prog"}, "", "", "", {"Bad;One"}}, "\nTerminal=false\n"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> text = format_desktop_entry(c.entry);
        if (!c.line) {
            EXPECT_FALSE(text) << *text;
            continue;
        }
        // ASSERT, not EXPECT: the next line dereferences the optional.
        ASSERT_TRUE(text) << c.line;
        EXPECT_NE(text->find(c.line), std::string::npos) << *text;
    }
}

// Ids and titles are treated differently: an unsuitable id is refused outright, while a title has
// its unsuitable characters replaced by underscores.
TEST(DesktopEntry, OnlyPlainObjectIdsNameAFile) {
    EXPECT_EQ(entry_file_for_id("<ORVMON>"), "orvane-ORVMON.desktop");
    EXPECT_EQ(entry_file_for_id("<WP_Orvane-1.0>"), "orvane-WP_Orvane-1.0.desktop");
    const char* hostile[] = {"ORVMON", "<>", "<../x>", "<a/b>", "<..>", "<a..b>", "<a\\b>", "<a b>",
                             "<../../../.bashrc>", "<\x01>", "<ORV\nMON>", "<ORVMON.>"};
    for (const char* id : hostile) EXPECT_FALSE(entry_file_for_id(id)) << id;
    // Length is limited too: 201 characters between the brackets are too many.
    EXPECT_FALSE(entry_file_for_id("<" + std::string(201, 'x') + ">"));
    // Of the leading "../" the first dot and the slash become underscores and the second dot
    // stays, so neither a parent step nor a separator survives. In the next case the final dot
    // goes as well, as it would otherwise meet the one in ".desktop".
    EXPECT_EQ(entry_file_for_title("../Orvane Monitor"), "orvane-_._Orvane_Monitor.desktop");
    EXPECT_EQ(entry_file_for_title("Orvane 1."), "orvane-Orvane_1_.desktop");
    EXPECT_FALSE(entry_file_for_title(""));
}

TEST(SetupString, KeysAndValues) {
    // Keys are upper-cased, a caret makes the semicolon after it part of the value, pieces with no
    // equals sign or no key are dropped, and the last OBJECTID wins.
    auto keys = parse_setup_string("exename=C:\\ORVMON\\ORVMON.EXE;PARAMETERS=a^;b;junk;=x;OBJECTID=<A>;OBJECTID=<B>");
    EXPECT_EQ(keys, (std::map<std::string, std::string>{
                        {"EXENAME", "C:\\ORVMON\\ORVMON.EXE"}, {"PARAMETERS", "a;b"}, {"OBJECTID", "<B>"}}));
    // The first unescaped equals sign splits a piece, so A^=B=c=d^^ has the key A=B and the value
    // c=d^. The doubled caret is one literal caret, which leaves the semicolon after it a
    // separator. ^=x has no real equals sign and disappears; a lone caret at the end stands for
    // itself.
    EXPECT_EQ(parse_setup_string("A^=B=c=d^^;^=x;^=y=;E=^"),
              (std::map<std::string, std::string>{{"A=B", "c=d^"}, {"=Y", ""}, {"E", "^"}}));
    // Quotes group words and are removed, and an empty pair still counts as an argument. The
    // percent sign stays single here; doubling belongs to the Exec quoting.
    EXPECT_EQ(split_parameters("  -v \"my file\"\t50% \"\""), (std::vector<std::string>{"-v", "my file", "50%", ""}));
    // Items lose the blanks around them, and empty ones are dropped.
    EXPECT_EQ(split_list(" System, Monitor ,,\tX-Disk"), (std::vector<std::string>{"System", "Monitor", "X-Disk"}));
    EXPECT_EQ(split_list(""), std::vector<std::string>{});
}

// HOME, XDG_DATA_HOME and XDG_CONFIG_HOME must be set before a test is built, since a path cannot
// be made from a null pointer. They must also name scratch directories: the fixture deletes the
// applications and Desktop folders below them, with all their contents.
class CreateObjectTest : public ::testing::Test {
protected:
    // Cleans up before the test as well as after it, in case an aborted run left files. The
    // error_code overloads keep a missing folder from throwing.
    CreateObjectTest() {
        std::error_code ec;
        fs::remove_all(menu, ec);
        fs::remove_all(desktop, ec);
        fs::remove(config / "user-dirs.dirs", ec);
    }
    ~CreateObjectTest() override {
        std::error_code ec;
        fs::remove_all(menu, ec);
        fs::remove_all(desktop, ec);
        fs::remove(config / "user-dirs.dirs", ec);
    }
    // Members are initialised in declaration order, so home has to come before desktop, which is
    // built from it.
    fs::path home = std::getenv("HOME");
    fs::path menu = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    fs::path desktop = home / "Desktop";
    fs::path config = std::getenv("XDG_CONFIG_HOME");
};

TEST_F(CreateObjectTest, AProgramObjectIsAnApplicationEntryInTheMenu) {
    // Follows one object through all the steps: the escaped semicolon in COMMENT survives the key
    // splitting, the byte 0x82 in title and comment comes out as UTF-8, the parameters are split
    // and quoted again, and the comma list turns into semicolons.
    HOBJECT h = WinCreateObject("WPProgram", "Caf\x82 Monitor",
                                "EXENAME=/opt/orvane/orvmon;PARAMETERS=-v \"my file\" 50%;STARTUPDIR=/opt/orvane;"
                                "ICONFILE=/opt/orvane/orvmon.png;OBJECTID=<ORVMON>;COMMENT=Watch caf\x82 drives^; all "
                                "of them;CATEGORIES=System,Monitor",
                                "<WP_PROGRAMSFOLDER>", CO_REPLACEIFEXISTS);
    EXPECT_NE(h, 0u);
    // Comparing the whole file also fixes the order of the lines and rules out extra ones.
    EXPECT_EQ(ReadFile(menu / "orvane-ORVMON.desktop"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Caf\xc3\xa9 Monitor\n"
              "Comment=Watch caf\xc3\xa9 drives; all of them\n"
              "Exec=/opt/orvane/orvmon -v \"my file\" 50%%\nPath=/opt/orvane\nIcon=/opt/orvane/orvmon.png\n"
              "Terminal=false\nCategories=System;Monitor;\n");
    struct stat st {};
    stat((menu / "orvane-ORVMON.desktop").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A directory or icon no entry can name is left out.
    ASSERT_NE(WinCreateObject("WPProgram", "Orvane", "EXENAME=/opt/orvmon;STARTUPDIR=/opt/caf\x82;ICONFILE=/opt/\x01.png",
                              "", CO_REPLACEIFEXISTS),
              0u);
    // Without an OBJECTID the file takes its name from the title.
    EXPECT_EQ(ReadFile(menu / "orvane-Orvane.desktop"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Orvane\nExec=/opt/orvmon\nTerminal=false\n");
}

// Both setups carry the same OBJECTID, so the three calls aim at one file and the Exec line tells
// whose version is on disk.
TEST_F(CreateObjectTest, ReplaceOverwritesTheEntryAndFailIfExistsKeepsIt) {
    const char* setup1 = "EXENAME=/opt/one;OBJECTID=<ORVMON>";
    const char* setup2 = "EXENAME=/opt/two;OBJECTID=<ORVMON>";
    ASSERT_NE(WinCreateObject("WPProgram", "Orvane", setup1, "", CO_FAILIFEXISTS), 0u);
    EXPECT_NE(ReadFile(menu / "orvane-ORVMON.desktop").find("Exec=/opt/one\n"), std::string::npos);
    EXPECT_NE(WinCreateObject("WPProgram", "Orvane", setup2, "", CO_REPLACEIFEXISTS), 0u);
    EXPECT_NE(ReadFile(menu / "orvane-ORVMON.desktop").find("Exec=/opt/two\n"), std::string::npos);
    EXPECT_EQ(WinCreateObject("WPProgram", "Orvane", setup1, "", CO_FAILIFEXISTS), 0u);
    EXPECT_NE(ReadFile(menu / "orvane-ORVMON.desktop").find("Exec=/opt/two\n"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(menu), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(CreateObjectTest, WhatCannotBeMadeReturnsZeroAndWritesNothing) {
    struct Case {
        const char* name;
        const char* cls;
        const char* title;
        const char* setup;
        const char* location;
    } cases[] = {
        {"a folder", "WPFolder", "Orvane", "EXENAME=/opt/orvmon", ""},
        {"no program", "WPProgram", "Orvane", "STARTUPDIR=/opt", ""},
        {"no title", "WPProgram", "", "EXENAME=/opt/orvmon", ""},
        {"an id with a path", "WPProgram", "Orvane", "EXENAME=/opt/orvmon;OBJECTID=<../../escaped>", ""},
        {"an id with a slash", "WPProgram", "Orvane", "EXENAME=/opt/orvmon;OBJECTID=</tmp/x>", ""},
        {"a program on no drive", "WPProgram", "Orvane", "EXENAME=Q:\\ORVMON.EXE", ""},
        {"no desktop folder", "WPProgram", "Orvane", "EXENAME=/opt/orvmon", "<WP_DESKTOP>"},
        {"a program named in no UTF-8", "WPProgram", "Orvane", "EXENAME=/opt/caf\x82/orvmon", ""},
        {"a control byte in an argument", "WPProgram", "Orvane", "EXENAME=/opt/orvmon;PARAMETERS=\x1b[2J", ""},
        {"nothing at all", "", "", "", ""},
    };
    // CO_REPLACEIFEXISTS rules out an existing file as the cause of the zero. The fixture has
    // removed Desktop and user-dirs.dirs, which is what the desktop case relies on.
    for (const Case& c : cases) {
        EXPECT_EQ(WinCreateObject(c.cls, c.title, c.setup, c.location, CO_REPLACEIFEXISTS), 0u) << c.name;
        std::error_code ec;
        // The menu folder may not exist at all; is_empty then sets ec, which counts as nothing
        // written.
        EXPECT_TRUE(fs::is_empty(menu, ec) || ec) << c.name;
    }
    // The menu check cannot see a file that landed outside the menu, so two places above it are
    // looked at too.
    EXPECT_FALSE(fs::exists(home / "escaped.desktop"));
    EXPECT_FALSE(fs::exists(menu.parent_path() / "escaped.desktop"));
}

TEST_F(CreateObjectTest, TheDesktopIsWhereTheUserDirectoriesSay) {
    fs::create_directories(home / "Schreibtisch");
    // A folder not called Desktop shows that the setting is read rather than a default assumed.
    // $HOME is written literally, so the lookup has to expand it.
    WriteFile(config / "user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_NE(WinCreateObject("WPProgram", "Orvane", "EXENAME=/opt/orvmon;OBJECTID=<ORVMON>", "<WP_DESKTOP>",
                              CO_REPLACEIFEXISTS),
              0u);
    fs::path entry = home / "Schreibtisch/orvane-ORVMON.desktop";
    EXPECT_TRUE(fs::exists(entry));
    struct stat st {};
    stat(entry.c_str(), &st);
    // The same kind of entry gets 0644 in the menu; only the place differs.
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a launcher on the desktop must be executable";
    // The fixture does not know this folder, so the test removes it itself.
    fs::remove_all(home / "Schreibtisch");
    // A desktop switched off (the home directory itself) takes nothing.
    WriteFile(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/\"\n");
    EXPECT_EQ(WinCreateObject("WPProgram", "Orvane", "EXENAME=/opt/orvmon", "<WP_DESKTOP>", CO_REPLACEIFEXISTS), 0u);
}

}  // namespace
