// Window services: anchor blocks, message queues, window classes and the
// window tree, painting, timers and messages.
#pragma once

#include "pmtypes.h"

// ---- messages -------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
// Sent to a desktop-level window before a placement is made; mp1 is the
// PSWP to change, mp2 non-zero when the host's window manager made it.
#define WM_ADJUSTWINDOWPOS 0x0008
// Sent after WinSetWindowText changed a window's text; mp1 and mp2 are 0.
#define WM_SETWINDOWPARAMS 0x000A
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_PRESPARAMCHANGED 0x002F
#define WM_CONTROL 0x0030
#define WM_INITMENU 0x0033
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_QUERYDLGCODE 0x003A
#define WM_INITDLG 0x003B
#define WM_MATCHMNEMONIC 0x003D
#define WM_SAVEAPPLICATION 0x003E
#define WM_FOCUSCHANGE 0x0045
#define WM_MINMAXFRAME 0x0046
// mp1: TF_* flags, mp2: PTRACKINFO, filled by the frame; a program that
// needs more room subclasses its frame and enlarges ptlMinTrackSize.
#define WM_QUERYTRACKINFO 0x004B
#define WM_ERASEBACKGROUND 0x004F
#define WM_MOUSEMOVE 0x0070
// Each button takes three values in a row, down, up and double click, so the up message of button
// 2 is 0x0071 + 3 * 1 + 1 = 0x0075.
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
// Out of numeric order here: 0x0031 lies between WM_CONTROL and WM_INITMENU, so a message filter
// running from WM_MOUSEMOVE to WM_CHAR does not cover it.
#define WM_VSCROLL 0x0031
#define WM_MOUSEWHEEL 0x0080
// A program's own messages start here; the WM_ and HM_ values of these headers lie below it.
#define WM_USER 0x1000

// ---- WM_CHAR --------------------------------------------------------------
// mp1: flags (low 16), repeat (byte 3), scan code (byte 4); mp2: character
// (low 16), virtual key (high 16).
#define KC_CHAR 0x0001
// The high half of mp2 is a virtual key only when this bit is set; test it before comparing with a
// VK_ value.
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
// WM_CHAR reports presses and releases alike, so a handler that does not test this bit acts twice
// for one keystroke.
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
// On a release: no other key went down since this one did.
#define KC_LONEKEY 0x0100

#define VK_BUTTON1 0x01
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
// The main Enter key; the one on the numeric keypad is VK_ENTER, so code that accepts Enter has to
// test for both.
#define VK_NEWLINE 0x08
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

// ---- window styles --------------------------------------------------------
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
// The WS_ bits stop here, at bit 16: the low 16 bits of a style word are left for the window
// class's own styles.
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// ---- class styles ---------------------------------------------------------
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
// This value and the four after it equal the WS_ styles of the same names, so one bit means the
// same in a class style and in a window style.
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// ---- special windows and relations ---------------------------------------
#define HWND_DESKTOP ((HWND)1)
// These small values share the type of real handles: the desktop and object windows stand where a
// parent is asked for, HWND_TOP and HWND_BOTTOM where a window to insert behind is.
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window words: byte offsets into the class's window data.
#define QWL_USER 0

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---- window position ------------------------------------------------------
#define SWP_SIZE 0x0001
// Each flag tells which arguments of WinSetWindowPos count: x and y with this one, cx and cy with
// SWP_SIZE, hwndInsertBehind with SWP_ZORDER. SWP_MOVE | SWP_SHOW, 0x000A, leaves size and order
// alone.
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_EXTSTATECHANGE 0x0200
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// How far a frame may be sized, and how it is tracked.
struct TRACKINFO {
    LONG cxBorder, cyBorder;
    LONG cxGrid, cyGrid;
    LONG cxKeyboard, cyKeyboard;
    RECTL rclTrack;
    RECTL rclBoundary;
    // A size held in a point: x is the least width, y the least height.
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG fs;
};
typedef TRACKINFO* PTRACKINFO;
// The bits of all four sides together, so a move is (fs & TF_MOVE) == TF_MOVE; a plain non-zero
// test is also true when a single side is being sized.
#define TF_MOVE 0x000F
#define TF_SETPOINTERPOS 0x0010

