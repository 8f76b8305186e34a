// Frames, menus, the standard controls, dialogs and message boxes: their
// styles, messages and notification codes, and the calls that make them.
#pragma once

#include "pmwin.h"

typedef HWND* PHWND;

// ---- messages the controls add --------------------------------------------
#define WM_FORMATFRAME 0x0041
#define WM_UPDATEFRAME 0x0042
#define WM_QUERYFRAMECTLCOUNT 0x0059

// ---- frame creation flags -------------------------------------------------
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX (FCF_MINBUTTON | FCF_MAXBUTTON)
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL
#define FCF_SYSMODAL 0x00010000UL
#define FCF_STANDARD 0x0000CC3FUL

// Frame styles: what the creation flags leave on the frame window.
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL

// Frame control ids.
#define FID_SYSMENU 0x8002
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

// WinCreateWindow(WC_FRAME) control data: which frame controls to make.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
};
typedef FRAMECDATA* PFRAMECDATA;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);

// ---- system commands (WM_SYSCOMMAND mp1) -----------------------------------
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_NEXTFRAME 0x8009
#define SC_NEXTWINDOW 0x8010
#define SC_TASKMANAGER 0x8011
#define SC_HELPKEYS 0x8012
#define SC_HELPINDEX 0x8013
#define SC_HELPEXTENDED 0x8014

// Where a WM_COMMAND, WM_SYSCOMMAND or WM_HELP came from (mp2 low 16).
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// ---- menus ----------------------------------------------------------------
#define MS_ACTIONBAR 0x00000001UL
#define MS_TITLEBUTTON 0x00000002UL
#define MS_VERTICALFLIP 0x00000004UL

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_FIRST (-1)
#define MIT_LAST (-1)
#define MIT_ERROR (-1)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_MULTMENU 0x0020
#define MIS_SYSCOMMAND 0x0040
#define MIS_HELP 0x0080
#define MIS_STATIC 0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK 0x0400
#define MIS_BREAKSEPARATOR 0x0800

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

#define MM_INSERTITEM 0x0180
#define MM_DELETEITEM 0x0181
#define MM_QUERYITEM 0x0182
#define MM_SETITEM 0x0183
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186
#define MM_SELECTITEM 0x0189
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMTEXT 0x018E
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191
#define MM_SETITEMATTR 0x0192
#define MM_ISITEMVALID 0x0193
#define MM_QUERYITEMRECT 0x0194

// MM_INSERTITEM mp1, MM_QUERYITEM mp2.
struct MENUITEM {
    SHORT iPosition;
    USHORT afStyle;
    USHORT afAttribute;
    USHORT id;
    HWND hwndSubMenu;
    ULONG hItem;
};
typedef MENUITEM* PMENUITEM;

// ---- buttons --------------------------------------------------------------
#define BS_PUSHBUTTON 0UL
#define BS_CHECKBOX 1UL
#define BS_AUTOCHECKBOX 2UL
#define BS_RADIOBUTTON 3UL
#define BS_AUTORADIOBUTTON 4UL
#define BS_3STATE 5UL
#define BS_AUTO3STATE 6UL
#define BS_USERBUTTON 7UL
#define BS_PRIMARYSTYLES 0x000FUL
#define BS_HELP 0x0100UL
#define BS_SYSCOMMAND 0x0200UL
#define BS_DEFAULT 0x0400UL
#define BS_NOPOINTERFOCUS 0x0800UL
#define BS_NOBORDER 0x1000UL

#define BM_CLICK 0x0120
#define BM_QUERYHILITE 0x0121
#define BM_SETHILITE 0x0122
#define BM_QUERYCHECKINDEX 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2

// ---- entry fields ---------------------------------------------------------
#define ES_LEFT 0x00000000UL
#define ES_CENTER 0x00000001UL
#define ES_RIGHT 0x00000002UL
#define ES_AUTOSCROLL 0x00000004UL
#define ES_MARGIN 0x00000008UL
#define ES_AUTOTAB 0x00000010UL
#define ES_READONLY 0x00000020UL
#define ES_COMMAND 0x00000040UL
#define ES_UNREADABLE 0x00000080UL

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
// mp1: the most characters the field takes; a character typed beyond it
// is refused (EN_OVERFLOW). The default limit is 32.
#define EM_SETTEXTLIMIT 0x0143
#define EM_CLEAR 0x0146
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_OVERFLOW 0x0020

