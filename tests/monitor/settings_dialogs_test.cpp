// The three dialogs as a user meets them: the real templates and dialog
// procedures, driven by the scripted user, over a record and a profile of
// the test's own.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "controls/control.h"
#include "controls/dialog.h"
#include "gpi/font.h"
#include "message_box.h"
#include "monitor_fixture.h"
#include "pmctl.h"
#include "resources/dialogs.h"
#include "resources/monitor_resources.h"
#include "settings_dialogs.h"
#include "testing/golden.h"
#include "testing/scripted_user.h"

using namespace monitor_test;
using platform::testing::ScriptedUser;

namespace {

// Drives are numbered from A: as 0. The same number is the bit in driveMask, the index in
// minimumFreeK and the offset from DID_DRIVECHECK and DID_DRIVEMINIMUM.
constexpr int C = 2, D = 3, E = 4, Q = 16;

// C: and D: watched, every other drive with the default minimum.
MonitorSettings Sample() {
    MonitorSettings s{};
    s.driveMask = (1u << C) | (1u << D);
    for (ULONG& m : s.minimumFreeK) m = 1024;
    // C: and D: differ from each other and from the 1024 K of the rest, so a minimum stored under
    // the wrong drive shows up.
    s.minimumFreeK[C] = 5000;
    s.minimumFreeK[D] = 6000;
    s.checkInterval = 5;
    s.repeatAlarms = 1;
    s.showDriveLetter = 1;
    s.showVolumeLabel = 0;
    return s;
}

// Compares the whole record byte for byte, so a change in a member no test names is caught too.
bool Same(const MonitorSettings& a, const MonitorSettings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// SPBM_QUERYLIMITS fills in the upper limit first and then the lower. Both start at 0, which is no
// limit of these fields, so a message that found no control fails the comparison.
LONG SpinLimit(HWND dlg, ULONG id, bool upper) {
    LONG hi = 0, lo = 0;
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYLIMITS, &hi, &lo);
    return upper ? hi : lo;
}

using Act = std::function<void(ScriptedUser&, HWND)>;

class DialogTest : public MonitorTest {
protected:
    // Resources and dialogs must be registered before Run() can open one by its id. The window
    // comes last because the dialogs are owned by its client, and the record is filled before it
    // is shown.
    DialogTest() {
        RegisterMonitorResources();
        RegisterMonitorDialogs();
        SetMessageBoxContext({"Orvane", 107});
        monitor.profilePath = (dir / "ORVMON.INI").string();
        monitor.settings = Sample();
        open_window();
    }

    // Types `text` into C:'s field and presses OK: what OK took for C:, or
    // nothing when it refused the text and the dialog was cancelled. The
    // boxes are the test's to answer.
    std::optional<ULONG> TakeTyped(const std::string& text) {
        monitor.settings = Sample();
        user.on_window(DLG_DRIVELIMITS)
            .set_text(DID_DRIVEMINIMUM + C, text)
            .press("OK")
            .then([](ScriptedUser& u, HWND dlg) {
                // After a refusal the dialog is still visible and Esc ends it with DID_CANCEL,
                // which becomes an empty result. If OK took the text there is nothing left to
                // close.
                if (WinIsWindowVisible(dlg)) u.key(dlg, VK_ESC);
            });
        if (Run(DLG_DRIVELIMITS) != DID_OK) return std::nullopt;
        return monitor.settings.minimumFreeK[C];
    }

    // As the menu commands open them: owned by the client, the live record
    // as the creation parameter (none for the About box).
    ULONG Run(ULONG id) {
        PFNWP proc = id == DLG_DRIVELIMITS ? DriveLimitsDlgProc : id == DLG_PREFERENCES ? PreferencesDlgProc : AboutDlgProc;
        // WinDlgBox returns only when the dialog has closed, so whatever the user is to do has to
        // be scripted before Run() is called.
        return WinDlgBox(HWND_DESKTOP, monitor.client, proc, 0, id, id == DLG_ABOUT ? nullptr : &monitor.settings);
    }

    // Opens the dialog, lets `act` work in it, presses OK and answers the
    // save question.
    void OkAndAnswer(ULONG id, const Act& act, const char* answer) {
        user.on_window(id).then(act).press("OK");
        user.on_box("Save current settings?").press(answer);
        EXPECT_EQ(Run(id), static_cast<ULONG>(DID_OK));
        // No answer may be left over: had the save question not come up, its answer would still be
        // waiting.
        EXPECT_EQ(user.answers_left(), 0);
    }

    // The record as it was written, before any start-up read judges it.
    bool Stored(MonitorSettings& out) {
        // Cleared first, so nothing of an earlier read can pass for stored data. The result is
        // false when the profile has no such key.
        out = {};
        ULONG length = sizeof out;
        return PrfQueryProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", &out, &length);
    }

    ScriptedUser user{session};
};

TEST_F(DialogTest, DriveLimitsOffersAll26DrivesWithTheirMinimumsWhetherOrNotTheyExist) {
    // Only C: exists. At 100 MiB it holds 102400 K, far below 9999999, so its field has the same
    // limits as those of the drives that are not there.
    drives->set('C', {100 * MiB, 50 * MiB, "HOME"});
    user.on_window(DLG_DRIVELIMITS).then([&](ScriptedUser& u, HWND dlg) {
        CHAR title[32] = "";
        WinQueryWindowText(dlg, sizeof title, title);
        EXPECT_STREQ(title, "Drive limits");
        for (int n = 0; n < 26; ++n) {
            SCOPED_TRACE(std::string(1, char('A' + n)));
            bool watched = n == C || n == D;
            EXPECT_EQ(u.text_of(dlg, DID_DRIVECHECK + n), std::string(1, char('A' + n)) + ":");
            EXPECT_EQ(u.checked(dlg, DID_DRIVECHECK + n), watched);
            EXPECT_EQ(u.spin_value(dlg, DID_DRIVEMINIMUM + n), LONG(monitor.settings.minimumFreeK[n]));
            // Only a watched drive's field can be changed; the others show their minimum but are
            // disabled.
            EXPECT_EQ(WinIsWindowEnabled(WinWindowFromID(dlg, DID_DRIVEMINIMUM + n)), watched);
            EXPECT_EQ(SpinLimit(dlg, DID_DRIVEMINIMUM + n, true), 9999999);
            EXPECT_EQ(SpinLimit(dlg, DID_DRIVEMINIMUM + n, false), 1);
        }
        // The field follows its box at once, by mouse and by the space bar.
        u.check(dlg, "E:");
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_DRIVEMINIMUM + E)));
        // The space bar goes to whatever has the focus, which is the box of E: since it was just
        // clicked. That takes the check away again and must disable the field.
        u.key(dlg, VK_SPACE);
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_DRIVEMINIMUM + E)));
        u.check(dlg, "C:", false);
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_DRIVEMINIMUM + C)));
    }).key(VK_ESC);
    EXPECT_EQ(Run(DLG_DRIVELIMITS), static_cast<ULONG>(DID_CANCEL));
}

