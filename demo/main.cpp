// The platform's controls to try by hand: a standard window whose menu
// opens a dialog with every control and each kind of message box.
#include "pmctl.h"
#include "pmgpi.h"
#include "pmres.h"

namespace {

enum : USHORT {
    idMain = 1,
    idControls = 100,
    cmdControls = 110,
    cmdBoxOk = 120,
    cmdBoxQuestion,
    cmdBoxWarning,
    cmdBoxError,
    cmdBoxLong,
    cmdAbout = 130,
    idName = 201,
    idInterval = 202,
    idMinimum = 203,
    idRepeat = 204,
    idLetters = 205,
};

const MENUTEMPLATE mainMenu = {{
    {10, MIS_TEXT | MIS_SUBMENU, 0, "~Dialogs",
     {
         {cmdControls, MIS_TEXT, 0, "~Every control...", {}},
         {-1, MIS_SEPARATOR, 0, nullptr, {}},
         {cmdBoxOk, MIS_TEXT, 0, "~Information box", {}},
         {cmdBoxQuestion, MIS_TEXT, 0, "~Question box", {}},
         {cmdBoxWarning, MIS_TEXT, 0, "~Warning box (system modal)", {}},
         {cmdBoxError, MIS_TEXT, 0, "~Error box", {}},
         {cmdBoxLong, MIS_TEXT, 0, "~Long message", {}},
     }},
    {20, MIS_TEXT | MIS_SUBMENU | MIS_HELP, 0, "~Help",
     {
         {SC_HELPEXTENDED, MIS_SYSCOMMAND, 0, "~Overview", {}},
         {-1, MIS_SEPARATOR, 0, nullptr, {}},
         {cmdAbout, MIS_TEXT, 0, "~Product information", {}},
         {-1, MIS_TEXT, MIA_DISABLED, "Disabled item", {}},
     }},
}};

const ULONG textStyle = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;

const DLGTEMPLATE controlsDialog = {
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

HWND hwndFrame, hwndClient;
LONG demoInterval = 10, demoMinimum = 5000;
BOOL demoRepeat = TRUE;

MRESULT ControlsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinSendDlgItemMsg(hwnd, idName, EM_SETTEXTLIMIT, MPFROMSHORT(259), 0);
        WinSetDlgItemText(hwnd, idName, "C:\\ORVMON");
        WinSendDlgItemMsg(hwnd, idInterval, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
        WinSendDlgItemMsg(hwnd, idInterval, SPBM_SETCURRENTVALUE, MPFROMLONG(demoInterval), 0);
        WinSendDlgItemMsg(hwnd, idMinimum, SPBM_SETLIMITS, MPFROMLONG(9999999), MPFROMLONG(1));
        WinSendDlgItemMsg(hwnd, idMinimum, SPBM_SETCURRENTVALUE, MPFROMLONG(demoMinimum), 0);
        WinSendDlgItemMsg(hwnd, idRepeat, BM_SETCHECK, MPFROMSHORT(demoRepeat), 0);
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            WinSendDlgItemMsg(hwnd, idInterval, SPBM_QUERYVALUE, &demoInterval, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0));
            WinSendDlgItemMsg(hwnd, idMinimum, SPBM_QUERYVALUE, &demoMinimum, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0));
            demoRepeat = LONGFROMMR(WinSendDlgItemMsg(hwnd, idRepeat, BM_QUERYCHECK, 0, 0));
            if (WinMessageBox(HWND_DESKTOP, hwnd, "Keep these settings?", "Demo", 105,
                              MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE) != MBID_YES)
                return 0;
        }
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_HELP:
        WinMessageBox(HWND_DESKTOP, hwnd, "Help was asked for in the dialog.", "Demo help", 1, MB_OK | MB_MOVEABLE);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void ShowBox(USHORT cmd) {
    struct Box {
        USHORT cmd;
        PCSZ text;
        ULONG style;
    };
    static const Box boxes[] = {
        {cmdBoxOk, "Installation canceled by operator!", MB_OK | MB_ICONASTERISK | MB_MOVEABLE},
        {cmdBoxQuestion, "Save current settings?", MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE},
        {cmdBoxWarning, "Remaining space on drive C is 1234K", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL | MB_MOVEABLE},
        {cmdBoxError, "Failed to load help manager", MB_OK | MB_ICONHAND},
        {cmdBoxLong,
         "A longer message, wrapped over several lines so that the box keeps a readable width; "
         "Esc picks Cancel, Enter the default button.",
         MB_OKCANCEL | MB_ICONASTERISK | MB_MOVEABLE | MB_HELP},
    };
    for (const Box& b : boxes)
        if (b.cmd == cmd) WinMessageBox(HWND_DESKTOP, hwndFrame, b.text, "Demo", 106, b.style);
}

void PaintClient(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    RECTL line = {10, r.yTop - 40, r.xRight - 10, r.yTop - 10};
    WinDrawText(hps, -1, "F10 or Alt opens the menu; Ctrl+Plus and Ctrl+Minus change this font.", &line, CLR_BLACK,
                CLR_WHITE, DT_LEFT | DT_VCENTER);
    WinEndPaint(hps);
}

MRESULT DemoWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        PaintClient(hwnd);
        return 0;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case cmdControls:
            WinDlgBox(HWND_DESKTOP, hwnd, ControlsDlgProc, 0, idControls, nullptr);
            break;
        case cmdAbout:
            WinMessageBox(HWND_DESKTOP, hwnd, "Platform demo: the controls of the OS/2 stand-in.", "About", 500,
                          MB_OK | MB_ICONASTERISK | MB_MOVEABLE);
            break;
        default:
            ShowBox(SHORT1FROMMP(mp1));
            break;
        }
        return 0;
    case WM_PRESPARAMCHANGED:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

int main() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    PlatformRegisterMenu(idMain, mainMenu);
    PlatformRegisterDialog(idControls, controlsDialog);
    if (!WinRegisterClass(hab, "Demo", DemoWndProc, CS_SIZEREDRAW, 0)) return 1;
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                  FCF_SHELLPOSITION | FCF_TASKLIST;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Demo", "Platform demo", 0, 0, idMain,
                                   &hwndClient);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