// ---- spin buttons ---------------------------------------------------------
#define SPBS_ALLCHARACTERS 0x00000000UL
#define SPBS_NUMERICONLY 0x00000001UL
#define SPBS_READONLY 0x00000002UL
#define SPBS_JUSTDEFAULT 0x00000000UL
#define SPBS_JUSTRIGHT 0x00000004UL
#define SPBS_JUSTLEFT 0x00000008UL
#define SPBS_JUSTCENTER 0x0000000CUL
#define SPBS_SERVANT 0x00000000UL
#define SPBS_MASTER 0x00000010UL
#define SPBS_NOBORDER 0x00000020UL

#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
// mp1: PLONG for the value, or 0; mp2 low 16: SPBQ_*. Returns TRUE when the
// text is a number within the limits. For any other text (out of range, or
// not a number) it returns FALSE and gives the last valid value: the one
// last set, spun to or accepted. SPBQ_UPDATEIFVALID takes a valid text as
// the new value; SPBQ_ALWAYSUPDATE also puts an out-of-range number back
// to the nearest limit and any other text back to the value;
// SPBQ_DONOTUPDATE changes nothing.
#define SPBM_QUERYVALUE 0x0205
// mp1 upper, mp2 lower; the value is kept within them.
#define SPBM_SETLIMITS 0x0207
// mp1 the value. One outside the limits is shown as the nearest limit and
// the call returns FALSE.
#define SPBM_SETCURRENTVALUE 0x0208

#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3

#define SPBN_UPARROW 0x020A
#define SPBN_DOWNARROW 0x020B
#define SPBN_ENDSPIN 0x020C
#define SPBN_CHANGE 0x020D
#define SPBN_SETFOCUS 0x020E
#define SPBN_KILLFOCUS 0x020F

// ---- static controls ------------------------------------------------------
// SS_TEXT takes the DT_* flags of pmgpi.h in its style (DT_LEFT, DT_CENTER,
// DT_VCENTER, DT_MNEMONIC, DT_WORDBREAK...). SS_ICON and SS_BITMAP name
// their resource in the text: "#104".
#define SS_TEXT 0x0001UL
#define SS_GROUPBOX 0x0002UL
#define SS_ICON 0x0003UL
#define SS_BITMAP 0x0004UL
#define SS_FGNDRECT 0x0005UL
#define SS_HALFTONERECT 0x0006UL
#define SS_BKGNDRECT 0x0007UL
#define SS_FGNDFRAME 0x0008UL
#define SS_HALFTONEFRAME 0x0009UL
#define SS_BKGNDFRAME 0x000AUL

// ---- dialogs --------------------------------------------------------------
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// WM_QUERYDLGCODE answers.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_MENU 0x0100

struct DLGTEMPLATE;

// Builds the dialog, runs it modally (the owner's window disabled from
// before the dialog exists until it has gone) and returns the code given
// to WinDismissDlg; DID_ERROR when the template is missing or the dialog
// cannot be built, DID_CANCEL when a WM_QUIT ended it.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE* pdlgt,
                  PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG lMaxText, PSZ pszText);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);

// ---- message boxes --------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008

#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_CRITICAL

#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200

#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// Esc and the close command give MBID_CANCEL when the box has a Cancel
// button, the button itself when it has only one, and nothing otherwise.
// A WM_QUIT that ends the box gives MBID_ERROR.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

// ---- presentation parameters ----------------------------------------------
#define PP_FOREGROUNDCOLOR 1L
#define PP_BACKGROUNDCOLOR 3L
#define PP_FONTNAMESIZE 15L

#define QPF_NOINHERIT 0x0001

// PP_FONTNAMESIZE: "size.Face", size in pels at the desktop's scale.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId, ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// ---- system values --------------------------------------------------------
#define SV_CXSIZEBORDER 4
#define SV_CYSIZEBORDER 5
#define SV_CXSCREEN 20
#define SV_CYSCREEN 21
#define SV_CXVSCROLL 22
#define SV_CYHSCROLL 23
#define SV_CXBORDER 26
#define SV_CYBORDER 27
#define SV_CXDLGFRAME 28
#define SV_CYDLGFRAME 29
#define SV_CYTITLEBAR 30
#define SV_CXMINMAXBUTTON 33
#define SV_CYMINMAXBUTTON 34
#define SV_CYMENU 35
#define SV_CXFULLSCREEN 36
#define SV_CYFULLSCREEN 37
#define SV_CXICON 38
#define SV_CYICON 39
#define SV_CXPOINTER 40
#define SV_CYPOINTER 41

LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
