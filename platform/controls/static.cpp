// WC_STATIC: text with DT_* placement, icons and bitmaps from resources,
// and plain rectangles.
#include <cstdlib>

#include "controls/control.h"
#include "controls/controls.h"
#include "controls/look.h"

namespace platform::controls {

namespace {

constexpr ULONG dt_flags = DT_LEFT | DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_MNEMONIC | DT_WORDBREAK |
                           DT_HALFTONE | DT_UNDERSCORE | DT_STRIKEOUT;

// "#104" names resource 104.
ULONG resource_id(const std::string& text) {
    // A lone "#" or text without it gives 0; strtoul stops at the first non-digit, so "#12ab"
    // gives 12.
    return text.size() > 1 && text[0] == '#' ? std::strtoul(text.c_str() + 1, nullptr, 10) : 0;
}

// DT_WORDBREAK draws one line a call; the rest goes on the lines below.
void paint_text(HWND hwnd, HPS hps, const RECTL& r) {
    std::string text = window_text(hwnd);
    ULONG dt = window_style(hwnd) & dt_flags;
    LONG color = SYSCLR_WINDOWSTATICTEXT;
    // Greyed as everywhere else, solid (look::text).
    if (!WinIsWindowEnabled(hwnd) || (dt & DT_HALFTONE)) dt &= ~DT_HALFTONE, color = look::disabled_text;
    if (!(dt & DT_WORDBREAK)) {
        look::text(hps, r, text, dt, color);
        return;
    }
    RECTL line = r;
    LONG h = look::text_extent(hps, "X", 0).cy;
    // A last line that fits only in part is still drawn: from yTop 40 down to yBottom 0, 16-pel
    // lines start at 40, 24 and 8, and -8 ends the loop.
    for (size_t at = 0; at < text.size() && line.yTop > line.yBottom;) {
        RECTL l = line;
        // Vertical placement is masked out because yTop already sets where each line goes;
        // DT_BOTTOM would push it to the foot of the space left.
        LONG used = WinDrawText(hps, static_cast<LONG>(text.size() - at), text.c_str() + at, &l,
                                color, 0, dt & ~(DT_VCENTER | DT_BOTTOM));
        // Without progress the loop stops; a negative count would move the offset backwards.
        if (used <= 0) break;
        at += static_cast<size_t>(used);
        line.yTop -= h;
    }
}

void paint_icon(HWND hwnd, HPS hps, const RECTL& r) {
    HPOINTER p = WinLoadPointer(HWND_DESKTOP, 0, resource_id(window_text(hwnd)));
    if (!p) return;
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
    // Centring takes the lower left corner as 0, 0: a width of 100 and an icon of 32 give x = 34.
    WinDrawPointer(hps, (r.xRight - cx) / 2, (r.yTop - cy) / 2, p, DP_NORMAL);
    WinDestroyPointer(p);
}

// The bitmap at its own size, centred; a control smaller than the picture
// shows its middle.
void paint_bitmap(HWND hwnd, HPS hps, const RECTL& r) {
    HBITMAP b = GpiLoadBitmap(hps, 0, resource_id(window_text(hwnd)), 0, 0);
    if (!b) return;
    BITMAPINFOHEADER h{sizeof h, 0, 0, 0, 0};
    GpiQueryBitmapParameters(b, &h);
    // A 40-pel control and a 64-pel picture give x = -12, so 12 pels are cut from either side.
    POINTL at{(r.xRight - h.cx) / 2, (r.yTop - h.cy) / 2};
    WinDrawBitmap(hps, b, nullptr, &at, CLR_NEUTRAL, CLR_BACKGROUND, DBM_NORMAL);
    GpiDeleteBitmap(b);
}

void paint_foreground(HWND, HPS hps, const RECTL& r) { look::fill(hps, r, SYSCLR_WINDOWFRAME); }
void paint_frame(HWND, HPS hps, const RECTL& r) { look::outline(hps, r, SYSCLR_WINDOWFRAME); }
void paint_group(HWND hwnd, HPS hps, const RECTL& r) {
    look::outline(hps, {r.xLeft, r.yBottom, r.xRight, r.yTop - 6}, SYSCLR_BUTTONDARK);
    std::string t = window_text(hwnd);
    SIZEL e = look::text_extent(hps, t);
    // With xLeft 0, a text 50 pels wide gets a label from 6 to 60, which leaves 2 spare pels on
    // each side of it.
    RECTL label{r.xLeft + 6, r.yTop - e.cy, r.xLeft + 10 + e.cx, r.yTop};
    // The fill comes after the outline, to open a gap in its top edge, and before the text, which
    // it would otherwise erase.
    look::fill(hps, label, SYSCLR_DIALOGBACKGROUND);
    look::text(hps, label, t, DT_CENTER | DT_TOP | DT_MNEMONIC, SYSCLR_WINDOWSTATICTEXT);
}
// Fills the unused slots of the table, so paint() can call each entry without a null test.
void paint_nothing(HWND, HPS, const RECTL&) {}

using PaintFn = void (*)(HWND, HPS, const RECTL&);
// Indexed by the SS_* style.
constexpr PaintFn painters[] = {
    paint_nothing,    paint_text,       paint_group, paint_icon,  paint_bitmap,  paint_foreground,
    paint_foreground, paint_nothing,    paint_frame, paint_frame, paint_nothing,
};

void paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r = window_rect(hwnd);
    look::fill(hps, r, SYSCLR_DIALOGBACKGROUND);
    ULONG kind = window_style(hwnd) & 0x7F;
    // A kind past the end of the table shows just the background.
    if (kind < std::size(painters)) painters[kind](hwnd, hps, r);
    WinEndPaint(hps);
}

}  // namespace

MRESULT static_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);
    case WM_MATCHMNEMONIC:
        if (!(window_style(hwnd) & DT_MNEMONIC) || (window_style(hwnd) & 0x7F) != SS_TEXT) return nullptr;
        return MRFROMLONG(same_mnemonic(window_text(hwnd), static_cast<unsigned char>(SHORT1FROMMP(mp1))));
    case WM_ENABLE:
        // The text colour depends on the enabled state, so a change needs a repaint.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
