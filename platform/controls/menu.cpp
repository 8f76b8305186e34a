// WC_MENU: items, their layout and painting, and the MM_* messages.
#include "controls/menu.h"

#include <algorithm>
#include <cstring>

#include "controls/controls.h"
#include "controls/look.h"
#include "gpi/font.h"

namespace platform::controls {

namespace {

constexpr int bar_pad = 12;       // text width plus this is a bar item's width
constexpr int pull_down_pad = 32; // room for the check mark and the right margin
constexpr int separator_height = 6;
// Kept free on all four sides. item_rects starts its rows inside this edge and pull_down_size adds
// it twice in each direction, so the two must change together.
constexpr int pull_down_edge = 2;

// Both pull_down_size and item_rects take row heights from here, which is what makes the rows fill
// the window exactly. A separator ignores the font: with a font 16 pels high, an item takes 22 and
// a separator 6.
int item_height(const gpi::Font& f, const MenuItemData& it) {
    return it.separator() ? separator_height : f.height() + 6;
}

int text_width(const gpi::Font& f, const std::string& s) { return gpi::text_width(f, without_mnemonic(s)); }

// Any id without a glyph of its own falls back to the system menu's.
look::Glyph glyph_of(USHORT id) {
    switch (id) {
    case SC_MINIMIZE: return look::Glyph::minimize;
    case SC_MAXIMIZE: return look::Glyph::maximize;
    case SC_RESTORE: return look::Glyph::restore;
    default: return look::Glyph::system_menu;
    }
}

// Being selected is not enough to look pressed: menu mode must also be on, and that flag is kept
// in the root. A root's own root field is 0, so it then looks at itself. An item selected with
// MM_SELECTITEM outside the mode is therefore not drawn pressed.
bool item_pressed(HWND hwnd, const MenuState& s, int i) {
    MenuState& root = state_of<MenuState>(s.root ? s.root : hwnd);
    if (i != s.selected) return false;
    return root.mode;
}

using PaintFn = void (*)(HWND, HPS, MenuState&);

void paint_bar(HWND hwnd, HPS hps, MenuState& s) {
    look::menu_background(hps, window_rect(hwnd), false);
    std::vector<RECTL> rects = item_rects(hwnd);
    for (size_t i = 0; i < s.items.size(); ++i) {
        look::MenuItemLook m;
        m.in_bar = true;
        m.selected = item_pressed(hwnd, s, static_cast<int>(i));
        m.disabled = s.items[i].disabled();
        look::menu_item(hps, rects[i], s.items[i].text, m);
    }
}

void paint_title_buttons(HWND hwnd, HPS hps, MenuState& s) {
    std::vector<RECTL> rects = item_rects(hwnd);
    for (size_t i = 0; i < s.items.size(); ++i)
        look::glyph_button(hps, rects[i], glyph_of(s.items[i].id), item_pressed(hwnd, s, static_cast<int>(i)),
                           !s.items[i].disabled());
}

void paint_pull_down(HWND hwnd, HPS hps, MenuState& s) {
    look::menu_background(hps, window_rect(hwnd), true);
    std::vector<RECTL> rects = item_rects(hwnd);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const MenuItemData& it = s.items[i];
        if (it.separator()) {
            look::menu_separator(hps, rects[i]);
            continue;
        }
        look::MenuItemLook m;
        // Unlike bars and buttons, a pull-down shows its selection without asking for the mode;
        // close_from resets the selection when it hides the window.
        m.selected = static_cast<int>(i) == s.selected;
        m.disabled = it.disabled();
        m.checked = it.attr & MIA_CHECKED;
        look::menu_item(hps, rects[i], it.text, m);
    }
}

// Indexed by MenuKind.
constexpr PaintFn painters[] = {paint_bar, paint_title_buttons, paint_pull_down};

void paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    // The enum value is the index, so the order of MenuKind and of the painters has to stay the
    // same.
    painters[static_cast<int>(menu_kind(hwnd))](hwnd, hps, state_of<MenuState>(hwnd));
    WinEndPaint(hps);
}

