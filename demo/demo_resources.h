// The demo's menu, dialog and message boxes. The end-to-end tests lay the
// same windows out headless to know where on the screen a user would click.
#pragma once

#include "pmctl.h"
#include "pmres.h"

namespace demo {

// The five box commands run from 120 to 124 by counting on from cmdBoxOk, so one inserted among
// them renumbers those after it; there is room up to 129 before cmdAbout.
enum : USHORT {
    idMain = 1,
    idDialogsMenu = 10,
    idHelpMenu = 20,
    idControls = 100,
    cmdControls = 110,
    cmdBoxOk = 120,
    cmdBoxQuestion,
    cmdBoxWarning,
    cmdBoxError,
    cmdBoxLong,
    cmdAbout = 130,
    idBoxes = 106,
    idName = 201,
    idInterval = 202,
    idMinimum = 203,
    idRepeat = 204,
    idLetters = 205,
};

// The main window's frame controls; its menu is mainMenu.
inline constexpr ULONG frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                    FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;

// An id of -1 marks entries that no code looks up. The overview item is MIS_SYSCOMMAND, so
// choosing it sends WM_SYSCOMMAND and it never reaches the WM_COMMAND case of DemoWndProc.
inline const MENUTEMPLATE mainMenu = {{
    {idDialogsMenu, MIS_TEXT | MIS_SUBMENU, 0, "~Dialogs",
     {
         {cmdControls, MIS_TEXT, 0, "~Every control...", {}},
         {-1, MIS_SEPARATOR, 0, nullptr, {}},
         {cmdBoxOk, MIS_TEXT, 0, "~Information box", {}},
         {cmdBoxQuestion, MIS_TEXT, 0, "~Question box", {}},
         {cmdBoxWarning, MIS_TEXT, 0, "~Warning box (system modal)", {}},
         {cmdBoxError, MIS_TEXT, 0, "E~rror box", {}},
         {cmdBoxLong, MIS_TEXT, 0, "~Long message", {}},
     }},
    {idHelpMenu, MIS_TEXT | MIS_SUBMENU | MIS_HELP, 0, "~Help",
     {
         {SC_HELPEXTENDED, MIS_SYSCOMMAND, 0, "~Overview", {}},
         {-1, MIS_SEPARATOR, 0, nullptr, {}},
         {cmdAbout, MIS_TEXT, 0, "~Product information", {}},
         {-1, MIS_TEXT, MIA_DISABLED, "Disabled item", {}},
     }},
}};

// DT_MNEMONIC turns the ~ in a label into an underlined letter; the centred line, which has no ~,
// spells out its own style without it.
inline const ULONG textStyle = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;

// Positions are in dialog units from the bottom left corner, so the name at y 100 is the top row
// and the buttons at y 6 the bottom one. The order of the items is also the order of the Tab key.
// OK opens a group that Cancel and Help join, which lets the arrow keys move among the three.
// BS_HELP makes the Help button send WM_HELP instead of WM_COMMAND.
inline const DLGTEMPLATE controlsDialog = {
    "Every control", idControls, 30, 30, 240, 120, WS_VISIBLE | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
    {
        {WC_STATIC, -1, "~Name:", 8, 100, 50, 8, textStyle},
        {WC_ENTRYFIELD, idName, "", 70, 100, 150, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL},
        {WC_STATIC, -1, "~Interval (1-60):", 8, 82, 60, 8, textStyle},
        {WC_SPINBUTTON, idInterval, "", 70, 80, 48, 12, WS_VISIBLE | WS_TABSTOP | WS_GROUP | SPBS_MASTER | SPBS_JUSTLEFT},
        {WC_STATIC, -1, "~Minimum K:", 8, 64, 60, 8, textStyle},
        {WC_SPINBUTTON, idMinimum, "", 70, 62, 60, 12,
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | SPBS_MASTER | SPBS_JUSTLEFT | SPBS_NUMERICONLY},
        {WC_BUTTON, idRepeat, "~Repeat alarms", 8, 44, 90, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {WC_BUTTON, idLetters, "Show ~drive letters", 110, 44, 100, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
        {WC_STATIC, -1, "Centred text", 8, 28, 224, 8, WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER},
        {WC_BUTTON, DID_OK, "OK", 8, 6, 51, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
        {WC_BUTTON, DID_CANCEL, "Cancel", 64, 6, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {WC_BUTTON, 998, "Help", 120, 6, 51, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP},
    }};

// The boxes of the Dialogs menu, all with this title and window id idBoxes.
inline constexpr PCSZ boxTitle = "Demo";
// Ties a menu command to the box it opens. A new box takes an enumerator, a menu item and a row in
// boxes, but no new case in DemoWndProc, which hands the commands it doesn't name to ShowBox.
struct DemoBox {
    USHORT cmd;
    PCSZ text;
    ULONG style;
};
// Each cmd may stand in one row only: ShowBox goes on after a match, so a second row with the same
// cmd would open another box once the first is answered.
inline const DemoBox boxes[] = {
    {cmdBoxOk, "Installation canceled by operator!", MB_OK | MB_ICONASTERISK | MB_MOVEABLE},
    {cmdBoxQuestion, "Save current settings?", MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE},
    {cmdBoxWarning, "Remaining space on drive C is 1234K", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE},
    {cmdBoxError, "Failed to load help manager", MB_OK | MB_ICONHAND},
    {cmdBoxLong,
     "A longer message, wrapped over several lines so that the box keeps a readable width; "
     "Esc picks Cancel, Enter the default button.",
     MB_OKCANCEL | MB_ICONASTERISK | MB_MOVEABLE | MB_HELP},
};

}  // namespace demo