// Every case changes something before it closes the dialog, so a record that is still equal to
// Sample() shows that the controls do not write into it as they change.
TEST_F(DialogTest, CancelAndEscLeaveTheRecordAsItWasAndAskNothing) {
    struct Case {
        const char* what;
        ULONG dialog;
        Act act;
        Act close;
    };
    const Act press_cancel = [](ScriptedUser& u, HWND dlg) { u.press(dlg, "Cancel"); };
    const Act esc = [](ScriptedUser& u, HWND dlg) { u.key(dlg, VK_ESC); };
    const Case cases[] = {
        {"drive limits, Cancel", DLG_DRIVELIMITS,
         [](ScriptedUser& u, HWND dlg) {
             u.check(dlg, "Q:");
             u.set_spin(dlg, DID_DRIVEMINIMUM + Q, 77);
             u.set_spin(dlg, DID_DRIVEMINIMUM + C, 123);
             u.check(dlg, "D:", false);
         },
         press_cancel},
        {"drive limits, Esc", DLG_DRIVELIMITS, [](ScriptedUser& u, HWND dlg) { u.check(dlg, "C:", false); }, esc},
        {"preferences, Cancel", DLG_PREFERENCES,
         [](ScriptedUser& u, HWND dlg) {
             u.set_text(dlg, DID_INTERVAL, "30");
             u.check(dlg, "Repeat alarms", false);
             u.check(dlg, "Show Volume Label");
         },
         press_cancel},
        {"preferences, Esc", DLG_PREFERENCES, [](ScriptedUser& u, HWND dlg) { u.check(dlg, "Show Drive Letter", false); },
         esc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user.on_window(c.dialog).then(c.act).then(c.close);
        EXPECT_EQ(Run(c.dialog), static_cast<ULONG>(DID_CANCEL));
        EXPECT_TRUE(Same(monitor.settings, Sample()));
    }
    // The list of boxes covers all the cases, so this also rules out a save question in an earlier
    // one.
    EXPECT_TRUE(user.boxes().empty());
    MonitorSettings stored;
    // The profile starts without the key, and cancelling must not create it.
    EXPECT_FALSE(Stored(stored));
}

TEST_F(DialogTest, DriveLimitsOkTakesCheckedDrivesAndKeepsTheMinimumsOfUncheckedOnes) {
    struct Case {
        const char* what;
        Act act;
        ULONG mask;
        std::map<int, ULONG> minimum;  // the rest as in Sample()
    };
    // Bits 2 and 3, the drives watched in Sample(); a case that checks Q: adds bit 16 to them.
    const ULONG cd = (1u << C) | (1u << D);
    // OK reads a field only if its drive is checked. That is why an edit is lost when the drive is
    // unchecked afterwards, and why an empty field, which would be refused for a watched drive,
    // does no harm for an unwatched one.
    const Case cases[] = {
        {"unchecking keeps the minimum", [](ScriptedUser& u, HWND dlg) { u.check(dlg, "C:", false); }, 1u << D, {}},
        {"a change, then unchecking, loses the change",
         [](ScriptedUser& u, HWND dlg) {
             u.set_spin(dlg, DID_DRIVEMINIMUM + C, 7777);
             u.check(dlg, "C:", false);
         },
         1u << D, {}},
        {"an unchecked drive's field is not judged",
         [](ScriptedUser& u, HWND dlg) {
             u.set_text(dlg, DID_DRIVEMINIMUM + C, "");
             u.check(dlg, "C:", false);
         },
         1u << D, {}},
        {"a drive that is not there is stored like any other",
         [](ScriptedUser& u, HWND dlg) {
             u.check(dlg, "Q:");
             u.set_spin(dlg, DID_DRIVEMINIMUM + Q, 1234);
         },
         cd | 1u << Q, {{Q, 1234}}},
        {"new minimums at both limits",
         [](ScriptedUser& u, HWND dlg) {
             u.set_spin(dlg, DID_DRIVEMINIMUM + C, 1);
             u.set_spin(dlg, DID_DRIVEMINIMUM + D, 9999999);
         },
         cd, {{C, 1}, {D, 9999999}}},
        {"Enter is OK",
         [](ScriptedUser& u, HWND dlg) {
             u.set_spin(dlg, DID_DRIVEMINIMUM + D, 6500);
             u.key(dlg, VK_ENTER);
         },
         cd, {{D, 6500}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor.settings = Sample();
        // The answer is No, as only the record in memory is judged here.
        OkAndAnswer(DLG_DRIVELIMITS, c.act, "No");
        MonitorSettings want = Sample();
        want.driveMask = c.mask;
        // The expected record is Sample() with just the differences the case lists, so all the
        // other minimums are checked for being left alone.
        for (auto [n, k] : c.minimum) want.minimumFreeK[n] = k;
        EXPECT_TRUE(Same(monitor.settings, want)) << "mask " << monitor.settings.driveMask;
    }

    // Checked again later, C: shows the minimum it kept.
    monitor.settings = Sample();
    // C: is not watched but its 5000 K are still in the record. Checking the box must bring that
    // number up, and not a default.
    monitor.settings.driveMask = 1u << D;
    user.on_window(DLG_DRIVELIMITS).check("C:").then([](ScriptedUser& u, HWND dlg) {
        EXPECT_EQ(u.spin_value(dlg, DID_DRIVEMINIMUM + C), 5000);
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_DRIVEMINIMUM + C)));
    }).key(VK_ESC);
    Run(DLG_DRIVELIMITS);
}

