#include "install_window.h"

#include <algorithm>

#include "copy_thread.h"
#include "crt.h"
#include "install_messages.h"
#include "install_state.h"
#include "message_text.h"
#include "pmctl.h"
#include "progress_window.h"
#include "resources/installer_resources.h"
#include "status_display.h"
#include "window_handlers.h"
#include "path_dialog.h"

namespace {

void MeasureFont(HWND hwnd) {
    MainWindowLayout& l = install.layout;
    HPS hps = WinGetPS(hwnd);
    GpiQueryFontMetrics(hps, sizeof l.fontMetrics, &l.fontMetrics);
    WinReleasePS(hps);
    l.charHeight = l.fontMetrics.lMaxBaselineExt;
    l.descender = l.fontMetrics.lMaxDescender;
    l.charWidth = static_cast<SHORT>(l.fontMetrics.lAveCharWidth & 0xFFFF);
}

// TRUE refuses the window: the user cancelled the destination dialog.
BOOL CreateMainWindow(HWND hwnd) {
    install.byteTotal = 0;
    install.bytesDone = 0;
    if (WinDlgBox(HWND_DESKTOP, hwnd, PathDlgProc, NULLHANDLE, DLG_INSTALLPATH, nullptr) == DID_CANCEL) return TRUE;
    MeasureFont(hwnd);
    const MainWindowLayout& l = install.layout;
    install.hwndCancel = WinCreateWindow(hwnd, WC_BUTTON, "Cancel", WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 12 * l.charWidth,
                                         2 * l.charHeight, hwnd, HWND_BOTTOM, DID_CANCEL, nullptr, nullptr);
    install.hwndProgress = WinCreateWindow(hwnd, PROGRESS_CLASS, "Progress", WS_VISIBLE, 0, 0, 100, 100, hwnd,
                                           HWND_BOTTOM, 0, nullptr, nullptr);
    // The copy thread posts from its first steps on.
    install.hwndMain = hwnd;
    if (crt_beginthread(CopyThread, 8192, nullptr) < 0) EndCopyThreadNotStarted(hwnd);
    return FALSE;
}

// Bitmap 400 loaded into hps, or 0.
HBITMAP LoadLogo(HPS hps) { return GpiLoadBitmap(hps, NULLHANDLE, ID_PRODUCTBITMAP, 0, 0); }

// From the top: a margin b, the bitmap, the title's baseline one character
// height below it, 5 b, the progress window 4 ch high, 3 ch holding the
// heading, the status area 5 ch high, and the Cancel push button b above
// the bottom, or b below the status area once it would reach it.
void LayOut(HWND hwnd, MPARAM mp2) {
    MainWindowLayout& l = install.layout;
    SHORT W = static_cast<SHORT>(SHORT1FROMMP(mp2)), H = static_cast<SHORT>(SHORT2FROMMP(mp2));
    l.width = W;
    l.height = H;
    LONG ch = l.charHeight, cw = l.charWidth;
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);

    HPS hps = WinGetPS(hwnd);
    // A bitmap that does not load keeps its last position.
    if (HBITMAP bitmap = LoadLogo(hps)) {
        BITMAPINFOHEADER info{sizeof info, 0, 0, 0, 0};
        GpiQueryBitmapParameters(bitmap, &info);
        l.bitmap = {W / 2 - info.cx / 2, H - info.cy - b};
        GpiDeleteBitmap(bitmap);
    }
    WinReleasePS(hps);

    l.title = {W, l.bitmap.y - ch};
    LONG px = 4, py = l.title.y - 5 * b - 4 * ch;
    WinSetWindowPos(install.hwndProgress, NULLHANDLE, px, py, W - 7, 4 * ch, SWP_SIZE | SWP_MOVE);
    l.status.xLeft = 0;
    l.status.xRight = W;
    l.status.yTop = py - 3 * ch;
    l.status.yBottom = l.status.yTop - 5 * ch;
    LONG cancelY = 2 * ch + b < l.status.yBottom ? b : l.status.yBottom - 2 * ch - b;
    WinSetWindowPos(install.hwndCancel, NULLHANDLE, W / 2 - 7 * cw, cancelY, 0, 0, SWP_MOVE);
}

void Paint(HWND hwnd) {
    const MainWindowLayout& l = install.layout;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    GpiErase(hps);
    if (HBITMAP bitmap = LoadLogo(hps)) {
        WinDrawBitmap(hps, bitmap, nullptr, &l.bitmap, CLR_NEUTRAL, CLR_BACKGROUND, DBM_NORMAL);
        GpiDeleteBitmap(bitmap);
    }
    DrawMessageText(hps, l.title.x, l.title.y, MSG_TITLE, TRUE);
    DrawStatusHeading(hps, l.fontMetrics, l.status);
    DrawStatusLines(hps, l.fontMetrics, l.status);
    WinEndPaint(hps);
}

