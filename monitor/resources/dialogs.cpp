#include "resources/dialogs.h"

#include "resources/monitor_resources.h"

namespace {

constexpr ULONG frameStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
constexpr ULONG textStyle = WS_VISIBLE | SS_TEXT | DT_MNEMONIC;
constexpr ULONG okStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT;
constexpr ULONG cancelStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr ULONG helpStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP;
constexpr ULONG checkStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
constexpr LONG minimumFieldWidth = 64;

constexpr PCSZ driveCheckText[26] = {"A:", "B:", "C:", "D:", "E:", "F:", "G:", "H:", "I:", "J:", "K:", "L:", "M:",
                                     "N:", "O:", "P:", "Q:", "R:", "S:", "T:", "U:", "V:", "W:", "X:", "Y:", "Z:"};
// A spin button's text names it for whoever reads the template; the field
// itself shows its value. Only the first two have a dot after "Min".
constexpr PCSZ driveSpinText[26] = {"Min. A:", "Min. B:", "Min C:", "Min D:", "Min E:", "Min F:", "Min G:",
                                    "Min H:",  "Min I:",  "Min J:", "Min K:", "Min L:", "Min M:", "Min N:",
                                    "Min O:",  "Min P:",  "Min Q:", "Min R:", "Min S:", "Min T:", "Min U:",
                                    "Min V:",  "Min W:",  "Min X:", "Min Y:", "Min Z:"};

// Ten drives a column, A: at the top of the first; W: is wider than the rest.
DLGITEMTEMPLATE DriveCheck(int n) {
    int c = n / 10, r = n % 10;
    return {WC_BUTTON, LONG(DID_DRIVECHECK + n), driveCheckText[n], 12 + 112 * c, 144 - 12 * r, n == 22 ? 24 : 20, 10,
            checkStyle};
}

// Wide enough for the largest minimum, 4294967295, beside the arrows at any
// font size. It takes any character, as a size may be typed with its unit
// ("20G"); the dialog judges what was typed.
DLGITEMTEMPLATE DriveSpin(int n) {
    int c = n / 10, r = n % 10;
    return {WC_SPINBUTTON, LONG(DID_DRIVEMINIMUM + n), driveSpinText[n], 48 + 112 * c, 144 - 12 * r,
            minimumFieldWidth, 12, WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_JUSTLEFT};
}

// The template's order is the tab order, and it is not by column: A: to F:
// each with its minimum, the buttons, then G: to T:'s boxes before their
// minimums, and U: to Z: the same with the last column's headings between.
DLGTEMPLATE MakeDriveLimits() {
    // The last column's fields end 4 units inside the frame.
    DLGTEMPLATE t{"Drive limits", DLG_DRIVELIMITS, 3, 12, 272 + minimumFieldWidth + 4, 167, frameStyle,
                  FCF_TITLEBAR | FCF_SYSMENU, {}};
    auto& items = t.items;
    for (int n = 0; n < 6; ++n) {
        items.push_back(DriveCheck(n));
        items.push_back(DriveSpin(n));
    }
    items.push_back({WC_BUTTON, DID_OK, "OK", 4, 12, 51, 14, okStyle});
    items.push_back({WC_BUTTON, DID_CANCEL, "Cancel", 60, 12, 51, 14, cancelStyle});
    items.push_back({WC_BUTTON, DID_DIALOGHELP, "Help", 112, 12, 51, 14, helpStyle});
    items.push_back({WC_STATIC, DID_DRIVESHEADING1, "Drives", 8, 156, 45, 8, textStyle});
    items.push_back({WC_STATIC, DID_MINIMUMHEADING1, "Min. Space", 48, 156, 56, 8, textStyle});
    for (int n = 6; n < 20; ++n) items.push_back(DriveCheck(n));
    for (int n = 6; n < 20; ++n) items.push_back(DriveSpin(n));
    for (int n = 20; n < 26; ++n) items.push_back(DriveCheck(n));
    items.push_back({WC_STATIC, DID_DRIVESHEADING2, "Drives", 120, 156, 45, 8, textStyle});
    items.push_back({WC_STATIC, DID_MINIMUMHEADING2, "Min. Space", 160, 156, 60, 8, textStyle});
    for (int n = 20; n < 26; ++n) items.push_back(DriveSpin(n));
    items.push_back({WC_STATIC, DID_DRIVESHEADING3, "Drives", 232, 156, 36, 8, textStyle});
    items.push_back({WC_STATIC, DID_MINIMUMHEADING3, "Min. Space", 272, 156, 52, 8, textStyle});
    return t;
}

const DLGTEMPLATE driveLimits = MakeDriveLimits();

// The interval takes any character as it is typed; only OK judges it. The
// units box has a row of its own below the others, which stand 16 units
// higher than they first did to make room for it.
const DLGTEMPLATE preferences = {
    "Preferences", DLG_PREFERENCES, 10, 82, 245, 108, frameStyle, FCF_TITLEBAR | FCF_SYSMENU,
    {
        {WC_SPINBUTTON, DID_INTERVAL, "Timer", 28, 79, 48, 12,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | SPBS_MASTER | SPBS_JUSTLEFT},
        {WC_BUTTON, DID_REPEATALARMS, "Repeat alarms", 28, 61, 86, 10, checkStyle},
        {WC_BUTTON, DID_SHOWLETTER, "Show Drive Letter", 124, 61, 104, 10, checkStyle},
        {WC_BUTTON, DID_SHOWLABEL, "Show Volume Label", 124, 45, 104, 10, checkStyle},
        {WC_BUTTON, DID_READABLESIZES, "Show sizes in KiB, MiB, GiB, TiB", 28, 29, 200, 10, checkStyle},
        {WC_BUTTON, DID_OK, "OK", 4, 9, 51, 14, okStyle},
        {WC_BUTTON, DID_CANCEL, "Cancel", 60, 9, 51, 14, cancelStyle},
        {WC_BUTTON, DID_DIALOGHELP, "Help", 116, 9, 51, 14, helpStyle},
        {WC_STATIC, DID_INTERVALLABEL, "Check interval (seconds)", 84, 81, 108, 8,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | SS_TEXT | DT_MNEMONIC},
    }};

// No frame controls at all: no title bar, no system menu, so only its OK
// button and Esc close it.
const DLGTEMPLATE about = {
    "About", DLG_ABOUT, 38, 26, 202, 161, frameStyle, 0,
    {
        {WC_STATIC, -1, "Orvane Version 1.2", 37, 143, 130, 8, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER},
        {WC_STATIC, ID_MAIN, "#1", 90, 76, 22, 16, WS_VISIBLE | WS_GROUP | SS_ICON},
        {WC_STATIC, ID_PRODUCTBITMAP, "#104", 36, 36, 132, 24, WS_VISIBLE | WS_GROUP | SS_BITMAP},
        {WC_BUTTON, DID_OK, "OK", 12, 8, 51, 14, okStyle},
    }};

// At most 79 characters each. 352 gets the profile's path and the system's
// reason where its %s stand; 354, which follows 351 in its box, the drive
// and its two limits.
constexpr MESSAGETEMPLATE messages[] = {
    {MSG_SETTINGSNOTSAVED, "The settings could not be saved in %s: %s. They apply until you close Orvane."},
    {MSG_INTERVALRANGE, "The check interval must be a whole number of seconds from 1 to 60."},
    {MSG_MINIMUMLIMITS, "The minimum of drive %s is from %s to %s."},
};

}  // namespace

void RegisterMonitorDialogs() {
    PlatformRegisterDialog(DLG_DRIVELIMITS, driveLimits);
    PlatformRegisterDialog(DLG_PREFERENCES, preferences);
    PlatformRegisterDialog(DLG_ABOUT, about);
    PlatformRegisterMessages(messages);
}