// OK changes the record before the question is answered; the answer decides only about the
// profile.
TEST_F(DialogTest, SaveQuestionWritesOnYesOnlyAndTheRecordChangesEitherWay) {
    // An older record that differs both from Sample() and from what the cases change, so after No
    // the profile can be told from any record the dialog could have written.
    MonitorSettings old = Sample();
    old.minimumFreeK[C] = 4444;
    old.checkInterval = 9;
    struct Case {
        ULONG dialog;
        const char* answer;
        bool profile_has_old;  // else no PREFERENCE yet
        Act act;
        std::function<void(MonitorSettings&)> change;
    };
    const Case cases[] = {
        {DLG_DRIVELIMITS, "No", true, [](ScriptedUser& u, HWND dlg) { u.set_spin(dlg, DID_DRIVEMINIMUM + C, 3000); },
         [](MonitorSettings& s) { s.minimumFreeK[C] = 3000; }},
        {DLG_DRIVELIMITS, "Yes", false, [](ScriptedUser&, HWND) {}, [](MonitorSettings&) {}},
        {DLG_PREFERENCES, "No", true, [](ScriptedUser& u, HWND dlg) { u.set_text(dlg, DID_INTERVAL, "12"); },
         [](MonitorSettings& s) { s.checkInterval = 12; }},
        {DLG_PREFERENCES, "Yes", false, [](ScriptedUser&, HWND) {}, [](MonitorSettings&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + c.answer);
        // Null data deletes the key, so each case starts from a known profile whatever the one
        // before it wrote.
        PrfWriteProfileData(monitor.profile, PROFILE_APP, "PREFERENCE", nullptr, 0);
        if (c.profile_has_old) WriteSettings(monitor.profile, old);
        monitor.settings = Sample();
        HWND dialog = 0;
        user.on_window(c.dialog).then([&](ScriptedUser&, HWND dlg) { dialog = dlg; }).then(c.act).press("OK");
        user.on_box("Save current settings?").press(c.answer);
        // The boxes add up over the cases, so each case counts from where it began.
        size_t boxes = user.boxes().size();
        EXPECT_EQ(Run(c.dialog), static_cast<ULONG>(DID_OK));

        ASSERT_EQ(user.boxes().size(), boxes + 1);
        const auto& box = user.boxes().back();
        EXPECT_EQ(box.text, "Save current settings?");
        EXPECT_EQ(box.title, "Orvane");
        EXPECT_EQ(box.window_id, 105u);
        EXPECT_EQ(box.style, 0x4014u);
        // The question belongs to the dialog and not to the main window, so it has to come up
        // while the dialog still exists.
        EXPECT_EQ(box.owner, dialog);

        MonitorSettings want = Sample();
        c.change(want);
        EXPECT_TRUE(Same(monitor.settings, want));
        // What the next start would read.
        MonitorSettings stored;
        ASSERT_TRUE(Stored(stored));
        // In the Yes cases nothing was changed, yet the profile had no record before: answering
        // Yes writes it even if it equals the one in force.
        EXPECT_TRUE(Same(stored, std::string(c.answer) == "Yes" ? want : old));
    }
}

// How sizes are shown is saved beside the record, which stays the 136
// bytes an older monitor reads; No saves neither.
TEST_F(DialogTest, SizeUnitsAreSavedUnderTheirOwnKeyBesideTheRecord) {
    // No has to come first. The profile is empty at that point, so anything found afterwards could
    // only have been written in spite of the answer.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        // Back to K for each round, so that checking the box is a real change both times.
        monitor.sizeUnits = SizeUnits::kilobytes;
        OkAndAnswer(DLG_PREFERENCES, [](ScriptedUser& u, HWND dlg) { u.check(dlg, "Show sizes in KiB, MiB, GiB, TiB"); },
                    answer);
        EXPECT_EQ(monitor.sizeUnits, SizeUnits::readable);
        ULONG size = 0;
        bool yes = std::string(answer) == "Yes";
        EXPECT_EQ(PrfQueryProfileSize(monitor.profile, PROFILE_APP, "PREFERENCE", &size), BOOL(yes));
        // The size stays at the 0 it was given when the key is absent, because the query then
        // fails without a length to report.
        EXPECT_EQ(size, yes ? 136u : 0u);
        EXPECT_EQ(LoadSizeUnits(monitor.profile, "ORVMON.INI"), yes ? SizeUnits::readable : SizeUnits::kilobytes);
    }
}

