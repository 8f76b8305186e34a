// The platform's controls to try by hand: a standard window whose menu
// opens a dialog with every control and each kind of message box.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo_resources.h"
#include "pmgpi.h"

extern const unsigned char embedded_icon_bmp[];
extern const unsigned long embedded_icon_bmp_size;

namespace {

using namespace demo;

// The frame owns the boxes that ShowBox opens and is what main destroys at the end.
HWND hwndFrame, hwndClient;
struct DemoSettings {
    CHAR name[260];
    LONG interval, minimum;
    BOOL repeat;
};
// Lives as long as the process: the dialog fills its controls from here and writes back only as a
// whole.
DemoSettings demo = {"C:\\ORVMON", 10, 5000, TRUE};

// ORVANE_DEMO_LOG=1: a line on stdout for each answer the user gives, so
// that a test driving the demo from outside can tell what it got.
void Log(const char* format, ...) {
    // Read once, at the first call, so changing the variable later in the run has no effect.
    static const bool on = [] {
        const char* v = std::getenv("ORVANE_DEMO_LOG");
        return v && std::strcmp(v, "1") == 0;
    }();
    if (!on) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    // Stdout into a pipe is block buffered; without the flush a waiting test would not see the
    // line until much later.
    std::fflush(stdout);
}

// Every box of the demo passes through here so that its answer is logged. The id tells them apart:
// 105 is the settings question, 1 the dialog's help, 500 the About box and 106 any box of the
// table.
ULONG DemoMessageBox(HWND owner, PCSZ text, PCSZ title, ULONG id, ULONG style) {
    ULONG answer = WinMessageBox(HWND_DESKTOP, owner, text, title, id, style);
    Log("box %lu %lu", (unsigned long)id, (unsigned long)answer);
    return answer;
}

// Fills the controls from demo when the dialog opens, and on OK reads them into a copy that
// replaces demo only after the user confirms.
MRESULT ControlsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        // 259 characters and the terminating zero exactly fill name[260], so reading the field
        // back cannot cut the text.
        WinSendDlgItemMsg(hwnd, idName, EM_SETTEXTLIMIT, MPFROMSHORT(259), 0);
        WinSetDlgItemText(hwnd, idName, demo.name);
        // The upper limit comes first, then the lower. Limits precede the current value because
        // that value has to lie within the range in force.
        WinSendDlgItemMsg(hwnd, idInterval, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(1));
        WinSendDlgItemMsg(hwnd, idInterval, SPBM_SETCURRENTVALUE, MPFROMLONG(demo.interval), 0);
        WinSendDlgItemMsg(hwnd, idMinimum, SPBM_SETLIMITS, MPFROMLONG(9999999), MPFROMLONG(1));
        WinSendDlgItemMsg(hwnd, idMinimum, SPBM_SETCURRENTVALUE, MPFROMLONG(demo.minimum), 0);
        WinSendDlgItemMsg(hwnd, idRepeat, BM_SETCHECK, MPFROMSHORT(demo.repeat), 0);
        // FALSE says the focus was not moved here, so the dialog gives it to its first control.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            // Kept only on Yes; No leaves the dialog open with nothing taken.
            DemoSettings typed = demo;
            WinQueryDlgItemText(hwnd, idName, sizeof typed.name, typed.name);
            // The 0 beside SPBQ_UPDATEIFVALID is the buffer size; zero makes the spin button store
            // a LONG through the pointer instead of text.
            WinSendDlgItemMsg(hwnd, idInterval, SPBM_QUERYVALUE, &typed.interval, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0));
            WinSendDlgItemMsg(hwnd, idMinimum, SPBM_QUERYVALUE, &typed.minimum, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0));
            typed.repeat = LONGFROMMR(WinSendDlgItemMsg(hwnd, idRepeat, BM_QUERYCHECK, 0, 0));
            if (DemoMessageBox(hwnd, "Keep these settings?", "Demo", 105, MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE) !=
                MBID_YES)
                return 0;
            demo = typed;
        }
        // Cancel comes straight here. The command id becomes the result of WinDlgBox, which
        // DemoWndProc logs.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_HELP:
        DemoMessageBox(hwnd, "Help was asked for in the dialog.", "Demo help", 1, MB_OK | MB_MOVEABLE);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// A command without a row in boxes shows nothing.
void ShowBox(USHORT cmd) {
    for (const DemoBox& b : boxes)
        if (b.cmd == cmd) DemoMessageBox(hwndFrame, b.text, boxTitle, idBoxes, b.style);
}

void PaintClient(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    // The y axis points up, so the line hangs from yTop: in a client 200 pels high it spans 160 to
    // 190, ten below the upper edge.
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
        case cmdControls: {
            // The dialog is modal: the call returns after it is dismissed, so demo.name in the log
            // line is the new name after Yes and the old one after Cancel.
            ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, ControlsDlgProc, 0, idControls, nullptr);
            Log("dialog %u %lu %s", (unsigned)idControls, (unsigned long)result, demo.name);
            break;
        }
        case cmdAbout:
            DemoMessageBox(hwnd, "Platform demo: the controls of the OS/2 stand-in.", "About", 500,
                           MB_OK | MB_ICONASTERISK | MB_MOVEABLE);
            break;
        default:
            ShowBox(SHORT1FROMMP(mp1));
            break;
        }
        return 0;
    case WM_PRESPARAMCHANGED:
        // A font changed with Ctrl+Plus or Ctrl+Minus arrives as a presentation parameter; the
        // text already drawn keeps its old size until the whole client is painted again.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SAVEAPPLICATION:
        // Where a program stores its state when it is closed.
        Log("save");
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

int main() {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Menu, dialog and icon are registered before the window is created, since FCF_MENU and
    // FCF_ICON make WinCreateStdWindow look both up under idMain.
    PlatformRegisterMenu(idMain, mainMenu);
    PlatformRegisterDialog(idControls, controlsDialog);
    PlatformRegisterResource(RT_POINTER, idMain, embedded_icon_bmp, embedded_icon_bmp_size);
    // CS_SIZEREDRAW repaints the whole client on resizing, which PaintClient needs because it
    // places its text relative to the top and right edges.
    if (!WinRegisterClass(hab, "Demo", DemoWndProc, CS_SIZEREDRAW, 0)) return 1;
    ULONG flags = frameFlags;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Demo", "Platform demo", 0, 0, idMain,
                                   &hwndClient);
    // Logged once the window exists, so a test can wait for this line before it sends input.
    Log("ready");
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    // The loop ends on WM_QUIT; window, queue and anchor block then go in the reverse order of
    // their creation, each depending on the next.
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
