// The desktop entries that program objects become must be ones the
// desktop's own validator accepts, or menus may leave them out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "needs.h"
#include "pmwp.h"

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
        {"Orvane", "EXENAME=C:\\ORVMON\\orvmon;STARTUPDIR=C:\\ORVMON;ICONFILE=C:\\ORVMON\\orvmon.png;OBJECTID=<ORVMON>",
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

}  // namespace