TEST_F(DialogTest, SpinButtonsStopAtTheirLimits) {
    struct Case {
        ULONG dialog, field;
        ULONG stored;
        USHORT vk;
        LONG shown;
    };
    // For each limit one case starts on it and one a single step away. From 2, two presses down
    // give 1 and then stay at 1; from 9999998, two presses up stop at 9999999. With an excessive
    // minimum the way down is still in single steps: 12345678 becomes 12345676.
    const Case cases[] = {
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 1, VK_DOWN, 1},
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 2, VK_DOWN, 1},
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 9999999, VK_UP, 9999999},
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 9999998, VK_UP, 9999999},
        // A stored minimum above the limit is the field's own limit.
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 12345678, VK_UP, 12345678},
        {DLG_DRIVELIMITS, DID_DRIVEMINIMUM + C, 12345678, VK_DOWN, 12345676},
        {DLG_PREFERENCES, DID_INTERVAL, 1, VK_DOWN, 1},
        {DLG_PREFERENCES, DID_INTERVAL, 60, VK_UP, 60},
        {DLG_PREFERENCES, DID_INTERVAL, 59, VK_UP, 60},
        // A damaged record's interval is shown as the nearest limit.
        {DLG_PREFERENCES, DID_INTERVAL, 0, VK_DOWN, 1},
        {DLG_PREFERENCES, DID_INTERVAL, 75, VK_UP, 60},
        {DLG_PREFERENCES, DID_INTERVAL, 0xFFFFFFFFu, VK_UP, 60},
    };
    // Each case presses its key twice.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " from " + std::to_string(c.stored));
        monitor.settings = Sample();
        if (c.dialog == DLG_DRIVELIMITS)
            monitor.settings.minimumFreeK[C] = c.stored;
        else
            monitor.settings.checkInterval = c.stored;
        // No case expects -1, so a script that never ran cannot pass.
        LONG shown = -1;
        user.on_window(c.dialog).then([&](ScriptedUser& u, HWND dlg) {
            // The arrow keys act on the window with the focus, so the field must have it before
            // they are pressed.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, c.field));
            u.key(dlg, c.vk);
            u.key(dlg, c.vk);
            shown = u.spin_value(dlg, c.field);
        }).key(VK_ESC);
        Run(c.dialog);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(DialogTest, MinimumStoredAboveTheLimitIsShownExactlyAndKeptByOk) {
    // The values straddle two borders: the usual limit of 9999999, and 2147483647, the largest
    // signed 32-bit number. Above the second a signed reading would turn negative, so the field's
    // text is compared and not its spin value.
    for (ULONG stored : {10000000u, 958698380u, 2147483647u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(stored);
        monitor.settings = Sample();
        monitor.settings.minimumFreeK[C] = stored;
        OkAndAnswer(DLG_DRIVELIMITS, [&](ScriptedUser& u, HWND dlg) {
            EXPECT_EQ(u.text_of(dlg, DID_DRIVEMINIMUM + C), std::to_string(stored));
            // D: is changed in the same dialog, which proves that OK did take the fields and that
            // C: was kept on purpose.
            u.set_spin(dlg, DID_DRIVEMINIMUM + D, 7000);
        }, "No");
        EXPECT_EQ(monitor.settings.minimumFreeK[C], stored);
        EXPECT_EQ(monitor.settings.minimumFreeK[D], 7000u);
    }
}

TEST_F(DialogTest, MinimumOutsideTheDrivesRangeIsRefusedWithItsRangeAndTheDialogLeftOpen) {
    struct Case {
        ULONG stored;
        uint64_t total;  // bytes; 0: C: is not there
        std::string typed;
        const char* upper;  // as the box states it
    };
    // Each text is empty, malformed or just outside the range. 1.5T is 1610612736 K, more than the
    // 264212080 K of that drive. A drive of 8 TiB has 8589934592 K, but a 32-bit minimum ends at
    // 4294967295, so that is the upper end the box names.
    const Case cases[] = {
        {5000, 0, "", "9999999 K"},
        {5000, 0, "0", "9999999 K"},
        {5000, 0, "5000X", "9999999 K"},
        {5000, 100 * MiB, "10000000", "9999999 K"},  // a small drive has the usual limit
        // A drive not there keeps a larger minimum as its limit.
        {12345678, 0, "12345679", "12345678 K"},
        // Up to the drive's size.
        {5000, 264212080 * KiB, "264212081", "264212080 K"},
        {5000, 264212080 * KiB, "1.5T", "264212080 K"},
        // Never beyond what the record holds.
        {5000, 8 * TiB, "4294967296", "4294967295 K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.typed + "\" over " + std::to_string(c.stored));
        // C: is set or taken away anew each time, because the drives outlast a single case.
        if (c.total) drives->set('C', {c.total, c.total / 2, "HOME"});
        else drives->remove('C');
        monitor.settings = Sample();
        monitor.settings.minimumFreeK[C] = c.stored;
        const MonitorSettings before = monitor.settings;
        HWND dialog = 0;
        size_t boxes = user.boxes().size();
        // The first OK is refused, the step after it looks at the dialog as it was left and types
        // 4000, and the second OK is accepted. The same dialog stays open throughout, so Run()
        // returns once.
        user.on_window(DLG_DRIVELIMITS)
            .then([&](ScriptedUser& u, HWND dlg) {
                dialog = dlg;
                u.check(dlg, "E:");
                u.set_text(dlg, DID_DRIVEMINIMUM + C, c.typed);
            })
            .press("OK")
            .then([&](ScriptedUser& u, HWND dlg) {
                EXPECT_TRUE(WinIsWindowVisible(dlg)) << "the dialog stays";
                EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_DRIVEMINIMUM + C));
                // E: was checked before the refusal, yet not even that may have reached the
                // record: the fields are judged before anything is taken.
                EXPECT_TRUE(Same(monitor.settings, before)) << "nothing reached the record";
                EXPECT_EQ(u.boxes().size(), boxes + 1) << "no save question yet";
                u.set_spin(dlg, DID_DRIVEMINIMUM + C, 4000);
            })
            .press("OK");
        // A box is matched by part of its text, so the range behind these words can be checked
        // separately below.
        user.on_box("Minimum size outside valid range").press("OK");
        user.on_box("Save current settings?").press("No");
        EXPECT_EQ(Run(DLG_DRIVELIMITS), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(user.answers_left(), 0);

        ASSERT_EQ(user.boxes().size(), boxes + 2);
        // Boxes are kept in the order they came up, so the first of this case sits at the count
        // taken before it.
        const auto& refused = user.boxes()[boxes];
        EXPECT_EQ(refused.text,
                  std::string("Minimum size outside valid range. The minimum of drive C: is from 1 K to ") + c.upper +
                      ".");
        EXPECT_EQ(refused.title, "Orvane");
        EXPECT_EQ(refused.style, ULONG(MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE));
        EXPECT_EQ(refused.owner, dialog);
        EXPECT_EQ(monitor.settings.minimumFreeK[C], 4000u);
        // The check of E: outlived the refusal and is taken by the second OK.
        EXPECT_EQ(monitor.settings.driveMask, before.driveMask | 1u << E);
    }
}