// Only the lines, straight into the window: a full repaint for every line
// would redraw the logo and the heading each time.
void RedrawStatusLines(HWND hwnd) {
    HPS hps = WinGetPS(hwnd);
    DrawStatusLines(hps, install.layout.fontMetrics, install.layout.status);
    WinReleasePS(hps);
    WinUpdateWindow(hwnd);
}

// The window has no dialog manager, so nothing would reach Cancel from the
// keyboard: Tab gives it the focus (Space then presses it, as any push
// button), Enter presses it once it has the focus, and Esc anywhere in the
// window presses it, as in a dialog. TRUE when the key was taken.
BOOL CancelByKeyboard(MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if (!(flags & KC_VIRTUALKEY) || (flags & (KC_KEYUP | KC_CTRL | KC_ALT))) return FALSE;
    HWND cancel = install.hwndCancel;
    switch (SHORT2FROMMP(mp2)) {
    case VK_TAB:
    case VK_BACKTAB: WinSetFocus(HWND_DESKTOP, cancel); return TRUE;
    case VK_NEWLINE:
    case VK_ENTER:
        if (WinQueryFocus(HWND_DESKTOP) != cancel) return FALSE;
        WinSendMsg(cancel, BM_CLICK, nullptr, nullptr);
        return TRUE;
    case VK_ESC:
        // Shift+Esc is the frame's: it opens the system menu.
        if (flags & KC_SHIFT) return FALSE;
        WinSendMsg(cancel, BM_CLICK, nullptr, nullptr);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

MRESULT InstallWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        if (CreateMainWindow(hwnd)) return MRFROMLONG(TRUE);
        break;
    case WM_SIZE: LayOut(hwnd, mp2); break;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_CANCEL) EndCancelled(hwnd);
        break;
    case WM_CHAR:
        if (CancelByKeyboard(mp1, mp2)) return MRFROMLONG(TRUE);
        break;
    case WM_PAINT: Paint(hwnd); return nullptr;
    case WM_PRESPARAMCHANGED:
        // The positions follow at the next WM_SIZE.
        MeasureFont(hwnd);
        WinInvalidateRegion(hwnd, NULLHANDLE, TRUE);
        break;
    // A million of these in a large copy: answered here, with the nothing
    // the default processing would answer.
    case UM_BYTESCOPIED: AddBytesCopied(LONGFROMMP(mp1)); return nullptr;
    case UM_STATUSCHANGED:
        // The copy thread can store lines far faster than they are drawn:
        // lines still queued behind this one are drawn by the last of them.
        if (install.status.unshown.fetch_sub(1) <= 1) RedrawStatusLines(hwnd);
        break;
    case UM_FATALERROR: EndFatalError(hwnd, LONGFROMMP(mp1)); break;
    case UM_ASKUSER: AnswerQuestion(hwnd); break;
    case UM_INSTALLDONE: EndInstallDone(hwnd); break;
    case UM_SETTOTAL: SetByteTotal(mp1); break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

namespace {

PFNWP standardFrameProc = nullptr;

// The client's least size, from the top as LayOut places it.
POINTL LeastLayout(HWND client) {
    const MainWindowLayout& l = install.layout;
    LONG ch = l.charHeight, cw = l.charWidth;
    LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    BITMAPINFOHEADER logo{sizeof logo, 0, 0, 0, 0};
    HPS hps = WinGetPS(client);
    if (HBITMAP bitmap = LoadLogo(hps)) {
        GpiQueryBitmapParameters(bitmap, &logo);
        GpiDeleteBitmap(bitmap);
    }
    WinReleasePS(hps);
    LONG cx = std::max<LONG>({static_cast<LONG>(logo.cx) + 2 * b, 40 * cw, 14 * cw + 2 * b});
    // The least height at which Cancel is at the bottom, below the status area.
    LONG cy = static_cast<LONG>(logo.cy) + 7 * b + 15 * ch + 1;
    return {cx, cy};
}

MRESULT LayoutFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT result = standardFrameProc(hwnd, msg, mp1, mp2);
    if (msg == WM_QUERYTRACKINFO && mp2) {
        TRACKINFO& ti = *static_cast<PTRACKINFO>(mp2);
        POINTL least = LeastLayout(WinWindowFromID(hwnd, FID_CLIENT));
        ti.ptlMinTrackSize.y += least.y;
        ti.ptlMinTrackSize.x = std::max<LONG>(ti.ptlMinTrackSize.x, 2 * ti.cxBorder + least.x);
    }
    return result;
}

}  // namespace

void KeepRoomForTheLayout(HWND frame) {
    if (!frame) return;
    standardFrameProc = WinSubclassWindow(frame, LayoutFrameProc);
    WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
}