// Recurses through the template with root unchanged, so a pull-down at any depth refers straight
// to the bar or button row and not to the menu just above it. The menu just above becomes its
// owner window.
void add_items(HWND menu, HWND root, const std::vector<MENUITEMTEMPLATE>& items) {
    MenuState& s = state_of<MenuState>(menu);
    for (const MENUITEMTEMPLATE& t : items) {
        MenuItemData it;
        it.id = static_cast<USHORT>(t.id);
        it.style = t.afStyle;
        it.attr = t.afAttribute;
        // A std::string must not be built from a null pointer, so missing text becomes empty.
        it.text = t.pszText ? t.pszText : "";
        // MIS_SUBMENU alone is enough: the item gets an empty pull-down that can be filled later
        // with MM_INSERTITEM.
        if (!t.submenu.empty() || (t.afStyle & MIS_SUBMENU)) {
            // Created hidden on the desktop; shown where the item is when it opens.
            it.submenu = WinCreateWindow(HWND_DESKTOP, WC_MENU, "", 0, 0, 0, 0, 0, menu, HWND_TOP, it.id,
                                         nullptr, nullptr);
            state_of<MenuState>(it.submenu).root = root;
            add_items(it.submenu, root, t.submenu);
        }
        s.items.push_back(std::move(it));
    }
}

// Works from the innermost pull-down outwards. Each handle is cleared before its window is
// destroyed, so when that window's own WM_DESTROY brings control back here, its items hold no
// handles and nothing is destroyed twice.
void destroy_submenus(HWND menu) {
    for (MenuItemData& it : state_of<MenuState>(menu).items)
        if (it.submenu) {
            HWND sub = it.submenu;
            it.submenu = 0;
            destroy_submenus(sub);
            WinDestroyWindow(sub);
        }
}

MRESULT query_item(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    HWND holder = 0;
    MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
    auto* out = static_cast<PMENUITEM>(mp2);
    if (!it || !out) return MRFROMLONG(FALSE);
    // The item may have been found in a submenu, so its position is counted in the holder's items,
    // not in those of the menu that was asked.
    std::vector<MenuItemData>& items = state_of<MenuState>(holder).items;
    *out = MENUITEM{static_cast<SHORT>(it - items.data()), it->style, it->attr, it->id, it->submenu, 0};
    return MRFROMLONG(TRUE);
}

MRESULT insert_item(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    auto* mi = static_cast<PMENUITEM>(mp1);
    if (!mi) return MRFROMLONG(MIT_ERROR);
    MenuState& s = state_of<MenuState>(hwnd);
    MenuItemData it;
    it.id = mi->id;
    it.style = mi->afStyle;
    it.attr = mi->afAttribute;
    it.submenu = mi->hwndSubMenu;
    if (mp2) it.text = static_cast<PCSZ>(mp2);
    // The new submenu must know the menu that runs the mode: a pull-down passes on its own root,
    // while a bar, whose root is 0, passes itself.
    if (it.submenu) state_of<MenuState>(it.submenu).root = s.root ? s.root : hwnd;
    // A negative position or one past the end appends. With three items, -1, 3 and 7 all give
    // index 3, and the index really used is returned.
    size_t at = mi->iPosition < 0 || static_cast<size_t>(mi->iPosition) > s.items.size()
                    ? s.items.size()
                    : static_cast<size_t>(mi->iPosition);
    s.items.insert(s.items.begin() + static_cast<long>(at), std::move(it));
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return MRFROMLONG(at);
}

}  // namespace

// The bar style is tested first and wins if both bits are set. With neither bit a menu is a
// pull-down, which is why add_items creates its windows with style 0.
MenuKind menu_kind(HWND menu) {
    ULONG style = window_style(menu);
    if (style & MS_ACTIONBAR) return MenuKind::bar;
    if (style & MS_TITLEBUTTON) return MenuKind::title_buttons;
    return MenuKind::pull_down;
}