// A drive over about 95 GiB starts with a minimum above 9999999 K; it can
// be raised up to the drive's size and lowered, by the arrows or typed,
// with a unit or without.
TEST_F(DialogTest, MinimumsRunFromOneToTheDrivesSizeAndMayBeTypedWithAUnit) {
    // TakeTyped() leaves the boxes to its caller. These answers hold for the whole test, because
    // some texts are refused and others lead to the save question.
    user.on_box("Save current settings?").press("No").always();
    user.on_box("Minimum size outside valid range").press("OK").always();
    struct Case {
        uint64_t total;  // bytes
        std::string typed;
        std::optional<ULONG> taken;
    };
    const uint64_t disk = 264212080 * KiB;  // 252 GiB, whose default minimum is 26421208 K
    // Units count in steps of 1024 from K: 20G is 20971520 and 500m is 512000, with either case
    // and with blanks allowed. 1.5T is too much for the smaller disk and fits the larger one. 4T
    // would be 4294967296, one more than the record holds, and is taken as the limit.
    const Case cases[] = {
        {disk, "26421208", 26421208},
        {disk, "26421209", 26421209},
        {disk, "12345679", 12345679},
        {disk, "9999999", 9999999},
        {disk, "264212080", 264212080},  // the whole drive
        {disk, "264212081", std::nullopt},
        {disk, "20G", 20 * 1048576},
        {disk, "500m", 500 * 1024},
        {disk, "2048K", 2048},
        {disk, " 20 GiB ", 20 * 1048576},
        {disk, "1.5T", std::nullopt},
        {8 * TiB, "1.5T", 1610612736},
        {8 * TiB, "4294967295", 4294967295u},
        // A size with a unit that shows as the limit does is the limit.
        {8 * TiB, "4T", 4294967295u},
        {100 * MiB, "1G", 1048576},  // a small drive's limit is still 9999999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + ": \"" + c.typed + "\"");
        drives->set('C', {c.total, c.total / 2, "HOME"});
        EXPECT_EQ(TakeTyped(c.typed), c.taken);
    }

    // The arrows go past 9999999 both ways.
    drives->set('C', {disk, disk / 2, "HOME"});
    // Each pair is two single steps apart, since the key is pressed twice: 9999999 becomes
    // 10000001 on the way up, and 10000001 becomes 9999999 on the way down.
    for (auto [stored, vk, shown] : {std::tuple{9999999u, VK_UP, 10000001}, {26421208u, VK_UP, 26421210},
                                     {26421208u, VK_DOWN, 26421206}, {10000001u, VK_DOWN, 9999999}}) {
        SCOPED_TRACE(stored);
        monitor.settings = Sample();
        monitor.settings.minimumFreeK[C] = stored;
        LONG after = 0;
        // vk comes from a structured binding and is given to the lambda as a copy of its own.
        user.on_window(DLG_DRIVELIMITS).then([&, vk = vk](ScriptedUser& u, HWND dlg) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_DRIVEMINIMUM + C));
            u.key(dlg, vk);
            u.key(dlg, vk);
            after = u.spin_value(dlg, DID_DRIVEMINIMUM + C);
        }).press("OK");
        Run(DLG_DRIVELIMITS);
        EXPECT_EQ(after, shown);
        // The number the arrows reached must also be the one OK stores, beyond 9999999 as well.
        EXPECT_EQ(monitor.settings.minimumFreeK[C], ULONG(shown));
    }
}

// With readable sizes the field shows the minimum with its unit, an arrow
// goes to the next size shown, and a minimum left alone is kept exactly.
TEST_F(DialogTest, ReadableMinimumsShowTheirUnitAndTheArrowsGoFromSizeToSize) {
    user.on_box("Save current settings?").press("No").always();
    drives->set('C', {264212080 * KiB, 100 * GiB, "HOME"});
    struct Case {
        const char* what;
        SizeUnits units;
        ULONG stored;
        Act act;
        const char* shown;
        ULONG taken;
    };
    // Makes a step that types a text, if there is one, and then presses the keys in turn. It
    // captures by value because the step runs after this call has returned. Without a text the
    // field is not touched, which is what "left alone" needs.
    const auto keys = [](std::vector<USHORT> vks, std::string typed = "") {
        return [=](ScriptedUser& u, HWND dlg) {
            if (!typed.empty()) u.set_text(dlg, DID_DRIVEMINIMUM + C, typed);
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_DRIVEMINIMUM + C));
            for (USHORT vk : vks) u.key(dlg, vk);
        };
    };
    const auto leave = [](std::string typed) {
        return [=](ScriptedUser& u, HWND dlg) {
            u.set_text(dlg, DID_DRIVEMINIMUM + C, typed);
            // Tab takes the focus away, and only then does the field show the typed size in its
            // own form.
            u.key(dlg, VK_TAB);
        };
    };
    const SizeUnits readable = SizeUnits::readable, k = SizeUnits::kilobytes;
    // An arrow moves by one in the last digit shown. 26421208 K read 25.2 GiB, and up gives 25.3
    // GiB, which is 25.3 * 1048576 rounded to 26528973. Below 1 MiB the step is 1 KiB. A typed
    // 30000000 shows as 28.6 GiB but is stored as typed, since the rounding is only for display.
    const Case cases[] = {
        {"left alone", readable, 26421208, keys({}), "25.2 GiB", 26421208},
        {"up", readable, 26421208, keys({VK_UP}), "25.3 GiB", 26528973},
        {"down twice", readable, 26421208, keys({VK_DOWN, VK_DOWN}), "25.0 GiB", 26214400},
        {"down into KiB", readable, 1024, keys({VK_DOWN}), "1023 KiB", 1023},
        {"up into MiB", readable, 1023, keys({VK_UP}), "1.00 MiB", 1024},
        {"down at the least", readable, 1, keys({VK_DOWN}), "1 KiB", 1},
        {"up at the drive's size", readable, 264212080, keys({VK_UP}), "252 GiB", 264212080},
        {"typed, then up", readable, 26421208, keys({VK_UP}, "20G"), "20.1 GiB", 21076378},
        {"typed, then left", readable, 26421208, leave("20g"), "20.0 GiB", 20971520},
        {"typed in K, then left", readable, 26421208, leave("30000000"), "28.6 GiB", 30000000},
        // In K the field shows the number, and a size typed with a unit is
        // spun from.
        {"K: typed, then up", k, 26421208, keys({VK_UP}, "20G"), "20971521", 20971521},
        {"K: typed, then left", k, 26421208, leave("1.5G"), "1572864", 1572864},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor.sizeUnits = c.units;
        monitor.settings = Sample();
        monitor.settings.minimumFreeK[C] = c.stored;
        std::string shown;
        user.on_window(DLG_DRIVELIMITS).then(c.act).then([&](ScriptedUser& u, HWND dlg) {
            // Read after the keys but before OK, while the field still exists.
            shown = u.text_of(dlg, DID_DRIVEMINIMUM + C);
        }).press("OK");
        EXPECT_EQ(Run(DLG_DRIVELIMITS), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(shown, c.shown);
        // The text and the stored number are judged apart, because many numbers of K share one
        // readable text.
        EXPECT_EQ(monitor.settings.minimumFreeK[C], c.taken);
    }
}

