/*
 * Checks the destination dialog on two levels: the path check called directly on a table of texts,
 * and the dialog procedure run through WinDlgBox with a scripted user. WinDlgBox returns only once
 * the dialog has ended, so the dialog tests queue the user's steps first and the steps then run
 * inside that call. The outcome is read from the dialog's result, from install.installPath, which
 * the tests share with the program, and from the boxes the scripted user has recorded.
 */
#include "path_dialog.h"

#include "program_fixture.h"

using namespace installer_test;
using platform::testing::ScriptedUser;

namespace {

TEST(ValidateInstallPath, AcceptsADriveARootAndLettersDigitsAndBackslashes) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* stored;
    } cases[] = {
        {"c:\\orvmon", true, "C:\\ORVMON"},
        {"C:\\APPS\\", true, "C:\\APPS\\"},
        {"C:\\\\APPS", true, "C:\\\\APPS"},
        {"Z:\\2\\b9", true, "Z:\\2\\B9"},
        {"C:\\", false, "C:\\"},
        {"C:", false, "C:"},
        {"", false, ""},
        {"C:\\MY APPS", false, "C:\\MY APPS"},
        {"C:\\APP.DIR", false, "C:\\APP.DIR"},
        {"C:\\APP_DIR", false, "C:\\APP_DIR"},
        {"C:\\app-dir", false, "C:\\APP-DIR"},
        {"1:\\APPS", false, "1:\\APPS"},
        {"C:/APPS", false, "C:/APPS"},
        {"C;\\APPS", false, "C;\\APPS"},
        {"\\\\APPS", false, "\\\\APPS"},
        {"C:\\APPS/X", false, "C:\\APPS/X"},
        {"C:\\\x82T\xE9", false, "C:\\\x82T\xE9"},  // upper-casing leaves code page 437 alone
    };
    // The check upper-cases the caller's buffer even when it refuses the path, so it gets a
    // writable copy: C:\app-dir gives FALSE and still becomes C:\APP-DIR.
    for (const Case& c : cases) {
        CHAR path[CCHPATH];
        std::strcpy(path, c.typed);
        EXPECT_EQ(ValidateInstallPath(path), c.accepted ? TRUE : FALSE) << c.typed;
        EXPECT_STREQ(path, c.stored) << c.typed;
    }
}

class PathDialogTest : public ProgramTest {
protected:
    // These tests open the dialog without going through StartInstaller, so its resources are
    // registered here.
    PathDialogTest() { RegisterInstallerResources(); }
};

TEST_F(PathDialogTest, OpensWithTheDefaultDestinationInTheFocusedField) {
    user.on_window(DLG_INSTALLPATH).then([](ScriptedUser& u, HWND dlg) {
        EXPECT_EQ(u.text_of(dlg, DID_INSTALLPATH), "C:\\ORVMON");
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_INSTALLPATH));
        u.press(dlg, "Install");
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr),
              ULONG(DID_OK));
    EXPECT_STREQ(install.installPath, "C:\\ORVMON");
    EXPECT_TRUE(user.boxes().empty());
}

// The user's text stays as typed for correcting; what was accepted is
// stored upper-cased.
TEST_F(PathDialogTest, ARejectedPathKeepsTheDialogOpenWithTheTextAsTyped) {
    user.on_box("Invalid path specification").press("OK");
    HWND dialog = 0;
    user.on_window(DLG_INSTALLPATH).then([&](ScriptedUser& u, HWND dlg) {
        // Kept for the owner check below, which runs after the dialog has gone.
        dialog = dlg;
        u.set_text(dlg, DID_INSTALLPATH, "c:\\my apps");
        u.press(dlg, "Install");
        // The box opens and is answered within the press, so it is already recorded here.
        ASSERT_EQ(u.boxes().size(), 1u);
        EXPECT_TRUE(WinIsWindowVisible(dlg));
        EXPECT_EQ(u.text_of(dlg, DID_INSTALLPATH), "c:\\my apps");
        u.set_text(dlg, DID_INSTALLPATH, "c:\\myapps");
        u.press(dlg, "Install");
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr),
              ULONG(DID_OK));
    EXPECT_STREQ(install.installPath, "C:\\MYAPPS");
    // Still one box after two presses of Install: the corrected path raised none.
    ASSERT_EQ(user.boxes().size(), 1u);
    const auto& box = user.boxes()[0];
    EXPECT_EQ(box.title, "Install");
    EXPECT_EQ(box.window_id, 300u);
    EXPECT_EQ(box.style, ULONG(MB_OK | MB_ICONHAND));
    EXPECT_EQ(box.owner, dialog);
    std::vector<platform::RecordedSound> alarm{{platform::RecordedSound::alarm, 0, 0, platform::AlarmKind::error}};
    EXPECT_EQ(session.driver().sounds(), alarm);
}

