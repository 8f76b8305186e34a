// SDL keys as the platform's virtual keys (VK_*), characters (code page 437)
// and modifier bits.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace platform::sdl {

// 0 when the key has no virtual key. Keypad keys are virtual keys only with
// Num Lock off; with it on they type.
uint32_t virtual_key(SDL_Keycode key, uint16_t mods);

// The character a key gives by itself, for when SDL types no text: text
// input is off, or Ctrl is held. Letters follow Shift and Caps Lock; other
// keys give their unshifted character, since the layout's shifted ones are
// unknown here. 0 when none.
uint8_t key_char(SDL_Keycode key, uint16_t mods);

uint32_t platform_mods(uint16_t mods);

}  // namespace platform::sdl