// The first case starts by checking what the dialog shows for Sample(), then changes every control
// to something else, so a control that is not read on OK leaves a difference.
TEST_F(DialogTest, PreferencesOkTakesTheIntervalAndTheBoxes) {
    struct Case {
        const char* what;
        Act act;
        ULONG interval, repeat, letter, label;
        SizeUnits units;
    };
    const Case cases[] = {
        {"every control changed",
         [](ScriptedUser& u, HWND dlg) {
             EXPECT_EQ(u.spin_value(dlg, DID_INTERVAL), 5);
             EXPECT_TRUE(u.checked(dlg, DID_REPEATALARMS));
             EXPECT_TRUE(u.checked(dlg, DID_SHOWLETTER));
             EXPECT_FALSE(u.checked(dlg, DID_SHOWLABEL));
             EXPECT_FALSE(u.checked(dlg, DID_READABLESIZES));
             u.set_text(dlg, DID_INTERVAL, "15");
             u.check(dlg, "Repeat alarms", false);
             u.check(dlg, "Show Drive Letter", false);
             u.check(dlg, "Show Volume Label");
             u.check(dlg, "Show sizes in KiB, MiB, GiB, TiB");
         },
         15, 0, 0, 1, SizeUnits::readable},
        {"spun to the top", [](ScriptedUser& u, HWND dlg) { u.set_text(dlg, DID_INTERVAL, "59");
             // From 59 the first press reaches 60 and the second must stay there. The keys go to
             // the interval field, which has the focus.
             u.key(dlg, VK_UP);
             u.key(dlg, VK_UP);
         }, 60, 1, 1, 0, SizeUnits::kilobytes},
        {"blanks around it", [](ScriptedUser& u, HWND dlg) { u.set_text(dlg, DID_INTERVAL, " 7"); }, 7, 1, 1, 0,
         SizeUnits::kilobytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monitor.settings = Sample();
        // The units are not part of the record, so they are reset and compared on their own.
        monitor.sizeUnits = SizeUnits::kilobytes;
        OkAndAnswer(DLG_PREFERENCES, c.act, "No");
        MonitorSettings want = Sample();
        want.checkInterval = c.interval;
        want.repeatAlarms = c.repeat;
        want.showDriveLetter = c.letter;
        want.showVolumeLabel = c.label;
        EXPECT_TRUE(Same(monitor.settings, want)) << "interval " << monitor.settings.checkInterval;
        EXPECT_EQ(monitor.sizeUnits, c.units);
    }
}

// As Drive limits refuses a minimum: a box that names the range, the
// focus back on the field, the dialog open and nothing taken, the boxes
// beside it included.
TEST_F(DialogTest, PreferencesRefusesAnIntervalItCannotTakeWithTheDialogLeftOpen) {
    // 61 and 0 lie just outside the range at either end; the others are no number, a number with
    // something behind it, and nothing at all.
    for (const char* typed : {"99", "61", "0", "ab", "1x", ""}) {
        SCOPED_TRACE(std::string("\"") + typed + "\"");
        monitor.settings = Sample();
        monitor.sizeUnits = SizeUnits::kilobytes;
        HWND dialog = 0;
        size_t boxes = user.boxes().size();
        user.on_window(DLG_PREFERENCES)
            .then([&](ScriptedUser& u, HWND dlg) {
                dialog = dlg;
                // These two boxes are changed along with the bad interval to show that one refused
                // field holds back the others too.
                u.check(dlg, "Repeat alarms", false);
                u.check(dlg, "Show sizes in KiB, MiB, GiB, TiB");
                u.set_text(dlg, DID_INTERVAL, typed);
            })
            .press("OK")
            .then([&](ScriptedUser& u, HWND dlg) {
                EXPECT_TRUE(WinIsWindowVisible(dlg)) << "the dialog stays";
                EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg, DID_INTERVAL));
                // Unlike the arrows, which stop at a limit, OK does not move a typed number to the
                // nearest one.
                EXPECT_EQ(u.text_of(dlg, DID_INTERVAL), typed) << "what was typed stays to be put right";
                EXPECT_TRUE(Same(monitor.settings, Sample())) << "nothing reached the record";
                EXPECT_EQ(monitor.sizeUnits, SizeUnits::kilobytes);
                EXPECT_EQ(u.boxes().size(), boxes + 1) << "no save question yet";
                u.set_text(dlg, DID_INTERVAL, "12");
            })
            .press("OK");
        user.on_box("check interval").press("OK");
        user.on_box("Save current settings?").press("No");
        EXPECT_EQ(Run(DLG_PREFERENCES), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(user.answers_left(), 0);

        ASSERT_EQ(user.boxes().size(), boxes + 2);
        const auto& refused = user.boxes()[boxes];
        EXPECT_EQ(refused.text, "The check interval must be a whole number of seconds from 1 to 60.");
        EXPECT_EQ(refused.title, "Orvane");
        EXPECT_EQ(refused.style, ULONG(MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE));
        EXPECT_EQ(refused.owner, dialog);
        EXPECT_EQ(monitor.settings.checkInterval, 12u);
        // The second OK takes the boxes as they were set before the refusal, so the user need not
        // set them again.
        EXPECT_EQ(monitor.settings.repeatAlarms, 0u);
        EXPECT_EQ(monitor.sizeUnits, SizeUnits::readable);
    }
}

