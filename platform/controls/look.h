// The platform's look: every bevel, face, glyph and colour a frame, menu or
// control shows is drawn here, so all of them share one style. Callers pass
// a presentation space of the window and rectangles in its coordinates
// (right and top exclusive).
#pragma once

#include <string_view>

#include "pmctl.h"
#include "pmgpi.h"

namespace platform::controls::look {

// Fixed sizes of the look, in pels.
constexpr int size_border = 4;
constexpr int dialog_border = 3;
constexpr int thin_border = 1;
constexpr int field_margin = 3;  // bevel and space around an entry field's text

RECTL inset(RECTL r, int by);

void fill(HPS hps, const RECTL& r, LONG color);
// Raised: light top and left, dark bottom and right; sunken the other way.
void bevel(HPS hps, const RECTL& r, bool raised, int width = 1);
void outline(HPS hps, const RECTL& r, LONG color);
void dotted_outline(HPS hps, const RECTL& r);

// The colour of disabled text, drawn solid wherever the platform greys
// text: menus, buttons, fields, static text.
constexpr LONG disabled_text = SYSCLR_MENUDISABLEDTEXT;

// One line of text in r, with DT_* placement; DT_HALFTONE asks for
// disabled text, in disabled_text whatever the colour given.
void text(HPS hps, const RECTL& r, std::string_view s, ULONG dt, LONG color);
// The extent WinDrawText would give the text (width, height).
SIZEL text_extent(HPS hps, std::string_view s, ULONG dt = DT_MNEMONIC);

struct ButtonLook {
    bool pressed = false;
    bool is_default = false;
    bool focused = false;
    bool enabled = true;
};
void push_button(HPS hps, const RECTL& r, std::string_view s, const ButtonLook& b);
// The states BM_SETCHECK sets: 2 only for three-state buttons.
enum class Check { unchecked = 0, checked = 1, indeterminate = 2 };
void check_box(HPS hps, const RECTL& r, std::string_view s, Check check, const ButtonLook& b);
// A check box's square is as tall as its font's ascender, so that it grows
// and shrinks with the label: 12 pels in the default font.
int check_box_side(HPS hps);

// A white field in a sunken bevel (entry fields, spin buttons).
void field(HPS hps, const RECTL& r, bool bordered);
void caret(HPS hps, int x, int y0, int y1);
void selection(HPS hps, const RECTL& r);

enum class Glyph { up, down, system_menu, minimize, maximize, restore };
void glyph_button(HPS hps, const RECTL& r, Glyph g, bool pressed, bool enabled);

void title_bar(HPS hps, const RECTL& r, std::string_view title, bool active);
// The frame's border of the given width around r, its outer edge.
void frame_border(HPS hps, const RECTL& r, int width, bool active);

struct MenuItemLook {
    bool selected = false;
    bool disabled = false;
    bool checked = false;
    bool in_bar = false;
};
void menu_background(HPS hps, const RECTL& r, bool pull_down);
void menu_item(HPS hps, const RECTL& r, std::string_view s, const MenuItemLook& m);
void menu_separator(HPS hps, const RECTL& r);

// The icon of a message box style (MB_ICON*), in a square of r.
void message_icon(HPS hps, const RECTL& r, ULONG mb_icon);

}  // namespace platform::controls::look
