/*
 * Turns a key's two keysyms into a virtual key, a character or a modifier bit by scanning small
 * constant tables. Which keysym a table is matched against matters: the keypad tables go by `sym`,
 * so Num Lock decides between moving and typing, while the other tables and the modifier switch go
 * by `base`, so Shift or the locks don't change the row found. The functions keep no state and can
 * be called in any order. A result of 0 means the key has nothing of that kind.
 */
#include "drivers/xcb/xcb_keys.h"

#include <xkbcommon/xkbcommon.h>

#include "core/cp437.h"
#include "core/driver.h"
#include "pmwin.h"

namespace platform::xcb {

namespace {

struct KeyRow {
    uint32_t sym;
    uint32_t vk;
};

// AltGr (ISO_Level3_Shift) is the right Alt key, as SDL has it.
constexpr KeyRow keys[] = {
    {XKB_KEY_Tab, VK_TAB},           {XKB_KEY_Return, VK_NEWLINE},      {XKB_KEY_KP_Enter, VK_ENTER},
    {XKB_KEY_Escape, VK_ESC},        {XKB_KEY_BackSpace, VK_BACKSPACE}, {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Insert, VK_INSERT},     {XKB_KEY_Home, VK_HOME},           {XKB_KEY_End, VK_END},
    {XKB_KEY_Prior, VK_PAGEUP},      {XKB_KEY_Next, VK_PAGEDOWN},       {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Right, VK_RIGHT},       {XKB_KEY_Up, VK_UP},               {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_space, VK_SPACE},       {XKB_KEY_F1, VK_F1},               {XKB_KEY_F2, VK_F2},
    {XKB_KEY_F3, VK_F3},             {XKB_KEY_F4, VK_F4},               {XKB_KEY_F5, VK_F5},
    {XKB_KEY_F6, VK_F6},             {XKB_KEY_F7, VK_F7},               {XKB_KEY_F8, VK_F8},
    {XKB_KEY_F9, VK_F9},             {XKB_KEY_F10, VK_F10},             {XKB_KEY_F11, VK_F11},
    {XKB_KEY_F12, VK_F12},           {XKB_KEY_Shift_L, VK_SHIFT},       {XKB_KEY_Shift_R, VK_SHIFT},
    {XKB_KEY_Control_L, VK_CTRL},    {XKB_KEY_Control_R, VK_CTRL},      {XKB_KEY_Alt_L, VK_ALT},
    {XKB_KEY_Alt_R, VK_ALT},         {XKB_KEY_Meta_L, VK_ALT},          {XKB_KEY_Meta_R, VK_ALT},
    {XKB_KEY_ISO_Level3_Shift, VK_ALT}, {XKB_KEY_Mode_switch, VK_ALTGRAF}, {XKB_KEY_Pause, VK_PAUSE},
    {XKB_KEY_Caps_Lock, VK_CAPSLOCK}, {XKB_KEY_Num_Lock, VK_NUMLOCK},   {XKB_KEY_Scroll_Lock, VK_SCRLLOCK},
    {XKB_KEY_Print, VK_PRINTSCRN},   {XKB_KEY_Sys_Req, VK_SYSRQ},
};

// The keypad's other meaning, with Num Lock off.
constexpr KeyRow keypad_moves[] = {
    {XKB_KEY_KP_Home, VK_HOME},   {XKB_KEY_KP_Up, VK_UP},         {XKB_KEY_KP_Prior, VK_PAGEUP},
    {XKB_KEY_KP_Left, VK_LEFT},   {XKB_KEY_KP_Right, VK_RIGHT},   {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Down, VK_DOWN},   {XKB_KEY_KP_Next, VK_PAGEDOWN}, {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},
};

struct CharRow {
    uint32_t sym;
    char ch;
};

constexpr CharRow keypad_chars[] = {
    {XKB_KEY_KP_0, '0'},       {XKB_KEY_KP_1, '1'},        {XKB_KEY_KP_2, '2'},        {XKB_KEY_KP_3, '3'},
    {XKB_KEY_KP_4, '4'},       {XKB_KEY_KP_5, '5'},        {XKB_KEY_KP_6, '6'},        {XKB_KEY_KP_7, '7'},
    {XKB_KEY_KP_8, '8'},       {XKB_KEY_KP_9, '9'},        {XKB_KEY_KP_Decimal, '.'},  {XKB_KEY_KP_Divide, '/'},
    {XKB_KEY_KP_Multiply, '*'}, {XKB_KEY_KP_Subtract, '-'}, {XKB_KEY_KP_Add, '+'},
};

// The control characters that go with some virtual keys, as WM_CHAR
// carries them.
constexpr CharRow control_chars[] = {
    {XKB_KEY_Tab, 0x09},    {XKB_KEY_Return, 0x0D},    {XKB_KEY_KP_Enter, 0x0D},
    {XKB_KEY_Escape, 0x1B}, {XKB_KEY_BackSpace, 0x08}, {XKB_KEY_space, ' '},
};

// Covers ASCII and Latin-1 only, where a capital lies 0x20 below its small letter: 0xE9 (é)
// becomes 0xC9 (É). Anything else comes back unchanged.
char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // 0xF7 is the division sign, and 0x20 below it is the multiplication sign, not a capital. 0xFF
    // (ÿ) is left out because its capital lies outside Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
    return c;
}

}  // namespace

uint32_t virtual_key(uint32_t base, uint32_t sym, bool shift) {
    // Shift usually turns Tab into ISO_Left_Tab; the second test catches layouts that leave it as
    // Tab. This must come before the tables, where a base of Tab would give VK_TAB.
    if (sym == XKB_KEY_ISO_Left_Tab || (base == XKB_KEY_Tab && shift)) return VK_BACKTAB;
    // Matched by `sym`: with Num Lock on, the 7 key arrives as KP_7, finds no row and isn't taken
    // for Home.
    for (const KeyRow& r : keypad_moves)
        if (r.sym == sym) return r.vk;
    for (const KeyRow& r : keys)
        if (r.sym == base) return r.vk;
    return 0;
}

uint8_t key_char(uint32_t base, uint32_t sym, bool shift, bool caps) {
    // Matched by `base`, so Shift+Tab still gives 0x09.
    for (const CharRow& r : control_chars)
        if (r.sym == base) return static_cast<uint8_t>(r.ch);
    for (const CharRow& r : keypad_chars)
        if (r.sym == sym) return static_cast<uint8_t>(r.ch);
    char32_t c = xkb_keysym_to_utf32(base);
    if (c < 0x20) return 0;
    // Shift and Caps Lock cancel out: either alone gives 'A' for the A key, both together give
    // 'a'.
    if (shift != caps) c = upper(c);
    int b = unicode_to_cp437(c);
    return b < 0 ? 0 : static_cast<uint8_t>(b);
}

uint32_t modifier_of(uint32_t base) {
    switch (base) {
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
        return mod_shift;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
        return mod_ctrl;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
        return mod_alt;
    default:
        return 0;
    }
}

}  // namespace platform::xcb
