// Menu mode: the user walks a bar (or a row of title-bar buttons) and its
// pull-downs with the mouse or the keyboard, and an item is chosen or the
// mode is left. The root menu holds the focus and the pointer meanwhile, so
// every key and click, whichever surface it lands on, comes to it.
#include <algorithm>

#include "controls/menu.h"
#include "core/window.h"
#include "gpi/font.h"

namespace platform::controls {

namespace {

MenuState& st(HWND h) { return state_of<MenuState>(h); }

// Disabled items count as selectable: the highlight may rest on them, and choose is what refuses
// to run them.
bool selectable(const MenuItemData& it) { return !it.separator() && !(it.style & MIS_STATIC); }

// Walks from `from` in steps of `by`, wrapping at both ends and passing over what can't be
// selected. With four items, 3 steps forward to 0 and 0 steps back to 3. `from` itself is tried
// last, so a lone item stays selected; -1 means there is nothing to select.
int step(HWND menu, int from, int by) {
    const std::vector<MenuItemData>& items = st(menu).items;
    int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        i = ((i + by) % n + n) % n;
        // From "nothing selected" the wrap alone would go wrong backwards: with four items, -1 - 1
        // gives 2, not the last item, 3.
        if (from < 0 && by < 0 && tries == 0) i = n - 1;
        if (selectable(items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

void select(HWND menu, int i) {
    MenuState& s = st(menu);
    // Pointer moves within one item come through here again and again; this spares the repaint.
    if (s.selected == i) return;
    s.selected = i;
    WinInvalidateRect(menu, nullptr, FALSE);
}

Rect desktop_of(HWND h) {
    core::Window* w = core::find_window(h);
    return w ? core::desktop_rect(*w) : Rect{};
}

// Keeps the outermost `depth` pull-downs and hides the rest, innermost first. Each leaves the list
// before its window is hidden, so code reached from the hiding already sees it as closed. The
// windows are not destroyed and can be opened again.
void close_from(HWND root, size_t depth) {
    MenuState& r = st(root);
    while (r.open.size() > depth) {
        HWND sub = r.open.back();
        r.open.pop_back();
        st(sub).selected = -1;
        WinShowWindow(sub, FALSE);
    }
}

// Opens the submenu of item i of menu, below a bar item or beside a
// pull-down item, kept on the desktop.
void open_submenu(HWND root, HWND menu, int i, bool select_first) {
    MenuState& r = st(root);
    const MenuItemData& it = st(menu).items[static_cast<size_t>(i)];
    if (!it.submenu || it.disabled()) return;
    auto at = std::find(r.open.begin(), r.open.end(), menu);
    // Only the pull-downs up to and including `menu` stay. With A, B and C open, opening from A
    // keeps one; the root is not in the list, so opening from it closes them all.
    close_from(root, at == r.open.end() ? 0 : static_cast<size_t>(at - r.open.begin()) + 1);
    HWND owner = WinQueryWindow(root, QW_OWNER);
    // Sent, not posted, and before the size is taken: the owner can still change the items, and
    // the pull-down is measured as it will be shown.
    if (owner) WinSendMsg(owner, WM_INITMENU, MPFROMSHORT(it.id), MPFROMHWND(it.submenu));

    SIZEL size = pull_down_size(it.submenu);
    RECTL ir = item_rects(menu)[static_cast<size_t>(i)];
    Rect m = desktop_of(menu);
    LONG x, y;
    if (menu_kind(menu) == MenuKind::pull_down) {
        x = m.x0 + ir.xRight;
        // A window is placed by its bottom left corner, so lining up the tops means taking off the
        // height: an item top at 300 and a pull-down 120 high give y = 180.
        y = m.y0 + ir.yTop - size.cy;
    } else {
        x = m.x0 + ir.xLeft;
        y = m.y0 + ir.yBottom - size.cy;
    }
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    // The inner max keeps the upper bound from going below 0 when the pull-down is larger than the
    // desktop; std::clamp needs its bounds in order.
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, desk.xRight - size.cx));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, desk.yTop - size.cy));
    // Set before the window shows. The keyboard needs a place to start from, while the mouse
    // brings its own.
    st(it.submenu).selected = select_first ? step(it.submenu, -1, 1) : -1;
    WinSetWindowPos(it.submenu, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinInvalidateRect(it.submenu, nullptr, FALSE);
    r.open.push_back(it.submenu);
}

// The menu the keys act on: the innermost open pull-down, or the root when none is open.
HWND deepest(HWND root) {
    MenuState& r = st(root);
    return r.open.empty() ? root : r.open.back();
}

// Runs item i: a submenu opens, anything else ends the mode and tells the
// owner with the message the item's style names.
void choose(HWND root, HWND menu, int i, bool by_mouse) {
    if (i < 0) return;
    // A copy, since it is read after end_menu_mode, which sends the owner a message during which
    // the menu may change.
    MenuItemData it = st(menu).items[static_cast<size_t>(i)];
    // Choosing a disabled item does nothing, and the mode goes on.
    if (!selectable(it) || it.disabled()) return;
    if (it.submenu) {
        select(menu, i);
        open_submenu(root, menu, i, !by_mouse);
        return;
    }
    HWND owner = WinQueryWindow(root, QW_OWNER);
    end_menu_mode(root);
    ULONG msg = it.style & MIS_SYSCOMMAND ? WM_SYSCOMMAND : it.style & MIS_HELP ? WM_HELP : WM_COMMAND;
    // Posted after end_menu_mode, so that the owner handles the command with WM_MENUEND behind it
    // and the focus already given back. MIS_SYSCOMMAND wins if the style also has MIS_HELP.
    if (owner) WinPostMsg(owner, msg, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, by_mouse ? TRUE : FALSE));
}

bool is_open_menu(HWND root, HWND h) {
    const std::vector<HWND>& open = st(root).open;
    return std::find(open.begin(), open.end(), h) != open.end();
}

// Which open menu and item lie under a desktop point.
std::pair<HWND, int> hit(HWND root, Point desk) {
    MenuState& r = st(root);
    // Innermost first: a pull-down pushed back onto the desktop may cover the one it came from,
    // and the upper one must win.
    for (auto it = r.open.rbegin(); it != r.open.rend(); ++it) {
        Rect d = desktop_of(*it);
        if (d.contains(desk.x, desk.y)) return {*it, item_at(*it, desk.x - d.x0, desk.y - d.y0)};
    }
    Rect d = desktop_of(root);
    if (d.contains(desk.x, desk.y)) return {root, item_at(root, desk.x - d.x0, desk.y - d.y0)};
    return {0, -1};
}

MRESULT on_mouse(HWND root, ULONG msg, MPARAM mp1) {
    MenuState& r = st(root);
    POINTL p = mouse_point(mp1);
    Rect me = desktop_of(root);
    // The root has the pointer captured, so points are relative to it even over a pull-down. For a
    // root at (100, 400), the point (10, -50) is (110, 350) on the desktop.
    auto [menu, i] = hit(root, {me.x0 + static_cast<int>(p.x), me.y0 + static_cast<int>(p.y)});
    if (msg == WM_BUTTON1DOWN) {
        // A press outside every open menu ends the mode and goes no further.
        if (!menu) {
            end_menu_mode(root);
            return MRFROMLONG(TRUE);
        }
        if (!r.mode) start_menu_mode(root, false);
        // Set after start_menu_mode, which clears it.
        r.button_down = true;
        if (menu == root) {
            if (i < 0) return MRFROMLONG(TRUE);
            const MenuItemData& it = r.items[static_cast<size_t>(i)];
            // A second press on a bar item whose pull-down is open closes the menu again.
            if (it.submenu && is_open_menu(root, it.submenu)) {
                end_menu_mode(root);
                return MRFROMLONG(TRUE);
            }
            close_from(root, 0);
            select(root, i);
            if (it.submenu) open_submenu(root, root, i, false);
        } else {
            select(menu, i);
        }
        return MRFROMLONG(TRUE);
    }
    if (!r.mode) return MRFROMLONG(TRUE);
    if (msg == WM_MOUSEMOVE) {
        // In a pull-down the highlight follows the pointer, and goes out when no item is under it.
        // A nested submenu opens only when the button is let go, through choose.
        if (menu && menu != root) {
            select(menu, i);
        } else if (menu == root && (r.button_down || !r.open.empty()) && i >= 0 && i != r.selected) {
            // Once a pull-down is open, the pointer alone walks the bar.
            close_from(root, 0);
            select(root, i);
            if (r.items[static_cast<size_t>(i)].submenu) open_submenu(root, root, i, false);
        }
        return MRFROMLONG(TRUE);
    }
    // Button up: a pull-down item, or a bar item with no submenu, is chosen.
    bool was_down = r.button_down;
    r.button_down = false;
    // A release counts only if its press was seen here and it lands on an item.
    if (!was_down || !menu || i < 0) return MRFROMLONG(TRUE);
    // Letting go on a bar item with a submenu leaves the pull-down open, so the user can click
    // once to open it and once more to choose.
    if (menu != root || !r.items[static_cast<size_t>(i)].submenu) {
        if (menu == root && i != r.selected) return MRFROMLONG(TRUE);
        choose(root, menu, i, true);
    }
    return MRFROMLONG(TRUE);
}

// A double-click on the system menu's button closes the window, if its
// Close may be chosen. False elsewhere: the second press is a press.
bool close_by_double_click(HWND root, MPARAM mp1) {
    MenuState& r = st(root);
    POINTL p = mouse_point(mp1);
    int i = item_at(root, p.x, p.y);
    if (menu_kind(root) != MenuKind::title_buttons || i < 0 || r.items[static_cast<size_t>(i)].id != SC_SYSMENU)
        return false;
    // Close sits in the system menu's pull-down, so the search includes submenus.
    const MenuItemData* close = find_item(root, SC_CLOSE, true);
    HWND owner = WinQueryWindow(root, QW_OWNER);
    // The first press of the pair has opened the menu; it is put away before the window is asked
    // to close.
    end_menu_mode(root);
    if (owner && close && !close->disabled())
        WinPostMsg(owner, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    // Also true when Close is disabled or absent: the double-click is used up and does not open
    // the menu again.
    return true;
}

// The first item with the mnemonic wins, and later duplicates are not reached. True means found,
// not run: a disabled item is highlighted and stays there.
bool match_in(HWND root, HWND menu, unsigned char ch) {
    const std::vector<MenuItemData>& items = st(menu).items;
    for (size_t i = 0; i < items.size(); ++i)
        if (selectable(items[i]) && same_mnemonic(items[i].text, ch)) {
            select(menu, static_cast<int>(i));
            choose(root, menu, static_cast<int>(i), false);
            return true;
        }
    return false;
}

// An open pull-down is carried along: the next bar item opens its own, with the first item
// selected. Past an item without a submenu nothing is open any more, so the walk goes on with
// closed menus.
void horizontal(HWND root, int by) {
    MenuState& r = st(root);
    bool was_open = !r.open.empty();
    close_from(root, 0);
    select(root, step(root, r.selected, by));
    if (was_open && r.selected >= 0 && r.items[static_cast<size_t>(r.selected)].submenu)
        open_submenu(root, root, r.selected, true);
}

// Answers TRUE to every key, used or not, so that none passes on to the frame while the mode
// lasts.
MRESULT on_char(HWND root, MPARAM mp1, MPARAM mp2) {
    MenuState& r = st(root);
    Key k = key_of(mp1, mp2);
    if (k.is_vk(VK_ALT) || k.is_vk(VK_ALTGRAF)) {
        // Alt pressed and let go alone leaves the mode, as it entered it.
        if (k.up() && (k.flags & KC_LONEKEY)) end_menu_mode(root);
        return MRFROMLONG(TRUE);
    }
    if (k.up()) return MRFROMLONG(TRUE);
    HWND menu = deepest(root);
    MenuState& m = st(menu);
    bool vertical = menu_kind(menu) == MenuKind::pull_down;
    if (k.flags & KC_VIRTUALKEY) {
        switch (k.vk) {
        case VK_ESC:
            // Escape goes back one level at a time and leaves the mode only from the bar.
            if (r.open.empty())
                end_menu_mode(root);
            else
                close_from(root, r.open.size() - 1);
            return MRFROMLONG(TRUE);
        case VK_F10:
            end_menu_mode(root);
            return MRFROMLONG(TRUE);
        case VK_LEFT:
        case VK_RIGHT: {
            // Right opens the selected item's submenu, and Left closes a nested pull-down.
            // Otherwise both walk the bar, so Left in a first-level pull-down moves to the
            // neighbouring one.
            if (vertical && k.vk == VK_RIGHT && m.selected >= 0 &&
                m.items[static_cast<size_t>(m.selected)].submenu) {
                open_submenu(root, menu, m.selected, true);
            } else if (vertical && r.open.size() > 1 && k.vk == VK_LEFT) {
                close_from(root, r.open.size() - 1);
            } else if (menu_kind(root) != MenuKind::pull_down) {
                horizontal(root, k.vk == VK_RIGHT ? 1 : -1);
            }
            return MRFROMLONG(TRUE);
        }
        case VK_UP:
        case VK_DOWN:
            // In a bar both keys open the selected item's pull-down.
            if (vertical)
                select(menu, step(menu, m.selected, k.vk == VK_DOWN ? 1 : -1));
            else if (m.selected >= 0)
                open_submenu(root, menu, m.selected, true);
            return MRFROMLONG(TRUE);
        case VK_ENTER:
        case VK_NEWLINE:
            choose(root, menu, m.selected, false);
            return MRFROMLONG(TRUE);
        case VK_F1: {
            HWND owner = WinQueryWindow(root, QW_OWNER);
            // Read before the mode ends, which clears the selection; 0 stands for no item.
            USHORT id = m.selected >= 0 ? m.items[static_cast<size_t>(m.selected)].id : 0;
            end_menu_mode(root);
            if (owner) WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            return MRFROMLONG(TRUE);
        }
        default:
            break;
        }
    }
    // Virtual keys not handled above get here too if they carry a character. Blanks and control
    // characters name no item.
    if ((k.flags & KC_CHAR) && k.ch > ' ') match_in(root, menu, k.ch);
    return MRFROMLONG(TRUE);
}

}  // namespace

void start_menu_mode(HWND root, bool by_keyboard) {
    MenuState& r = st(root);
    // Entering twice would record the root itself as the window to give the focus back to.
    if (r.mode) return;
    r.mode = true;
    r.button_down = false;
    // Must be asked before WinSetFocus below changes the answer.
    r.prev_focus = WinQueryFocus(HWND_DESKTOP);
    r.selected = by_keyboard ? step(root, -1, 1) : -1;
    WinSetFocus(HWND_DESKTOP, root);
    WinSetCapture(HWND_DESKTOP, root);
    WinInvalidateRect(root, nullptr, FALSE);
}

void end_menu_mode(HWND root) {
    MenuState& r = st(root);
    if (!r.mode) return;
    // Cleared before anything else: moving the focus below makes the root lose it, and its
    // WM_SETFOCUS would call this again. The check above then stops the second round.
    r.mode = false;
    r.button_down = false;
    close_from(root, 0);
    select(root, -1);
    if (WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, 0);
    HWND back = r.prev_focus;
    r.prev_focus = 0;
    // If the mode ends because the user went to another window, the focus is already there and
    // must not be pulled back.
    if (WinQueryFocus(HWND_DESKTOP) == root) {
        // The window that had the focus may be gone by now; the root's parent takes its place.
        if (!WinIsWindow(0, back)) back = WinQueryWindow(root, QW_PARENT);
        WinSetFocus(HWND_DESKTOP, back);
    }
    HWND owner = WinQueryWindow(root, QW_OWNER);
    if (owner) WinSendMsg(owner, WM_MENUEND, MPFROMSHORT(window_id(root)), MPFROMHWND(root));
}

bool open_by_mnemonic(HWND root, unsigned char ch) {
    for (const MenuItemData& it : st(root).items)
        if (selectable(it) && same_mnemonic(it.text, ch)) {
            // Entered only once a match is known, so a letter that names nothing leaves the focus
            // alone. match_in then finds the same item; one without a submenu runs and ends the
            // mode at once.
            start_menu_mode(root, true);
            match_in(root, root, ch);
            return true;
        }
    return false;
}

MRESULT menu_mode_message(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool& handled) {
    // Cases that return have dealt with the message; those that break reach the end, where this is
    // taken back.
    handled = true;
    bool pull_down = menu_kind(hwnd) == MenuKind::pull_down;
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_MOUSEMOVE:
        if (pull_down) return MRFROMLONG(TRUE);  // the root has the pointer
        return on_mouse(hwnd, msg, mp1);
    case WM_BUTTON1DBLCLK:
        if (pull_down) return MRFROMLONG(TRUE);
        if (close_by_double_click(hwnd, mp1)) return MRFROMLONG(TRUE);
        break;
    case WM_CHAR:
        // Outside the mode a menu has no use for keys and leaves them to the caller.
        if (pull_down || !st(hwnd).mode) break;
        return on_char(hwnd, mp1, mp2);
    case WM_SETFOCUS: {
        bool gained = SHORT1FROMMP(mp2);
        if (pull_down) {
            // A click on a pull-down's surface activates it; the keys belong
            // to the root, in the frame.
            if (gained && st(hwnd).root) WinSetFocus(HWND_DESKTOP, st(hwnd).root);
            return nullptr;
        }
        HWND to = HWNDFROMMP(mp1);
        // Losing the focus to one of its own pull-downs does not end the mode, as the pull-down
        // hands it straight back. Losing it to another window does.
        if (!gained && st(hwnd).mode && !is_open_menu(hwnd, to)) end_menu_mode(hwnd);
        return nullptr;
    }
    case MM_STARTMENUMODE:
        if (!pull_down) start_menu_mode(hwnd, true);
        return MRFROMLONG(TRUE);
    case MM_ENDMENUMODE:
        end_menu_mode(pull_down ? st(hwnd).root : hwnd);
        return MRFROMLONG(TRUE);
    case MM_SELECTITEM: {
        HWND holder = 0;
        // The first short is the item's id, the second says whether to search submenus. The item
        // may lie in one of those, so the menu that holds it comes back in holder.
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
        if (!it) return MRFROMLONG(FALSE);
        std::vector<MenuItemData>& items = st(holder).items;
        // The pointer leads into the holder's own vector, so the difference is the item's index.
        // This only moves the highlight and opens nothing.
        select(holder, static_cast<int>(it - items.data()));
        return MRFROMLONG(TRUE);
    }
    default:
        break;
    }
    handled = false;
    return nullptr;
}

}  // namespace platform::controls
