/*
 * Turns colour indexes into pixels through two fixed tables, one of 16 default colours and one of
 * system colours. color_pixel settles the special CLR_* values first, then tries the 16-entry
 * table, then the system one. sys_color and WinQuerySysColor are narrower ways in: for an unknown
 * index the first answers black, the second CLR_ERROR. The tables are constant, so calls may come
 * in any order.
 */
#include "gpi/colors.h"

#include <array>

#include "pmgpi.h"

namespace platform::gpi {

namespace {

constexpr Pixel white = 0xFFFFFF, black = 0x000000;
constexpr Pixel pale_gray = 0xCCCCCC, dark_gray = 0x808080, dark_blue = 0x000080;

// Index 0 is the background and 7 the neutral colour, as on the original.
constexpr std::array<Pixel, 16> default_table = {
    white,    0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, black,
    dark_gray, dark_blue, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, pale_gray,
};

struct SysColor {
    LONG index;
    Pixel pixel;
};

// The platform's look, in one place, so every control shares it.
constexpr SysColor system_colors[] = {
    {SYSCLR_HELPHILITE, dark_blue},
    {SYSCLR_HELPTEXT, black},
    {SYSCLR_HELPBACKGROUND, white},
    {SYSCLR_APPWORKSPACE, pale_gray},
    {SYSCLR_INACTIVEBORDER, pale_gray},
    {SYSCLR_ACTIVEBORDER, pale_gray},
    {SYSCLR_TITLETEXT, white},
    {SYSCLR_WINDOWTEXT, black},
    {SYSCLR_MENUTEXT, black},
    {SYSCLR_WINDOWFRAME, black},
    {SYSCLR_WINDOW, white},
    {SYSCLR_MENU, pale_gray},
    {SYSCLR_INACTIVETITLE, pale_gray},
    {SYSCLR_ACTIVETITLE, dark_blue},
    {SYSCLR_BACKGROUND, 0x008080},
    {SYSCLR_SCROLLBAR, pale_gray},
    {SYSCLR_WINDOWSTATICTEXT, black},
    {SYSCLR_OUTPUTTEXT, black},
    {SYSCLR_ACTIVETITLETEXT, white},
    {SYSCLR_INACTIVETITLETEXT, dark_gray},
    {SYSCLR_ACTIVETITLETEXTBGND, dark_blue},
    {SYSCLR_INACTIVETITLETEXTBGND, pale_gray},
    {SYSCLR_HILITEBACKGROUND, dark_gray},
    {SYSCLR_HILITEFOREGROUND, white},
    {SYSCLR_DIALOGBACKGROUND, pale_gray},
    {SYSCLR_ICONTEXT, black},
    {SYSCLR_SHADOW, dark_gray},
    {SYSCLR_TITLEBOTTOM, dark_gray},
    {SYSCLR_BUTTONDEFAULT, black},
    {SYSCLR_BUTTONDARK, dark_gray},
    {SYSCLR_BUTTONMIDDLE, pale_gray},
    {SYSCLR_BUTTONLIGHT, white},
    {SYSCLR_FIELDBACKGROUND, white},
    {SYSCLR_MENUHILITEBGND, dark_gray},
    {SYSCLR_MENUHILITE, white},
    {SYSCLR_MENUDISABLEDTEXT, dark_gray},
    {SYSCLR_ENTRYFIELD, white},
};

// Black is pixel 0, so an unknown index comes back as nullopt rather than 0, or callers could not
// tell the two apart.
std::optional<Pixel> find_sys_color(LONG index) {
    for (const SysColor& c : system_colors)
        if (c.index == index) return c.pixel;
    return std::nullopt;
}

}  // namespace

std::optional<Pixel> color_pixel(LONG index, bool as_background) {
    switch (index) {
    case CLR_TRUE:
    case CLR_BACKGROUND:
    case CLR_WHITE:
        return white;
    case CLR_FALSE:
    case CLR_NEUTRAL:
    case CLR_BLACK:
        return black;
    case CLR_DEFAULT:
        return as_background ? white : black;
    default:
        // Index 8 gives 0x808080 and 15 gives 0xCCCCCC; 16 or a negative value goes on to
        // find_sys_color.
        if (index >= 0 && index < static_cast<LONG>(default_table.size())) return default_table[index];
        return find_sys_color(index);
    }
}

Pixel sys_color(LONG sysclr) { return find_sys_color(sysclr).value_or(black); }

}  // namespace platform::gpi

using namespace platform;

LONG WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved) {
    // Indexes above SYSCLR_HELPHILITE are refused before the lookup, even where color_pixel has a
    // pixel for them, as for CLR_WHITE.
    std::optional<Pixel> p = clr <= SYSCLR_HELPHILITE ? gpi::color_pixel(clr) : std::nullopt;
    // Both tables stay within 0xFFFFFF, so a pixel is never negative as a LONG and cannot be
    // mistaken for CLR_ERROR.
    return p ? static_cast<LONG>(*p) : CLR_ERROR;
}
