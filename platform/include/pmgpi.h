// Graphics services: colours and mixes, figures, text and fonts, bitmaps and
// pointers, and the window-side calls that draw or sound (WinFillRect,
// WinDrawText, WinDrawBitmap, WinDrawPointer, WinAlarm), plus the program's
// own resources (messages, bitmaps, pointers) that those calls read.
#pragma once

#include "pmwin.h"

typedef const CHAR* PCCH;

#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

// ---- colours --------------------------------------------------------------
// Indexes into the default colour table. Index 0 is white (the background)
// and 7 black (the neutral colour), as CLR_BACKGROUND and CLR_NEUTRAL show.
#define CLR_ERROR (-255L)
#define CLR_TRUE (-7L)        // all bits set: white
#define CLR_FALSE (-6L)       // all bits clear: black
#define CLR_BACKGROUND (-5L)  // a window's background: white
#define CLR_NEUTRAL (-4L)     // black
#define CLR_DEFAULT (-3L)     // black as a colour, white as a background colour
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// System colours: also accepted wherever a colour index is.
#define SYSCLR_HELPHILITE (-10L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_ENTRYFIELD (-47L)

// 0x00RRGGBB of a system colour, or CLR_ERROR.
LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);

// Foreground mixes.
#define FM_ERROR (-1L)
#define FM_DEFAULT 0L  // overpaint
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_ZERO 9L
#define FM_INVERT 12L
#define FM_ONE 17L

// Background mixes: what happens to the cell behind each character.
#define BM_ERROR (-1L)
#define BM_DEFAULT 0L  // leave alone
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L

// ---- presentation space attributes ---------------------------------------
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);
// Fills the visible part of the window with its background (white).
BOOL GpiErase(HPS hps);

// ---- figures --------------------------------------------------------------
#define DRO_OUTLINE 1L
#define DRO_FILL 2L
#define DRO_OUTLINEFILL 3L

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptl);
BOOL GpiMove(HPS hps, const POINTL* pptl);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptl);
// The box between the current position and pptl, both corners included.
// lHRound and lVRound are the full axes of the ellipse that rounds the
// corners; square corners unless both are positive. The position stays.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptl, LONG lHRound, LONG lVRound);
// From the current position to pptl, end point included; the position
// moves to pptl.
LONG GpiLine(HPS hps, const POINTL* pptl);
// Right and top exclusive, like every RECTL.
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);

// ---- text -----------------------------------------------------------------
struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
    BYTE fbPassedISO;
    BYTE fbFailedISO;
};

#define FACESIZE 32

// lMaxBaselineExt = lMaxAscender + lMaxDescender: the full height of a
// character cell. lUnderscorePosition is positive below the baseline.
struct FONTMETRICS {
    CHAR szFamilyname[FACESIZE];
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sCharSlope;
    SHORT sInlineDir;
    SHORT sCharRot;
    USHORT usWeightClass;
    USHORT usWidthClass;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sFirstChar;
    SHORT sLastChar;
    SHORT sDefaultChar;
    SHORT sBreakChar;
    SHORT sNominalPointSize;
    SHORT sMinimumPointSize;
    SHORT sMaximumPointSize;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lSubscriptXSize;
    LONG lSubscriptYSize;
    LONG lSubscriptXOffset;
    LONG lSubscriptYOffset;
    LONG lSuperscriptXSize;
    LONG lSuperscriptYSize;
    LONG lSuperscriptXOffset;
    LONG lSuperscriptYOffset;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    SHORT sKerningPairs;
    SHORT sFamilyClass;
    LONG lMatch;
    LONG FamilyNameAtom;
    LONG FaceNameAtom;
    PANOSE panose;
};
typedef FONTMETRICS* PFONTMETRICS;
static_assert(sizeof(FONTMETRICS) == 228, "FONTMETRICS is the platform's 228-byte record");

// fsDefn
#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_IFI 0x0002
#define FM_DEFN_WIN 0x0004
#define FM_DEFN_GENERIC 0x8000

// fsType
#define FM_TYPE_FIXED 0x0001

// fsSelection
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020

// Copies the first lMetricsLength bytes (at most 228) of the metrics of the
// presentation space's font.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
// The advance of each code point from lFirstChar on; code points beyond 255
// have no character and get 0.
BOOL GpiQueryWidthTable(HPS hps, LONG lFirstChar, LONG lCount, PLONG alData);
// Text at the baseline, code page 437; the position moves to the end of it.
// With BM_OVERPAINT each character cell (its advance by lMaxBaselineExt,
// from lMaxDescender below the baseline) is first filled with the
// background colour.
LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, PCCH pchString);
LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString);

// WinDrawText
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000

// One line of text placed in prcl and clipped to it; cchText -1 means up to
// the NUL. DT_MNEMONIC underlines the character after '~' and drops the '~'.
// DT_WORDBREAK draws the words that fit the width (at least one) and stops;
// callers loop for further lines. DT_QUERYEXTENT draws nothing and sets
// prcl to the text's extent. Returns the count of characters consumed.
LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);

// ---- bitmaps --------------------------------------------------------------
struct BITMAPINFOHEADER {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
};
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 12, "BITMAPINFOHEADER is the 12-byte header");

// From the module's RT_BITMAP resource id: natural size when lWidth and
// lHeight are 0, scaled to them otherwise. GPI_ERROR when it is not there.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight);
BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData);
BOOL GpiDeleteBitmap(HBITMAP hbm);

#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004  // pptlDst points to a RECTL to fill
#define DBM_IMAGEATTRS 0x0008

// Monochrome bitmaps take clrFore for set bits and clrBack for clear ones.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, const RECTL* pwrcSrc, const POINTL* pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl);

// ---- pointers and icons ---------------------------------------------------
// An RT_POINTER resource is a BMP: 32-bit ones carry alpha, in the others
// pure magenta (0xFF00FF) is transparent.
HPOINTER WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
BOOL WinDestroyPointer(HPOINTER hptr);

#define DP_NORMAL 0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED 0x0002
BOOL WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);

// ---- sound ----------------------------------------------------------------
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// ---- the program's own resources (module 0) --------------------------------
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_ACCELTABLE 8
#define RT_MESSAGE 10
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

// A program registers its resources at start-up, before it creates windows.
// The data is not copied and must live as long as the program (the
// resources/ folder's arrays do). RT_MESSAGE data is the message's text,
// code page 437, without a NUL; RT_BITMAP and RT_POINTER data is a BMP file.
// Registering a type and id again replaces the earlier entry.
BOOL PlatformRegisterResource(ULONG type, ULONG id, const void* data, ULONG cb);

// Copies at most cchMax - 1 characters and a NUL; returns the count copied,
// 0 when the module has no such message.
LONG WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
