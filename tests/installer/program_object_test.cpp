// The installer's program-object lines; what WinCreateObject makes of them
// is tested with the desktop entries, in tests/wp.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "program_object.h"
#include "wp/setup_string.h"

namespace {

// The first three plus signs end the class, title and location; what follows is the setup string,
// where a further plus is plain text, as in PARAMETERS=a+b. The dollar sign is replaced in the
// setup string alone, missing fields come out empty, and spaces are kept.
TEST(ProgramObjectLine, FieldsEndAtPlusAndEveryDollarIsTheInstallationPath) {
    struct Case {
        const char* text;
        ProgramObjectLine line;
        // Cases that give no path of their own use this one.
        const char* installPath = "C:\\ORVMON";
    } cases[] = {
        {"", {"", "", "", ""}},
        {"WPProgram+Orvane", {"WPProgram", "Orvane", "", ""}},
        {"WPProgram+Orvane+<WP_DESKTOP>+EXENAME=$\\ORVMON.EXE;STARTUPDIR=$;PARAMETERS=a+b",
         {"WPProgram", "Orvane", "<WP_DESKTOP>", "EXENAME=C:\\ORVMON\\ORVMON.EXE;STARTUPDIR=C:\\ORVMON;PARAMETERS=a+b"}},
        {"WPProgram+Orv+ane+<WP_DESKTOP>+X", {"WPProgram", "Orv", "ane", "<WP_DESKTOP>+X"}},
        {"$C+$T+$L+$", {"$C", "$T", "$L", "C:\\ORVMON"}},
        {"+ Title +", {"", " Title ", "", ""}},
        // The path is escaped where the setup string would split it.
        {"C+T+L+EXENAME=$\\ORVMON.EXE", {"C", "T", "L", "EXENAME=C:\\A^;EXENAME^=X^^\\ORVMON.EXE"}, "C:\\A;EXENAME=X^"},
    };
    for (const Case& c : cases) {
        ProgramObjectLine got = SplitProgramObjectLine(c.text, c.installPath);
        EXPECT_EQ(got.objectClass, c.line.objectClass) << c.text;
        EXPECT_EQ(got.title, c.line.title) << c.text;
        EXPECT_EQ(got.location, c.line.location) << c.text;
        EXPECT_EQ(got.setup, c.line.setup) << c.text;
    }
}

using namespace platform::wp;

// Reads the setup string back with the desktop's own parser. Unescaped, the path C:\A;EXENAME=X
// would end its value at the semicolon and bring in a second EXENAME, and the caret ending C:\A^
// would escape the semicolon after STARTUPDIR.
TEST(ProgramObjectLine, AnInstallationPathAddsNoKey) {
    const char* paths[] = {"C:\\A;EXENAME=X", "C:\\A^", "C:\\A^;B", "C:\\=", "C:\\A;;OBJECTID=<../x>;", ";"};
    for (const char* path : paths) {
        std::string setup =
            SplitProgramObjectLine("WPProgram+T+L+EXENAME=$\\ORVMON.EXE;STARTUPDIR=$;", path).setup;
        // The whole map is compared, so an extra key such as OBJECTID fails as surely as a changed
        // value.
        EXPECT_EQ(parse_setup_string(setup), (std::map<std::string, std::string>{
                                                 {"EXENAME", path + std::string("\\ORVMON.EXE")},
                                                 {"STARTUPDIR", path}}))
            << path;
    }
}

}  // namespace