// The menu is passed as its own root for the pull-downs, while its own root field stays 0. It is
// created with no size, so the caller has to place it; the result is 0 if the window could not be
// created.
HWND build_menu(HWND parent, HWND owner, ULONG style, ULONG id, const std::vector<MENUITEMTEMPLATE>& items) {
    HWND menu = WinCreateWindow(parent, WC_MENU, "", style, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
    if (menu) add_items(menu, menu, items);
    return menu;
}

// item_rects leaves 2 pels below and 1 above a bar's items, so 5 of these 8 remain around the
// text.
LONG bar_height(HWND menu) { return gpi::window_font(menu).height() + 8; }

// Gives one rectangle per item, separators included, so the same index serves for items and
// rectangles. They are in the menu window's coordinates, with y growing upwards, and are worked
// out anew from the font and the window's present size on each call, so nothing needs refreshing
// after a change.
std::vector<RECTL> item_rects(HWND menu) {
    MenuState& s = state_of<MenuState>(menu);
    const gpi::Font& f = gpi::window_font(menu);
    RECTL r = window_rect(menu);
    std::vector<RECTL> out;
    switch (menu_kind(menu)) {
    case MenuKind::bar: {
        // Items touch each other: texts 30 and 40 pels wide give 2 to 44 and 44 to 96.
        LONG x = 2;
        for (const MenuItemData& it : s.items) {
            LONG w = text_width(f, it.text) + bar_pad;
            out.push_back({x, r.yBottom + 2, x + w, r.yTop - 1});
            x += w;
        }
        break;
    }
    case MenuKind::title_buttons: {
        // Each button is a square as high as the window, so at a height of 20 the second one spans
        // 20 to 40.
        LONG side = r.yTop - r.yBottom;
        for (size_t i = 0; i < s.items.size(); ++i)
            out.push_back({static_cast<LONG>(i) * side, 0, static_cast<LONG>(i + 1) * side, side});
        break;
    }
    case MenuKind::pull_down: {
        // y is the top edge of the next row. In a window 100 pels high, a first item of 22 takes
        // 76 to 98 and the next one starts at 76.
        LONG y = r.yTop - pull_down_edge;
        for (const MenuItemData& it : s.items) {
            LONG h = item_height(f, it);
            out.push_back({pull_down_edge, y - h, r.xRight - pull_down_edge, y});
            y -= h;
        }
        break;
    }
    }
    return out;
}

// Needs only the items and the font, not the window's size, so a pull-down can be measured before
// it is first shown.
SIZEL pull_down_size(HWND menu) {
    MenuState& s = state_of<MenuState>(menu);
    const gpi::Font& f = gpi::window_font(menu);
    LONG w = 0, h = 2 * pull_down_edge;
    for (const MenuItemData& it : s.items) {
        // A tab divides the label from the text at its right, and each part is measured by itself.
        // Without a tab, substr(0, npos) takes the whole text.
        size_t tab = it.text.find('\t');
        LONG tw = text_width(f, it.text.substr(0, tab));
        // A gap of three average characters parts the two. Label 40, right text 30 and average
        // width 6 make 88, and the final padding of 32 and 4 gives a window 124 wide.
        if (tab != std::string::npos) tw += 3 * f.metrics.lAveCharWidth + text_width(f, it.text.substr(tab + 1));
        w = std::max(w, tw);
        h += item_height(f, it);
    }
    return {w + pull_down_pad + 2 * pull_down_edge, h};
}

// Returns -1 over the edge or empty space. Separators and disabled items are reported like others,
// so callers must filter them.
int item_at(HWND menu, LONG x, LONG y) {
    std::vector<RECTL> rects = item_rects(menu);
    for (size_t i = 0; i < rects.size(); ++i)
        if (point_in(rects[i], x, y)) return static_cast<int>(i);
    return -1;
}

// Looks through all items of this menu before going down, so an item here wins over one with the
// same id in a submenu; among equals in one menu the first wins. The pointer leads into the items
// vector and is no longer valid once an item is inserted or deleted there. holder is written only
// on success.
MenuItemData* find_item(HWND menu, USHORT id, bool submenus, HWND* holder) {
    for (MenuItemData& it : state_of<MenuState>(menu).items)
        if (it.id == id) {
            if (holder) *holder = menu;
            return &it;
        }
    if (!submenus) return nullptr;
    for (MenuItemData& it : state_of<MenuState>(menu).items)
        if (it.submenu)
            if (MenuItemData* found = find_item(it.submenu, id, true, holder)) return found;
    return nullptr;
}

MRESULT menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool handled = false;
    // Menu mode sees every message first; only those it leaves unhandled reach the switch below.
    MRESULT r = menu_mode_message(hwnd, msg, mp1, mp2, handled);
    if (handled) return r;
    MenuState& s = state_of<MenuState>(hwnd);
    switch (msg) {
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_DESTROY:
        destroy_submenus(hwnd);
        return nullptr;
    case MM_QUERYITEMCOUNT:
        return MRFROMLONG(s.items.size());
    case MM_ITEMIDFROMPOSITION: {
        size_t i = SHORT1FROMMP(mp1);
        return MRFROMLONG(i < s.items.size() ? s.items[i].id : static_cast<USHORT>(MIT_ERROR));
    }
    // Only this menu's own items are searched, not its submenus, since a position has meaning in
    // one menu only.
    case MM_ITEMPOSITIONFROMID:
        for (size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i].id == SHORT1FROMMP(mp1)) return MRFROMLONG(i);
        return MRFROMLONG(static_cast<USHORT>(MIT_NONE));
    case MM_QUERYITEM:
        return query_item(hwnd, mp1, mp2);
    case MM_INSERTITEM:
        return insert_item(hwnd, mp1, mp2);
    case MM_DELETEITEM: {
        HWND holder = 0;
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
        if (!it) return MRFROMLONG(s.items.size());
        std::vector<MenuItemData>& items = state_of<MenuState>(holder).items;
        // The submenu's own WM_DESTROY takes down the pull-downs nested in it. This must come
        // before the erase, which ends the life of the item that it points to.
        if (it->submenu) WinDestroyWindow(it->submenu);
        items.erase(items.begin() + (it - items.data()));
        WinInvalidateRect(holder, nullptr, FALSE);
        // The count is that of the menu the item was in; if the id was not found, it is that of
        // the menu asked.
        return MRFROMLONG(items.size());
    }
    case MM_QUERYITEMATTR: {
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        return MRFROMSHORT(it ? it->attr & SHORT1FROMMP(mp2) : 0);
    }
    case MM_SETITEMATTR: {
        HWND holder = 0;
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
        if (!it) return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2);
        // Only bits in the mask change. Attributes 0110 with mask 0011 and value 0001 become 0101.
        it->attr = static_cast<USHORT>((it->attr & ~mask) | (SHORT2FROMMP(mp2) & mask));
        WinInvalidateRect(holder, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT: {
        // The second half of mp1 carries the buffer size here, so there is no flag for submenus
        // and they are always searched.
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), true);
        LONG cch = SHORT2FROMMP(mp1);
        auto* buf = static_cast<char*>(mp2);
        if (!it || !buf || cch <= 0) return MRFROMLONG(0);
        // One byte is kept for the terminator: "Open" with a buffer of 3 gives "Op" and returns 2.
        LONG n = std::min<LONG>(cch - 1, static_cast<LONG>(it->text.size()));
        std::memcpy(buf, it->text.data(), static_cast<size_t>(n));
        buf[n] = 0;
        return MRFROMLONG(n);
    }
    case MM_QUERYITEMTEXTLENGTH: {
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), true);
        return MRFROMLONG(it ? it->text.size() : 0);
    }
    case MM_SETITEMTEXT: {
        HWND holder = 0;
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), true, &holder);
        if (!it) return MRFROMLONG(FALSE);
        // Null text empties the item. No resizing is needed here, as open_submenu measures a
        // pull-down each time it opens.
        it->text = mp2 ? static_cast<PCSZ>(mp2) : "";
        WinInvalidateRect(holder, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
        auto* mi = static_cast<PMENUITEM>(mp2);
        // The id comes from the structure itself. Of its other fields only style and attributes
        // are taken; text, submenu and position stay as they were.
        MenuItemData* it = mi ? find_item(hwnd, mi->id, SHORT2FROMMP(mp1)) : nullptr;
        if (!it) return MRFROMLONG(FALSE);
        it->style = mi->afStyle;
        it->attr = mi->afAttribute;
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMRECT: {
        HWND holder = 0;
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
        auto* out = static_cast<PRECTL>(mp2);
        if (!it || !out) return MRFROMLONG(FALSE);
        std::vector<MenuItemData>& items = state_of<MenuState>(holder).items;
        *out = item_rects(holder)[static_cast<size_t>(it - items.data())];
        return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID: {
        MenuItemData* it = find_item(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        return MRFROMLONG(it && !it->disabled());
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_MENU);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::controls
