// The dialog manager inside the platform: dialog units, building the
// dialog frame, and the order of a dialog's items, shared by dialogs made
// from templates and message boxes made from their style.
#pragma once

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

// A hidden dialog frame with the frame controls the flags ask for.
HWND create_frame_window(HWND parent, HWND owner, PCSZ title, ULONG style, ULONG fcf, ULONG id);
// Sizes the frame around an interior of cx × cy and places it at (x, y)
// from the owner (or centred over it); returns the interior in the frame.
RECTL place_dialog(HWND frame, HWND owner, LONG x, LONG y, LONG cx, LONG cy, ULONG fcf, bool centred);

// The dialog's own windows in template order (the frame controls left out).
std::vector<HWND> dialog_items(HWND dlg);
bool can_take_focus(HWND h);
void focus_first(HWND dlg);

ULONG dialog_box(HWND parent, HWND owner, PFNWP proc, const DLGTEMPLATE& t, PVOID params);

}  // namespace platform::controls