// A path of the right form that still cannot be installed to: a letter no
// drive has, a name longer than the host allows. A box of its own says
// why, and the dialog stays open with the text as typed.
TEST_F(PathDialogTest, APathThatCannotWorkIsRefusedWithItsReason) {
    // The long path is 3 + 256 = 259 characters, which the field still takes whole, so it is the
    // folder name, one over 255, that gets it refused.
    struct Case {
        std::string typed, said;
    } cases[] = {
        {"Q:\\ORVMON", "There is no drive Q:"},
        {"C:\\" + std::string(256, 'A'), "A folder name in the path is longer than the 255 characters a name may have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Boxes add up over the cases, so each case counts from where the last one stopped.
        size_t before = user.boxes().size();
        user.on_box(c.said).press("OK");
        user.on_window(DLG_INSTALLPATH).then([&](ScriptedUser& u, HWND dlg) {
            u.set_text(dlg, DID_INSTALLPATH, c.typed);
            u.press(dlg, "Install");
            ASSERT_EQ(u.boxes().size(), before + 1);
            EXPECT_EQ(u.boxes().back().text, c.said);
            EXPECT_TRUE(WinIsWindowVisible(dlg));
            EXPECT_EQ(u.text_of(dlg, DID_INSTALLPATH), c.typed);
            // A refused path leaves the dialog open, and without this press WinDlgBox would not
            // return.
            u.press(dlg, "Cancel");
        });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr),
                  ULONG(DID_CANCEL));
    }
}

TEST_F(PathDialogTest, TheFieldTakes259CharactersAndStoresThemWhole) {
    // 3 + 254 + 2 = 259 characters, with the long folder name kept under the 255 limit so that
    // only the field's length is tested.
    std::string path = "C:\\" + std::string(254, 'A') + "\\B";
    ASSERT_EQ(path.size(), 259u);
    user.on_window(DLG_INSTALLPATH).then([&](ScriptedUser& u, HWND dlg) {
        u.set_text(dlg, DID_INSTALLPATH, path + "C");
        EXPECT_EQ(u.text_of(dlg, DID_INSTALLPATH), path) << "the 260th character is refused";
        u.press(dlg, "Install");
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr),
              ULONG(DID_OK));
    EXPECT_EQ(std::string(install.installPath), path);
}

TEST_F(PathDialogTest, EnterInstallsEscAndCancelCancel) {
    struct Case {
        const char* how;
        std::function<void(ScriptedUser&, HWND)> act;
        ULONG result;
    } cases[] = {
        {"Enter", [](ScriptedUser& u, HWND dlg) { u.key(dlg, VK_NEWLINE); }, DID_OK},
        {"Esc", [](ScriptedUser& u, HWND dlg) { u.key(dlg, VK_ESC); }, DID_CANCEL},
        {"Cancel", [](ScriptedUser& u, HWND dlg) { u.press(dlg, "Cancel"); }, DID_CANCEL},
    };
    for (const Case& c : cases) {
        // The fixture has already stored C:\ORVMON here. Emptying it shows that OK really writes
        // the path, that the field's default does not come from this variable, and that cancelling
        // leaves it alone.
        install.installPath[0] = '\0';
        user.on_window(DLG_INSTALLPATH).then(c.act);
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr), c.result)
            << c.how;
        EXPECT_STREQ(install.installPath, c.result == DID_OK ? "C:\\ORVMON" : "") << c.how;
    }
    EXPECT_TRUE(user.boxes().empty());
}

}  // namespace
