// Keys and typed text into key events: the virtual key, the character in
// code page 437, and what a release carries.
#include "drivers/sdl/sdl_host.h"
#include "drivers/sdl/sdl_keys.h"
#include "drivers/sdl/sdl_text.h"

namespace platform::sdl {

// A key press that types is followed by its text (SDL_TEXTINPUT), which
// gives the character; the press is held until it is clear whether text
// follows. Without text input, and with Ctrl (which types nothing), the
// character comes from the key itself.
void SdlDriver::key_event(const SDL_KeyboardEvent& ev, bool pressed_now) {
    HostEvent e;
    e.type = HostEvent::key;
    e.surface = surface_for(ev.windowID);
    if (!e.surface) return;
    e.down = ev.state == SDL_PRESSED;
    // Keys held as a window gets the keyboard (Alt, after the window
    // manager closed a box on Alt+F4) were pressed before: told again.
    e.repeat = ev.repeat != 0 || !pressed_now;
    e.mods = platform_mods(ev.keysym.mod);
    e.vk = virtual_key(ev.keysym.sym, ev.keysym.mod);
    if (!e.down) {
        // The release carries what the press typed.
        auto it = pressed_chars_.find(ev.keysym.scancode);
        e.ch = it != pressed_chars_.end() ? it->second : key_char(ev.keysym.sym, ev.keysym.mod);
        if (it != pressed_chars_.end()) pressed_chars_.erase(it);
        if (e.vk || e.ch) emit(e);
        return;
    }
    e.ch = key_char(ev.keysym.sym, ev.keysym.mod);
    held_key_ = e;
    held_scancode_ = ev.keysym.scancode;
    if (!text_input_ || (ev.keysym.mod & KMOD_CTRL)) flush_held_key();
}

void SdlDriver::flush_held_key() {
    if (!held_key_) return;
    HostEvent e = *held_key_;
    held_key_.reset();
    pressed_chars_[held_scancode_] = e.ch;
    if (e.vk || e.ch) emit(e);
}

// Characters code page 437 has no place for are dropped.
void SdlDriver::text_event(const SDL_TextInputEvent& ev) {
    std::u32string typed = utf8_code_points(ev.text);
    size_t i = 0;
    if (held_key_ && !typed.empty()) {
        int b = typed_cp437(typed[0]);
        held_key_->ch = b < 0 ? 0 : static_cast<uint8_t>(b);
        i = 1;
    }
    flush_held_key();
    SurfaceId surface = surface_for(ev.windowID);
    if (!surface) return;
    for (; i < typed.size(); ++i) {
        int b = typed_cp437(typed[i]);
        if (b < 0) continue;
        HostEvent e;
        e.type = HostEvent::key;
        e.surface = surface;
        e.down = true;
        e.ch = static_cast<uint8_t>(b);
        e.mods = platform_mods(static_cast<uint16_t>(SDL_GetModState()));
        emit(e);
    }
}

}  // namespace platform::sdl