TEST_F(DialogTest, ProfileThatCannotBeWrittenIsNamedWithTheReasonAndTheSettingsStayInForce) {
    // A regular file used as a folder further down: a path below it fails with ENOTDIR, while a
    // path in a folder that does not exist fails with ENOENT.
    std::ofstream(dir / "plain") << "x";
    struct Case {
        ULONG dialog;
        std::filesystem::path profile;
        int error;
        Act act;
    };
    const Case cases[] = {
        {DLG_PREFERENCES, dir / "gone" / "ORVMON.INI", ENOENT,
         [](ScriptedUser& u, HWND dlg) { u.set_text(dlg, DID_INTERVAL, "20"); }},
        {DLG_DRIVELIMITS, dir / "plain" / "ORVMON.INI", ENOTDIR,
         [](ScriptedUser& u, HWND dlg) { u.check(dlg, "D:", false); }},
    };
    // The fixture's own profile is set aside, because each case puts another handle in its place
    // and closes it. It has to be back at the end, as the fixture's destructor closes whatever
    // monitor.profile then holds.
    HINI kept = monitor.profile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        monitor.profile = PrfOpenProfile(session.hab(), c.profile.c_str());
        monitor.profilePath = c.profile.string();
        monitor.settings = Sample();
        HWND dialog = 0;
        size_t boxes = user.boxes().size();
        user.on_window(c.dialog).then([&](ScriptedUser&, HWND dlg) { dialog = dlg; }).then(c.act).press("OK");
        // Two boxes follow each other: the save question, and after Yes the report that the
        // writing failed. The dialog still ends with DID_OK.
        user.on_box("Save current settings?").press("Yes");
        user.on_box("could not be saved").press("OK");
        EXPECT_EQ(Run(c.dialog), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(user.answers_left(), 0);

        ASSERT_EQ(user.boxes().size(), boxes + 2);
        const auto& failed = user.boxes().back();
        EXPECT_EQ(failed.text, "The settings could not be saved in " + c.profile.string() + ": " +
                                   std::strerror(c.error) + ". They apply until you close Orvane.");
        EXPECT_EQ(failed.title, "Orvane");
        EXPECT_EQ(failed.owner, dialog);
        EXPECT_EQ(failed.style, ULONG(MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE));
        // Only the saving failed. The record in memory has the new values, which is what the
        // message tells the user.
        EXPECT_FALSE(Same(monitor.settings, Sample())) << "the change is in force";
        PrfCloseProfile(monitor.profile);
    }
    monitor.profile = kept;
}

TEST_F(DialogTest, DriveLimitsTabsInTemplateOrderPastTheTexts) {
    // Sets bits 0 to 25, all the drives. A disabled field would be passed over by Tab and drop out
    // of the order.
    monitor.settings.driveMask = (1u << 26) - 1;  // every field enabled, so every one is a stop
    std::vector<ULONG> order;
    user.on_window(DLG_DRIVELIMITS).then([&](ScriptedUser& u, HWND dlg) {
        // There are 26 boxes, 26 fields and 3 buttons, 55 stops in all. The 56th has to be the
        // first one again.
        for (int i = 0; i < 56; ++i) {
            order.push_back(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID));
            u.key(dlg, VK_TAB);
        }
    }).key(VK_ESC);
    Run(DLG_DRIVELIMITS);
    std::vector<ULONG> want;
    // The first six drives go box, field, box, field. After the buttons come the boxes of the next
    // fourteen drives and then their fields, and the last six follow in the same way.
    for (int n = 0; n < 6; ++n) want.insert(want.end(), {DID_DRIVECHECK + n, DID_DRIVEMINIMUM + n});
    want.insert(want.end(), {DID_OK, DID_CANCEL, DID_DIALOGHELP});
    for (int n = 6; n < 20; ++n) want.push_back(DID_DRIVECHECK + n);
    for (int n = 6; n < 20; ++n) want.push_back(DID_DRIVEMINIMUM + n);
    for (int n = 20; n < 26; ++n) want.push_back(DID_DRIVECHECK + n);
    for (int n = 20; n < 26; ++n) want.push_back(DID_DRIVEMINIMUM + n);
    want.push_back(want.front());  // and round again
    EXPECT_EQ(order, want);
}

// Compares every control with its place in dialog units, which depend on the font, so no pel
// counts are written down here.
TEST_F(DialogTest, DriveLimitsControlsLieWhereTheirDialogUnitsPutThem) {
    struct Item {
        ULONG id;
        LONG x, y, cx, cy;
        const char* text;  // nullptr: a field, which shows its value
    };
    std::vector<Item> items;
    // Static, because the items keep only pointers to these texts and use them later, when the
    // dialog is open.
    static const std::string letters[26] = {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:",
                                            "N:", "O:", "P:", "Q:", "R:", "S:", "T:", "U:", "V:", "W:", "X:", "Y:", "Z:"};
    for (int n = 0; n < 26; ++n) {
        // Columns of ten drives, 112 units apart, and rows 12 units apart. y counts from the
        // bottom edge, so it falls from row to row: E:, number 4, is in column 0 and row 4 at y =
        // 96. W:, number 22, has a wider box than the others.
        LONG c = n / 10, r = n % 10;
        items.push_back({ULONG(DID_DRIVECHECK + n), 12 + 112 * c, 144 - 12 * r, n == 22 ? 24 : 20, 10, letters[n].c_str()});
        items.push_back({ULONG(DID_DRIVEMINIMUM + n), 48 + 112 * c, 144 - 12 * r, 64, 12, nullptr});
    }
    // The buttons and the column headings. The three pairs of headings are not evenly spaced, so
    // their places are listed one by one.
    items.insert(items.end(), {
                                  {DID_OK, 4, 12, 51, 14, "OK"},
                                  {DID_CANCEL, 60, 12, 51, 14, "Cancel"},
                                  {DID_DIALOGHELP, 112, 12, 51, 14, "Help"},
                                  {101, 8, 156, 45, 8, "Drives"},
                                  {102, 48, 156, 56, 8, "Min. Space"},
                                  {117, 120, 156, 45, 8, "Drives"},
                                  {118, 160, 156, 60, 8, "Min. Space"},
                                  {109, 232, 156, 36, 8, "Drives"},
                                  {110, 272, 156, 52, 8, "Min. Space"},
                              });
    user.on_window(DLG_DRIVELIMITS).then([&](ScriptedUser& u, HWND dlg) {
        platform::controls::DialogUnits du = platform::controls::dialog_units(dlg);
        // Checked with ASSERT because with a width of 0 the expected places would all collapse and
        // say nothing.
        ASSERT_GT(du.char_width, 0);
        LONG cw = du.char_width, ch = du.char_height;
        LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
        for (const Item& it : items) {
            SCOPED_TRACE(it.id);
            SWP swp{};
            ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, it.id), &swp));
            // A horizontal unit is a quarter of the character width and a vertical one an eighth
            // of its height. The product is formed before the division, since dividing first would
            // lose the remainder. Places count from the frame's corner, hence the border.
            EXPECT_EQ(swp.x, border + it.x * cw / 4);
            EXPECT_EQ(swp.y, border + it.y * ch / 8);
            EXPECT_EQ(swp.cx, it.cx * cw / 4);
            EXPECT_EQ(swp.cy, it.cy * ch / 8);
            if (it.text) {
                EXPECT_EQ(u.text_of(dlg, it.id), it.text);
            }
        }
        // The frame: 340 x 167 inside its border and title bar, at (3, 12)
        // from the client's corner: the template's 325 and the 16 its
        // fields grew by, so they hold ten digits.
        SWP frame{}, client{};
        WinQueryWindowPos(dlg, &frame);
        WinQueryWindowPos(monitor.frame, &client);
        EXPECT_EQ(frame.cx, 340 * cw / 4 + 2 * border);
        EXPECT_EQ(frame.cy, 167 * ch / 8 + 2 * border + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
        EXPECT_EQ(frame.x, client.x + 3 * cw / 4);
        EXPECT_EQ(frame.y, client.y + 12 * ch / 8);
    }).key(VK_ESC);
    Run(DLG_DRIVELIMITS);
}

