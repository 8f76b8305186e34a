/*
 * Checks four helpers that work on the text of a path, each with a table of cases. No directory is
 * made: MakeDirectoryTree gets a callback that only records what it is asked for. Where a helper
 * writes to a buffer, the test also checks what is left in it and, for ReplaceExtension, the bytes
 * beyond the stated size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "paths.h"

namespace {

// The extension runs from the first dot of the file name, so INSTALL.TAR.GZ becomes INSTALL.INS.
// Dots in directory names do not count, whichever separator follows them.
TEST(ReplaceExtension, ChangesOnlyTheFileNamesExtensionWithinItsBuffer) {
    struct Case {
        const char* path;
        // Counts the terminating null: A:\INSTALL has 10 characters and .INS 4, so 15 bytes are
        // just enough and 14 are not. The old path may be longer than the new one, as with the 19
        // bytes of A:\INSTALL.EXE.OLD.
        size_t size;
        const char* result;  // null: it does not fit, and the path is left empty
    } cases[] = {
        {"A:\\INSTALL.EXE", 260, "A:\\INSTALL.INS"},
        {"C:\\DIST.V1\\DISK.1\\INSTALL.EXE", 260, "C:\\DIST.V1\\DISK.1\\INSTALL.INS"},
        {"/opt/orvane.d/install", 260, "/opt/orvane.d/install.INS"},
        {"A:\\INSTALL.TAR.GZ", 260, "A:\\INSTALL.INS"},
        {"INSTALL", 260, "INSTALL.INS"},
        {"dir.x/sub.y\\INSTALL", 260, "dir.x/sub.y\\INSTALL.INS"},
        {"A:\\.HIDDEN", 260, "A:\\.INS"},
        {"A:\\INSTALL", 15, "A:\\INSTALL.INS"},
        {"A:\\INSTALL", 14, nullptr},
        {"A:\\INSTALL.EXE.OLD", 19, "A:\\INSTALL.INS"},
        {"A:\\INSTALL.EXE", 10, nullptr},  // no end within its buffer
        {"A:\\INSTALL.X", 13, nullptr},
    };
    for (const Case& c : cases) {
        char buf[260];
        std::memset(buf, '#', sizeof buf);
        std::memcpy(buf, c.path, std::strlen(c.path) + 1);
        // Taken after the path is copied in, because with size 10 the tail of A:\INSTALL.EXE
        // itself lies beyond the limit and must survive too.
        std::string beyond(buf + c.size, buf + sizeof buf);
        PSZ got = ReplaceExtension(buf, c.size, ".INS");
        if (c.result) {
            EXPECT_EQ(got, buf) << c.path;
            EXPECT_STREQ(buf, c.result) << c.path;
        } else {
            EXPECT_EQ(got, nullptr) << c.path;
            EXPECT_STREQ(buf, "") << c.path;
        }
        EXPECT_EQ(std::string(buf + c.size, buf + sizeof buf), beyond) << c.path << ": written past the buffer";
    }
}

// The head reaches to the first separator, and as many whole levels as fit are kept from the end.
// If not even the last name fits, only the head and the dots remain. A head of 27 characters gets
// \GHI without dots, and a head longer than the limit is itself cut to 30.
TEST(ShortenPathForDisplay, CutsWholeLevelsAfterTheHead) {
    struct Case {
        const char* path;
        const char* shown;
    } cases[] = {
        {"C:\\ORVMON\\INSTALL.INS", "C:\\ORVMON\\INSTALL.INS"},
        {"C:\\APPS\\ORVMON\\HELP\\ORVMON.HLP", "C:\\APPS\\ORVMON\\HELP\\ORVMON.HLP"},
        {"C:\\DIR1\\DIR2\\DIR3\\DIR4\\FILE.TXT", "C:\\...\\DIR2\\DIR3\\DIR4\\FILE.TXT"},
        {"C:\\OS2\\APPS\\ORVMON\\BIN\\ORVMON.EXE", "C:\\...\\APPS\\ORVMON\\BIN\\ORVMON.EXE"},
        {"C:\\ORVMON\\SUBDIRECTORY\\ANOTHERLEVEL\\FILE.EXE", "C:\\...\\ANOTHERLEVEL\\FILE.EXE"},
        {"\\ORVMON\\SUBDIRECTORY\\ANOTHERLEVEL\\FILE.EXE", "\\...\\ANOTHERLEVEL\\FILE.EXE"},
        {"C:\\ORVMON\\DATA\\VERYLONGFILENAMEOFTHIRTY.TXT", "C:\\..."},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY\\ABC\\DEF\\GHI", "ABCDEFGHIJKLMNOPQRSTUVWXY\\...\\GHI"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\ABC\\DEF\\GHI", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\\GHI"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\X", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
        {"", ""},
        // A host path, on no drive, is cut at its own separators.
        {"/work/wt/installer-program/build/dist/", "/.../installer-program/build/dist/"},
        {"/tmp/orvane-1.2.0/", "/tmp/orvane-1.2.0/"},
        {"/media/user/a-rather-long-stick-name/", "/.../a-rather-long-stick-name/"},
    };
    for (const Case& c : cases) {
        char out[80];
        std::memset(out, '#', sizeof out);
        EXPECT_STREQ(ShortenPathForDisplay(out, c.path, 30), c.shown) << c.path;
        // The limit of 30 covers the head and the kept levels, but not the four characters of the
        // dots and their separator. The /work path keeps 1 + 29 = 30 characters and so shows 34.
        EXPECT_LE(std::strlen(out), 34u);
    }
}

// RecordCall is handed over as a plain function, so its record lives outside the test and has to
// be cleared for each case.
std::vector<std::string> calls;

APIRET RecordCall(PCSZ path, PVOID) {
    calls.push_back(path);
    // Success for every level, so the walk goes on to the full path.
    return NO_ERROR;
}

TEST(MakeDirectoryTree, MakesEachLevelFromTheTopAndMendsThePath) {
    struct Case {
        const char* path;
        std::vector<std::string> calls;
    } cases[] = {
        {"C:\\ORVMON\\HELP", {"C:", "C:\\ORVMON", "C:\\ORVMON\\HELP"}},
        {"C:\\ORVMON\\HELP\\", {"C:", "C:\\ORVMON", "C:\\ORVMON\\HELP"}},
        {"C:\\A\\\\B", {"C:", "C:\\A", "C:\\A\\", "C:\\A\\\\B"}},
        {"\\TOP", {"", "\\TOP"}},
        {"C:/ORVMON/HELP", {"C:", "C:/ORVMON", "C:/ORVMON/HELP"}},
        {"C:\\ORVMON/HELP\\", {"C:", "C:\\ORVMON", "C:\\ORVMON/HELP"}},
        {"/home/user/ORVMON", {"", "/home", "/home/user", "/home/user/ORVMON"}},
        {"NOLEVELS", {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        char buf[260];
        std::strcpy(buf, c.path);
        MakeDirectoryTree(buf, RecordCall);
        EXPECT_EQ(calls, c.calls) << c.path;
        EXPECT_STREQ(buf, c.path);
    }
}

// A level is refused only when it is exactly two dots, so "..." and "A..B" pass. Nothing is
// resolved: A\..\X is refused although it would end up inside. A colon counts as a drive only
// after a single leading letter, which lets 1:X and DIR\C:X through.
TEST(NameStaysInside, RefusesRootedNamesDrivesAndLevelsUp) {
    struct Case {
        const char* name;
        bool inside;
    } cases[] = {
        {"ORVMON.EXE", true},   {"HELP\\ORVMON.HLP", true}, {"HELP/ORVMON.HLP", true}, {"", true},
        {".", true},            {".\\README.TXT", true},     {"./a/./b", true},         {"...", true},
        {"..TXT", true},        {"A..B", true},               {"DIR..\\X", true},       {" ..", true},
        {"1:X", true},          {"DIR\\C:X", true},          {"..", false},            {"..\\X", false},
        {"../X", false},        {"A\\..\\X", false},        {"A/../X", false},        {"A\\..", false},
        {"A/..", false},        {"A\\..\\", false},          {"\\X", false},           {"/X", false},
        {"\\", false},          {"C:X", false},               {"c:\\X", false},         {"Z:", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(NameStaysInside(c.name)), c.inside) << c.name;
}

}  // namespace
