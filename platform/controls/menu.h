// WC_MENU inside the platform: an action bar, a row of title-bar buttons
// (the system menu, minimise and maximise) or a pull-down. Bars and button
// rows live in their frame; pull-downs are desktop-level popups, shown
// while open. The menu a user works in (the "root": the bar or button row)
// holds the focus and the pointer for as long as menu mode lasts.
#pragma once

#include <string>
#include <vector>

#include "controls/control.h"
#include "pmres.h"

namespace platform::controls {

struct MenuItemData {
    USHORT id = 0;
    USHORT style = 0;  // MIS_*
    USHORT attr = 0;   // MIA_*
    std::string text;
    HWND submenu = 0;

    bool separator() const { return style & MIS_SEPARATOR; }
    bool disabled() const { return attr & MIA_DISABLED; }
};

struct MenuState {
    std::vector<MenuItemData> items;
    int selected = -1;
    HWND root = 0;  // pull-downs: the bar or button row they belong to

    // Root only.
    bool mode = false;
    bool button_down = false;
    HWND prev_focus = 0;
    std::vector<HWND> open;  // pull-downs, outermost first
};

enum class MenuKind { bar, title_buttons, pull_down };
MenuKind menu_kind(HWND menu);

// Builds a menu window and its pull-downs from template items.
HWND build_menu(HWND parent, HWND owner, ULONG style, ULONG id, const std::vector<MENUITEMTEMPLATE>& items);

std::vector<RECTL> item_rects(HWND menu);
SIZEL pull_down_size(HWND menu);
int item_at(HWND menu, LONG x, LONG y);
// The item with this id here or, when asked, in any submenu.
MenuItemData* find_item(HWND menu, USHORT id, bool submenus, HWND* holder = nullptr);
// Height a bar wants for its font.
LONG bar_height(HWND menu);

// Menu mode (menu_mode.cpp).
void start_menu_mode(HWND root, bool by_keyboard);
void end_menu_mode(HWND root);
// Alt+letter on the frame: opens or runs the bar item it names.
bool open_by_mnemonic(HWND root, unsigned char ch);
MRESULT menu_mode_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled);

}  // namespace platform::controls
