// WinMessageBox: a dialog built from its style (buttons, icon, moveable,
// system modal), the text wrapped to a readable width, its window id kept
// so help can find its panel.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "controls/frame.h"
#include "controls/look.h"
#include "controls/modal.h"
#include "core/queue.h"
#include "gpi/font.h"

namespace platform::controls {

namespace {

constexpr LONG margin = 12;
constexpr LONG icon_size = 32;
constexpr LONG gap = 8;
// Must differ from every button id, since WinWindowFromID finds both the text and the buttons
// among the box's children.
constexpr USHORT text_id = 100;

struct ButtonDef {
    PCSZ text;
    USHORT id;
};

// Indexed by the button style, the low four bits.
const std::vector<ButtonDef> button_sets[] = {
    {{"OK", MBID_OK}},
    {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}},
    {{"~Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}},
    {{"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}},
    {{"~Yes", MBID_YES}, {"~No", MBID_NO}},
    {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"Cancel", MBID_CANCEL}},
    {{"Cancel", MBID_CANCEL}},
    {{"~Enter", MBID_ENTER}},
    {{"~Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}},
};

// The low four bits can name 16 sets but the table has nine, so 9 to 15 fall back to the lone OK.
// Help goes last, which leaves the other buttons' positions, and so the default button's index, as
// they were.
std::vector<ButtonDef> buttons_for(ULONG style) {
    size_t set = style & 0x000F;
    std::vector<ButtonDef> b = set < std::size(button_sets) ? button_sets[set] : button_sets[0];
    if (style & MB_HELP) b.push_back({"Help", MBID_HELP});
    return b;
}

bool has_icon(ULONG style) { return style & 0x00F0; }

void arrange_box(HWND box, HWND owner, bool first);

// Esc and closing: Cancel when there is one, the only button when there is
// one, otherwise the box stays.
MRESULT box_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND: {
        USHORT id = SHORT1FROMMP(mp1);
        // DID_CANCEL without a Cancel button comes from Esc or closing. With Yes and No it is
        // swallowed; with OK alone it becomes MBID_OK, so the caller gets the id of a button the
        // box really has.
        if (id == DID_CANCEL && !WinWindowFromID(hwnd, MBID_CANCEL)) {
            // The mask drops MB_HELP, so a box with OK and Help still counts as having one button.
            std::vector<ButtonDef> b = buttons_for(frame_state(hwnd)->box_style & 0x000F);
            if (b.size() != 1) return nullptr;
            id = b[0].id;
        }
        WinDismissDlg(hwnd, id);
        return nullptr;
    }
    case WM_PAINT: {
        // The default painting goes first, so that the icon lands on top of it.
        WinDefDlgProc(hwnd, msg, mp1, mp2);
        ULONG style = frame_state(hwnd)->box_style;
        if (!has_icon(style)) return nullptr;
        HWND text = WinWindowFromID(hwnd, text_id);
        SWP t{};
        WinQueryWindowPos(text, &t);
        HPS hps = WinGetPS(hwnd);
        // Window y runs upwards, so y + cy is the top of the text and the icon hangs level with
        // it. With the text at x = 56 the icon spans 12 to 44, undoing the 44 that arrange_box
        // adds for it after the margin.
        RECTL r{t.x - gap - icon_size - 4, t.y + t.cy - icon_size, t.x - gap - 4, t.y + t.cy};
        look::message_icon(hps, r, style);
        WinReleasePS(hps);
        return nullptr;
    }
    case WM_PRESPARAMCHANGED:
        // The owner matters only for the first placement, so 0 will do here.
        arrange_box(hwnd, 0, false);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// The lines WinDrawText's word break will make of the text at this width.
std::vector<std::string> wrap(HPS hps, const std::string& text, LONG width) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        // Set afresh for each line, because DT_QUERYEXTENT writes the measured extent back into
        // the rectangle.
        RECTL r{0, 0, width, 1000};
        LONG used = WinDrawText(hps, static_cast<LONG>(text.size() - at), text.c_str() + at, &r, 0, 0,
                                DT_WORDBREAK | DT_QUERYEXTENT);
        // Without progress the loop would never end, so a result of zero stops it and the rest of
        // the text goes unmeasured.
        if (used <= 0) break;
        lines.push_back(text.substr(at, static_cast<size_t>(used)));
        at += static_cast<size_t>(used);
    }
    // Empty text still counts as one line, so the box keeps a line's height for it.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// Measures the text and the buttons in the box's font and places them, the
// box sized around them: at first centred over its owner, after a change
// of font centred where it stands.
void arrange_box(HWND box, HWND owner, bool first) {
    FrameState& f = *frame_state(box);
    ULONG style = f.box_style;
    const gpi::Font& font = gpi::window_font(box);
    LONG avg = font.metrics.lAveCharWidth, line_h = font.height();
    HPS hps = WinGetPS(box);
    // With an average character of 8 and a screen 1024 wide, this is min(400, 682) = 400; at 16
    // the screen's share wins, min(800, 682) = 682.
    LONG wrap_at = std::min<LONG>(50 * avg, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) * 2 / 3);
    std::vector<std::string> lines = wrap(hps, f.box_text, wrap_at);
    LONG text_w = 0;
    for (const std::string& l : lines) text_w = std::max(text_w, look::text_extent(hps, l, 0).cx);
    std::vector<ButtonDef> buttons = buttons_for(style);
    LONG button_w = 0;
    for (const ButtonDef& b : buttons) button_w = std::max(button_w, look::text_extent(hps, b.text).cx + 24);
    WinReleasePS(hps);
    // All buttons share the width of the widest label plus padding, and short labels such as OK
    // still get 12 average characters.
    button_w = std::max(button_w, 12 * avg);
    LONG button_h = line_h + 12;
    // Three buttons of 96 take 3 * 96 + 2 * 8 = 304. Each set has at least one button, so size() -
    // 1 cannot wrap round.
    LONG buttons_w = static_cast<LONG>(buttons.size()) * button_w + static_cast<LONG>(buttons.size() - 1) * gap;

    LONG icon_w = has_icon(style) ? icon_size + gap + 4 : 0;
    LONG text_h = std::max<LONG>(static_cast<LONG>(lines.size()) * line_h, has_icon(style) ? icon_size : 0);
    LONG title_w = gpi::text_width(font, window_text(box)) + 3 * title_row_height(box);
    // The widest of the three rows decides: icon and text 344, buttons 304 and title 200 give 344
    // + 24 = 368, and the buttons then start (368 - 304) / 2 = 32 in.
    LONG cx = std::max({icon_w + text_w, buttons_w, title_w}) + 2 * margin;
    LONG cy = margin + text_h + margin + button_h + margin;
    RECTL in = first ? place_dialog(box, owner, 0, 0, cx, cy, f.create_flags, true)
                     : resize_dialog(box, cx, cy, Keep::centre);

    // Laid out from the top down, while WinSetWindowPos takes a window's lower left corner, hence
    // text_top - text_h below.
    LONG text_top = in.yTop - margin;
    WinSetWindowPos(WinWindowFromID(box, text_id), 0, in.xLeft + margin + icon_w, text_top - text_h, text_w + 1,
                    text_h, SWP_MOVE | SWP_SIZE);
    LONG x = in.xLeft + (cx - buttons_w) / 2;
    for (const ButtonDef& b : buttons) {
        WinSetWindowPos(WinWindowFromID(box, b.id), 0, x, in.yBottom + margin, button_w, button_h, SWP_MOVE | SWP_SIZE);
        x += button_w + gap;
    }
}

HWND build_box(HWND parent, HWND owner, const std::string& text, PCSZ caption, ULONG id, ULONG style) {
    ULONG fcf = FCF_TITLEBAR | (style & MB_MOVEABLE ? FCF_SYSMENU : 0);
    ULONG frame_style = FS_DLGBORDER | (style & MB_SYSTEMMODAL ? FS_SYSMODAL : 0);
    HWND box = create_frame_window(parent, owner, caption ? caption : "Error", frame_style, fcf, id);
    if (!box) return 0;
    // box_proc and arrange_box read the style and text from here, so they are filled in before
    // either can run.
    FrameState& f = *frame_state(box);
    f.is_message_box = true;
    f.box_text = text;
    f.box_style = style;
    f.moveable = style & MB_MOVEABLE;
    WinSubclassWindow(box, box_proc);

    // The children start with no size; arrange_box finds them by id and places them, so they must
    // all exist before it is called.
    WinCreateWindow(box, WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 0, 0, 0, 0,
                    box, HWND_BOTTOM, text_id, nullptr, nullptr);
    std::vector<ButtonDef> buttons = buttons_for(style);
    // Bits 8 to 11 hold the default button's index: 0x0100 is the second button. An index beyond
    // the set falls back to the first.
    ULONG default_at = (style & 0x0F00) >> 8;
    if (default_at >= buttons.size()) default_at = 0;
    HWND focus = 0;
    for (size_t i = 0; i < buttons.size(); ++i) {
        ULONG bs = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == default_at ? BS_DEFAULT : 0) |
                   (buttons[i].id == MBID_HELP ? BS_HELP : 0);
        HWND b = WinCreateWindow(box, WC_BUTTON, buttons[i].text, bs, 0, 0, 0, 0, box, HWND_BOTTOM, buttons[i].id,
                                 nullptr, nullptr);
        if (i == default_at) focus = b;
    }
    arrange_box(box, owner, true);
    WinSetFocus(HWND_DESKTOP, focus);
    return box;
}

}  // namespace

}  // namespace platform::controls

using namespace platform;
using namespace platform::controls;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    if (!core::current_queue()) return MBID_ERROR;
    std::string text = pszText ? pszText : "";
    bool system_modal = flStyle & MB_SYSTEMMODAL;
    // Entered before the box exists: a system modal scope walks the desktop's windows and would
    // otherwise disable the box itself.
    ModalScope scope(hwndOwner, system_modal);
    HWND box = build_box(hwndParent ? hwndParent : HWND_DESKTOP, hwndOwner == HWND_DESKTOP ? 0 : hwndOwner, text,
                         pszCaption, idWindow, flStyle);
    if (!box) return MBID_ERROR;
    // Copied while the box is sure to exist, as the loop may end with it destroyed.
    MessageBoxRecord record = *message_box_of(box);
    record.owner = hwndOwner;
    bool not_quit = run_modal(box, system_modal);
    // Looked up again, since the box may be gone. A loop that ended without a dismissal, by
    // WM_QUIT for instance, gives MBID_ERROR.
    FrameState* f = frame_state(box);
    record.result = f && f->dismissed ? f->result : MBID_ERROR;
    (void)not_quit;
    scope.release();
    WinDestroyWindow(box);
    if (ModalObserver* o = modal_observer()) o->box_closed(record);
    return record.result;
}
