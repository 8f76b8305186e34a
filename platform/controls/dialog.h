// The dialog manager inside the platform: dialog units, building the
// dialog frame, and the order of a dialog's items, shared by dialogs made
// from templates and message boxes made from their style.
#pragma once

#include <memory>
#include <vector>

#include "controls/control.h"

struct DLGTEMPLATE;

namespace platform::controls {

// x pels = du × average character width / 4, y pels = du × character
// height / 8, of the dialog's font.
struct DialogUnits {
    LONG char_width = 0;
    LONG char_height = 0;
    LONG x(LONG du) const { return du * char_width / 4; }
    LONG y(LONG du) const { return du * char_height / 8; }
};
DialogUnits dialog_units(HWND hwnd);

// Where a template put a dialog's interior and items, in dialog units, so
// that a new font can lay them out again.
struct DialogLayout {
    struct Item {
        HWND hwnd;
        LONG x, y, cx, cy;
        bool entry_field;
    };
    LONG cx = 0, cy = 0;
    DialogUnits units;  // the last layout's
    std::vector<Item> items;
};

// A hidden dialog frame with the frame controls the flags ask for.
HWND create_frame_window(HWND parent, HWND owner, PCSZ title, ULONG style, ULONG fcf, ULONG id);
// Sizes the frame around an interior of cx × cy and places it at (x, y)
// from the owner (or centred over it); returns the interior in the frame.
RECTL place_dialog(HWND frame, HWND owner, LONG x, LONG y, LONG cx, LONG cy, ULONG fcf, bool centred);
// Sizes a placed frame around a new interior, its top left corner or its
// centre kept where it is; returns the interior in the frame.
enum class Keep { top_left, centre };
RECTL resize_dialog(HWND frame, LONG cx, LONG cy, Keep keep);
// Lays a dialog made from a template out again when its font has changed:
// its dialog units follow the font, so it and its items grow with the text.
void relayout_dialog(HWND dlg);

// The dialog's own windows in template order (the frame controls left out).
std::vector<HWND> dialog_items(HWND dlg);
bool can_take_focus(HWND h);
void focus_first(HWND dlg);

ULONG dialog_box(HWND parent, HWND owner, PFNWP proc, const DLGTEMPLATE& t, PVOID params);

}  // namespace platform::controls