// Stored whole in profiles: the field order and size are fixed.
struct SWP {
    ULONG fl;
    // Height comes before width and y before x, the reverse of WinSetWindowPos; a positional
    // initializer in the usual order would swap them.
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
typedef SWP* PSWP;
// Nine fields of 4 bytes give 36, which depends on HWND staying 32 bits wide; a wider handle would
// shift the fields after it and make stored records unreadable.
static_assert(sizeof(SWP) == 36, "SWP is a stored record of 36 bytes");

// ---- queue ----------------------------------------------------------------
struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
typedef QMSG* PQMSG;

// mp2 of WM_CREATE.
struct CREATESTRUCT {
    // The fields are the parameters of WinCreateWindow in reverse order, from pPresParams back to
    // hwndParent.
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND hwndInsertBehind;
    HWND hwndOwner;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    ULONG flStyle;
    PCSZ pszText;
    PCSZ pszClass;
    HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// Predefined window classes.
#define WC_FRAME ((PCSZ) "#1")
#define WC_BUTTON ((PCSZ) "#3")
#define WC_MENU ((PCSZ) "#4")
#define WC_STATIC ((PCSZ) "#5")
#define WC_ENTRYFIELD ((PCSZ) "#6")
#define WC_TITLEBAR ((PCSZ) "#9")
#define WC_SPINBUTTON ((PCSZ) "#32")

// ---- anchor block and queue -----------------------------------------------
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);

// Returns FALSE for WM_QUIT, which ends the usual get and dispatch loop; a filter of 0, 0 lets
// every message through.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Returns before the message is handled, so an address passed in mp1 or mp2 must outlive the
// caller's frame; WinSendMsg returns only after the window procedure has, so locals will do there.
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- classes and windows --------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
// Stores a full pointer, 8 bytes on a 64-bit host: cbWindowData must allow for that, and a ULONG
// kept at offset 4 would overlap a pointer at offset 0. WinSetWindowULong holds only 32 bits and
// would cut an address.
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
ULONG WinQueryWindowStyle(HWND hwnd);
// Changes only the bits set in flMask, taking their new values from flData: data 0 with mask
// WS_GROUP clears that one style.
BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);
// Negative, so that it cannot be mistaken for a byte offset into the window data.
#define QWL_STYLE (-2)
#define QWS_ID (-1)
// Returns the procedure that was in place; the new one must pass on to it what it does not handle,
// or the window loses its class's behaviour.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);

// x and y place the lower left corner, measured up from the parent's lower left: a window 100
// high, 10 below the top of a parent 400 high, has y = 400 - 10 - 100 = 290.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
// A RECTL has the layout of two POINTLs, so a rectangle can be mapped in place with cwpt 2.
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND WinQueryCapture(HWND hwndDesktop);

// ---- invalidation and painting --------------------------------------------
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
BOOL WinUpdateWindow(HWND hwnd);
// WM_PAINT handling must come through here and WinEndPaint even when nothing is drawn: this is
// what clears the update region, and otherwise the message keeps coming back.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);

// ---- timers ---------------------------------------------------------------
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
// Milliseconds in 32 bits, wrapping after about 49.7 days; subtract as ULONG to get an interval:
// 0x00000010 - 0xFFFFFFF0 = 0x20, or 32 ms.
ULONG WinGetCurrentTime(HAB hab);

// ---- rectangles -----------------------------------------------------------
BOOL WinIsRectEmpty(HAB hab, const RECTL* prcl);
// Right and top edges are exclusive, so rectangles that only touch, such as x 0 to 10 and 10 to
// 20, do not intersect.
BOOL WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc1, const RECTL* prclSrc2);
