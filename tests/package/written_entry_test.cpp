// The desktop entries that program objects become must be ones the
// desktop's own validator accepts, or menus may leave them out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "needs.h"
#include "pmwp.h"
#include "program_object.h"

namespace fs = std::filesystem;

namespace {

struct Validated {
    int status = -1;
    std::string output;
};

Validated Validate(const fs::path& entry) {
    Validated v;
    std::string command = "desktop-file-validate '" + entry.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return v;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) v.output.append(buffer, n);
    int status = pclose(p);
    v.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return v;
}

fs::path Menu() { return fs::path(std::getenv("XDG_DATA_HOME")) / "applications"; }
fs::path Desktop() { return fs::path(std::getenv("HOME")) / "Desktop"; }

TEST(WrittenDesktopEntry, PassesTheDesktopValidator) {
    NEEDS(std::system("command -v desktop-file-validate >/dev/null") == 0,
          "desktop-file-validate is missing: scripts/bootstrap installs desktop-file-utils");
    struct Case {
        const char* title;
        const char* setup;
        const char* location;
        fs::path file;
    } cases[] = {
        // The monitor's menu entry, as a distribution's command file makes it.
        {"Orvane",
         "EXENAME=C:\\ORVMON\\orvmon;STARTUPDIR=C:\\ORVMON;ICONFILE=C:\\ORVMON\\orvmon.png;OBJECTID=<ORVMON>;"
         "COMMENT=Watch the free space of your drives;CATEGORIES=System,Monitor",
         "<WP_PROGRAMSFOLDER>", Menu() / "orvane-ORVMON.desktop"},
        {"Orvane", "EXENAME=C:\\ORVMON\\orvmon;OBJECTID=<ORVMON_ICON>", "<WP_DESKTOP>",
         Desktop() / "orvane-ORVMON_ICON.desktop"},
        // Arguments and paths that need the format's quoting and escapes;
        // 0x82 is é in code page 437.
        {" Caf\x82 \"Monitor\"", "EXENAME=C:\\MY APPS\\orv mon;PARAMETERS=-v \"my file\" 50% $HOME `id` a\\b;"
                                 "STARTUPDIR=C:\\MY APPS;OBJECTID=<QUOTED>",
         "", Menu() / "orvane-QUOTED.desktop"},
        {"Tab\tand;semicolon", "EXENAME=/opt/orvane/orvmon", "", Menu() / "orvane-Tab_and_semicolon.desktop"},
    };
    fs::create_directories(Desktop());
    for (const Case& c : cases) {
        ASSERT_NE(WinCreateObject("WPProgram", c.title, c.setup, c.location, CO_REPLACEIFEXISTS), 0u) << c.setup;
        ASSERT_TRUE(fs::exists(c.file)) << c.file;
        Validated v = Validate(c.file);
        EXPECT_EQ(v.status, 0) << c.file << ":\n" << v.output;
        EXPECT_EQ(v.output, "") << c.file;
    }
}

// The menu entry that the distribution's own command file makes, as the
// installer makes it, installing into C:\ORVMON.
TEST(WrittenDesktopEntry, TheDistributionsMenuEntryPassesTheDesktopValidator) {
    NEEDS(std::system("command -v desktop-file-validate >/dev/null") == 0,
          "desktop-file-validate is missing: scripts/bootstrap installs desktop-file-utils");
    // Only this test's entries, whatever ran before it in this process.
    fs::remove_all(Menu());
    fs::remove_all(Desktop());
    std::ifstream commands(DIST_COMMAND_FILE);
    ASSERT_TRUE(commands) << DIST_COMMAND_FILE;
    int entries = 0;
    for (std::string line; std::getline(commands, line);) {
        if (line.empty() || line[0] != '@') continue;
        ProgramObjectLine object = SplitProgramObjectLine(line.c_str() + 1, "C:\\ORVMON");
        ASSERT_NE(WinCreateObject(object.objectClass.c_str(), object.title.c_str(), object.setup.c_str(),
                                  object.location.c_str(), CO_REPLACEIFEXISTS),
                  0u)
            << line;
        ++entries;
    }
    ASSERT_GT(entries, 0) << DIST_COMMAND_FILE << " makes no menu entry";
    for (const fs::path& dir : {Menu(), Desktop()}) {
        if (!fs::exists(dir)) continue;
        for (const auto& file : fs::directory_iterator(dir)) {
            Validated v = Validate(file.path());
            EXPECT_EQ(v.status, 0) << file.path() << ":\n" << v.output;
            EXPECT_EQ(v.output, "") << file.path();
            --entries;
        }
    }
    EXPECT_EQ(entries, 0) << "not every program object line made its entry";
}

}  // namespace