// The largest minimum, 4294967295, shows whole at every font size: every
// pel of its ten digits is drawn, none cut off at the end of the field or
// painted over by its arrows.
TEST_F(DialogTest, TheLargestMinimumShowsWholeInItsFieldAtEverySize) {
    // Set before the dialog opens, so the first size shows the number as it came from the record.
    monitor.settings.minimumFreeK[C] = 4294967295u;
    struct Size {
        const char* name;
        std::vector<char> keys;  // with Ctrl, from the size before
        LONG em;
    };
    // The sizes build on each other in one open dialog: three steps down from the default give 9,
    // then 0 goes back to the default and four steps up give 20.
    const Size sizes[] = {
        {"default", {}, 12}, {"smallest", {'-', '-', '-'}, 9}, {"large", {'0', '+', '+', '+', '+'}, 20}};
    const std::string widest = "4294967295";
    user.on_window(DLG_DRIVELIMITS).then([&](ScriptedUser&, HWND dlg) {
        HWND field = WinWindowFromID(dlg, DID_DRIVEMINIMUM + C);
        for (const Size& size : sizes) {
            SCOPED_TRACE(size.name);
            for (char k : size.keys) session.key(dlg, 0, static_cast<uint8_t>(k), platform::mod_ctrl);
            const platform::gpi::Font& font = platform::gpi::window_font(field);
            // Makes sure the keys changed the font; otherwise the same size would be measured
            // three times.
            ASSERT_EQ(font.metrics.lEmHeight, size.em);
            // The pels the ten digits should cover, added up from the runs of each glyph in the
            // font the field really uses.
            int glyph_pels = 0;
            for (unsigned char ch : widest)
                for (const platform::gpi::GlyphRun& r : font.glyphs[ch].runs) glyph_pels += r.x1 - r.x0;
            session.run_until_idle();
            platform::Surface shown = session.capture(field);
            // The same field without its text is the picture to compare with. Every pel that
            // differs between the two was drawn by the digits, so border, background and arrows
            // cancel out.
            WinSetWindowText(field, "");
            session.run_until_idle();
            platform::Surface empty = session.capture(field);
            // Puts the number back for the next size. The value does not fit a signed LONG, so the
            // text is compared to be sure it was taken as unsigned.
            WinSendMsg(field, SPBM_SETCURRENTVALUE, MPFROMLONG(4294967295u), nullptr);
            ASSERT_EQ(platform::controls::window_text(field), widest);
            int drawn = 0;
            for (int y = 0; y < shown.height; ++y)
                for (int x = 0; x < shown.width; ++x) drawn += shown.at(x, y) != empty.at(x, y);
            // Equality is needed here: a digit cut off at the edge or covered by the arrows leaves
            // fewer pels than the glyphs have.
            EXPECT_EQ(drawn, glyph_pels);
        }
    }).key(VK_ESC);
    Run(DLG_DRIVELIMITS);
}

TEST_F(DialogTest, AboutBoxHasNoTitleBarAndClosesByOkOrEsc) {
    for (bool by_esc : {false, true}) {
        SCOPED_TRACE(by_esc ? "Esc" : "OK");
        user.on_window(DLG_ABOUT).then([&](ScriptedUser& u, HWND dlg) {
            // A control that is not there gives a null handle, so these check that the frame was
            // made without a title bar and a system menu.
            EXPECT_FALSE(WinWindowFromID(dlg, FID_TITLEBAR));
            EXPECT_FALSE(WinWindowFromID(dlg, FID_SYSMENU));
            platform::controls::DialogUnits du = platform::controls::dialog_units(dlg);
            SWP frame{};
            WinQueryWindowPos(dlg, &frame);
            // The interior is 161 units high with a border above and below. The frame of Drive
            // limits has the height of a title bar on top of that.
            EXPECT_EQ(frame.cy, 161 * du.char_height / 8 + 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYDLGFRAME))
                << "no title row above the interior";
            EXPECT_TRUE(u.find_control(dlg, "Orvane Version 1.2"));
            if (by_esc)
                u.key(dlg, VK_ESC);
            else
                u.press(dlg, "OK");
        });
        // Esc ends this box with DID_OK as well, whereas the other two dialogs answer Esc with
        // DID_CANCEL.
        EXPECT_EQ(Run(DLG_ABOUT), static_cast<ULONG>(DID_OK));
        EXPECT_EQ(user.answers_left(), 0);
    }
}

// Whole pictures, where the look is the point; ORVANE_UPDATE_GOLDENS=1
// rewrites them (see the README).
TEST_F(DialogTest, DialogsLookAsTheirGoldenPictures) {
    // A fixed size and label for C:, so the pictures do not depend on the disks of the machine.
    drives->set('C', {100 * MiB, 50 * MiB, "HOME"});
    for (auto [id, name] : {std::pair{DLG_DRIVELIMITS, "drive_limits"}, {DLG_PREFERENCES, "preferences"},
                            {DLG_ABOUT, "about"}}) {
        SCOPED_TRACE(name);
        // The name is copied into the step as a string, and the picture is looked up under it in
        // the fixtures folder.
        user.on_window(id).then([&, name = std::string(name)](ScriptedUser&, HWND dlg) {
            // Lets all pending painting finish, so the capture does not catch a half-drawn dialog.
            session.run_until_idle();
            EXPECT_TRUE(platform::testing::MatchesGolden(session.capture(dlg),
                                                         std::string(FIXTURES_DIR) + "/monitor/" + name + ".png"));
        }).key(VK_ESC);
        // The return value is left unjudged, since the way each dialog closes has tests of its
        // own.
        Run(id);
    }
}

}  // namespace
