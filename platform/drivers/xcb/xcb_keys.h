// X keysyms as the platform's virtual keys (VK_*), characters (code page
// 437) and modifier bits, as the SDL driver gives them. `base` is the key's
// keysym without modifiers, in the layout in use; `sym` the one the
// modifiers and locks (Num Lock, Shift) choose.
#pragma once

#include <cstdint>

namespace platform::xcb {

// 0 when the key has no virtual key. Keypad keys are virtual keys only with
// Num Lock off (their keysym is then KP_Home and the like); with it on they
// type.
uint32_t virtual_key(uint32_t base, uint32_t sym, bool shift);

// The character a key gives by itself, for when no text is typed: text
// input is off, or Ctrl is held. Letters follow Shift and Caps Lock; other
// keys give their unshifted character. 0 when none.
uint8_t key_char(uint32_t base, uint32_t sym, bool shift, bool caps);

// The platform's modifier bit (mod_shift, …) a key is, 0 for other keys.
uint32_t modifier_of(uint32_t base);

}  // namespace platform::xcb
