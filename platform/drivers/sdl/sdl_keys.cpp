/*
 * Looks SDL key codes up in constant tables to get a virtual key, a code page 437 byte and
 * modifier bits. The virtual key and the character are separate answers about the same key, and 0
 * from either means it has none. Num Lock decides whether the keypad's digits and period move or
 * type. No state is kept, so the modifiers passed in settle the result.
 */
#include "drivers/sdl/sdl_keys.h"

#include "core/driver.h"
#include "drivers/sdl/sdl_text.h"
#include "pmwin.h"

namespace platform::sdl {

namespace {

struct KeyRow {
    SDL_Keycode key;
    uint32_t vk;
};

// The keypad's digits and period have no row here, so with Num Lock on virtual_key returns 0 for
// them.
constexpr KeyRow keys[] = {
    {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_NEWLINE},    {SDLK_KP_ENTER, VK_ENTER},
    {SDLK_ESCAPE, VK_ESC},        {SDLK_BACKSPACE, VK_BACKSPACE}, {SDLK_DELETE, VK_DELETE},
    {SDLK_INSERT, VK_INSERT},     {SDLK_HOME, VK_HOME},         {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PAGEUP},     {SDLK_PAGEDOWN, VK_PAGEDOWN}, {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},       {SDLK_UP, VK_UP},             {SDLK_DOWN, VK_DOWN},
    {SDLK_SPACE, VK_SPACE},       {SDLK_F1, VK_F1},             {SDLK_F2, VK_F2},
    {SDLK_F3, VK_F3},             {SDLK_F4, VK_F4},             {SDLK_F5, VK_F5},
    {SDLK_F6, VK_F6},             {SDLK_F7, VK_F7},             {SDLK_F8, VK_F8},
    {SDLK_F9, VK_F9},             {SDLK_F10, VK_F10},           {SDLK_F11, VK_F11},
    {SDLK_F12, VK_F12},           {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CTRL},        {SDLK_RCTRL, VK_CTRL},        {SDLK_LALT, VK_ALT},
    {SDLK_RALT, VK_ALT},          {SDLK_MODE, VK_ALTGRAF},      {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPSLOCK}, {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCRLLOCK},
    {SDLK_PRINTSCREEN, VK_PRINTSCRN}, {SDLK_SYSREQ, VK_SYSRQ},
};

// The keypad's other meaning, with Num Lock off.
constexpr KeyRow keypad_moves[] = {
    {SDLK_KP_7, VK_HOME}, {SDLK_KP_8, VK_UP},       {SDLK_KP_9, VK_PAGEUP},   {SDLK_KP_4, VK_LEFT},
    {SDLK_KP_6, VK_RIGHT}, {SDLK_KP_1, VK_END},     {SDLK_KP_2, VK_DOWN},     {SDLK_KP_3, VK_PAGEDOWN},
    {SDLK_KP_0, VK_INSERT}, {SDLK_KP_PERIOD, VK_DELETE},
};

struct CharRow {
    SDL_Keycode key;
    char ch;
};

constexpr CharRow keypad_chars[] = {
    {SDLK_KP_0, '0'}, {SDLK_KP_1, '1'}, {SDLK_KP_2, '2'}, {SDLK_KP_3, '3'},      {SDLK_KP_4, '4'},
    {SDLK_KP_5, '5'}, {SDLK_KP_6, '6'}, {SDLK_KP_7, '7'}, {SDLK_KP_8, '8'},      {SDLK_KP_9, '9'},
    {SDLK_KP_PERIOD, '.'}, {SDLK_KP_DIVIDE, '/'}, {SDLK_KP_MULTIPLY, '*'}, {SDLK_KP_MINUS, '-'},
    {SDLK_KP_PLUS, '+'},
};

// The control characters that go with some virtual keys, as WM_CHAR
// carries them.
constexpr CharRow control_chars[] = {
    {SDLK_TAB, 0x09},    {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D},
    {SDLK_ESCAPE, 0x1B}, {SDLK_BACKSPACE, 0x08}, {SDLK_SPACE, ' '},
};

bool num_lock(uint16_t mods) { return mods & KMOD_NUM; }

// 0xE9 becomes 0xC9. 0xF7 is the division sign, and 0xFF stays because its capital lies outside
// Latin-1.
char32_t upper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
    return c;
}

}  // namespace

uint32_t virtual_key(SDL_Keycode key, uint16_t mods) {
    // Tested before the tables, whose Tab row takes no notice of Shift.
    if (key == SDLK_TAB && (mods & KMOD_SHIFT)) return VK_BACKTAB;
    if (!num_lock(mods))
        for (const KeyRow& r : keypad_moves)
            if (r.key == key) return r.vk;
    for (const KeyRow& r : keys)
        if (r.key == key) return r.vk;
    return 0;
}

uint8_t key_char(SDL_Keycode key, uint16_t mods) {
    // These go first: Tab, Return, Escape and Backspace lie below 0x20 and keypad Enter carries
    // the scancode mask, so the later test would give 0 for them.
    for (const CharRow& r : control_chars)
        if (r.key == key) return static_cast<uint8_t>(r.ch);
    // SDL numbers keypad 1 to 9 and then 0 in one run, so the range covers the ten digits. With
    // Num Lock off they and the period skip this table and end as 0 at the mask test.
    if (num_lock(mods) || (key != SDLK_KP_PERIOD && (key < SDLK_KP_1 || key > SDLK_KP_0)))
        for (const CharRow& r : keypad_chars)
            if (r.key == key) return static_cast<uint8_t>(r.ch);
    // Printable keys are their character's code point; the others carry the
    // scancode mask.
    if (key < 0x20 || (key & SDLK_SCANCODE_MASK)) return 0;
    char32_t c = static_cast<char32_t>(key);
    // An exclusive or: Shift or Caps Lock alone turns 0x61 into 0x41, both together leave it
    // small.
    if (!(mods & KMOD_SHIFT) != !(mods & KMOD_CAPS)) c = upper(c);
    int b = typed_cp437(c);
    return b < 0 ? 0 : static_cast<uint8_t>(b);
}

uint32_t platform_mods(uint16_t mods) {
    uint32_t m = 0;
    if (mods & KMOD_SHIFT) m |= mod_shift;
    if (mods & KMOD_CTRL) m |= mod_ctrl;
    if (mods & KMOD_ALT) m |= mod_alt;
    return m;
}

}  // namespace platform::sdl
