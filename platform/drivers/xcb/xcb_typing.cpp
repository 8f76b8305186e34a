// Keys into key events: the keyboard's layout from the server (XKB, read
// again when it changes), the virtual key, the character in code page 437,
// what a release carries, and the keys told as the keyboard moves between
// windows. Typed text goes through the locale's Compose table, read at the
// first key typed.
// xkb.h names a field `explicit`, which C++ keeps for itself.
#define explicit explicit_components
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>

#include "core/cp437.h"
#include "drivers/xcb/xcb_host.h"
#include "drivers/xcb/xcb_keys.h"
#include "pmwin.h"

namespace platform::xcb {

bool XcbDriver::open_keyboard() {
    uint16_t major = 0, minor = 0;
    uint8_t base_error = 0;
    if (!xkb_x11_setup_xkb_extension(c_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &xkb_event_base_,
                                     &base_error))
        return false;
    keyboard_id_ = xkb_x11_get_core_keyboard_device_id(c_);
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (keyboard_id_ < 0 || !xkb_) return false;
    load_keymap();
    if (!keymap_) return false;
    uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                     XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                     XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(c_, static_cast<xcb_xkb_device_spec_t>(keyboard_id_), events, 0, events, parts, parts,
                          nullptr);
    // A key held down repeats as presses alone, not as a release and a
    // press each time, so a repeat can be told from a new press.
    uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    std::free(xcb_xkb_per_client_flags_reply(
        c_, xcb_xkb_per_client_flags(c_, XCB_XKB_ID_USE_CORE_KBD, repeat, repeat, 0, 0, 0), nullptr));
    return true;
}

void XcbDriver::load_keymap() {
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(xkb_, c_, keyboard_id_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, c_, keyboard_id_) : nullptr;
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    xkb_state_unref(key_state_);
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    key_state_ = state;
}

// Another layout (setxkbmap) or another keyboard: the keys after it are
// read with its map.
void XcbDriver::xkb_event(xcb_generic_event_t* ev) {
    struct Any {
        uint8_t response_type, xkb_type;
        uint16_t sequence;
        xcb_timestamp_t time;
        uint8_t device;
    };
    const auto* any = reinterpret_cast<const Any*>(ev);
    if (any->device != keyboard_id_) return;
    if (any->xkb_type == XCB_XKB_NEW_KEYBOARD_NOTIFY || any->xkb_type == XCB_XKB_MAP_NOTIFY) load_keymap();
}

// The Compose table is large and most programs never type: it is read at
// the first key typed, for the locale's language as the C library names it.
std::u32string XcbDriver::composed(uint32_t keysym, bool& swallowed) {
    swallowed = false;
    if (!compose_tried_) {
        compose_tried_ = true;
        const char* locale = nullptr;
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
            if (const char* v = std::getenv(name); v && *v && !locale) locale = v;
        compose_table_ = xkb_compose_table_new_from_locale(xkb_, locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (compose_table_) compose_ = xkb_compose_state_new(compose_table_, XKB_COMPOSE_STATE_NO_FLAGS);
    }
    if (!compose_ || xkb_compose_state_feed(compose_, keysym) != XKB_COMPOSE_FEED_ACCEPTED) return {};
    switch (xkb_compose_state_get_status(compose_)) {
    case XKB_COMPOSE_COMPOSING:
        swallowed = true;
        return {};
    case XKB_COMPOSE_COMPOSED: {
        char utf8[64];
        xkb_compose_state_get_utf8(compose_, utf8, sizeof utf8);
        xkb_compose_state_reset(compose_);
        swallowed = true;  // what it typed is the text, not the key's own
        return utf8_code_points(utf8);
    }
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(compose_);
        swallowed = true;
        return {};
    default:
        return {};
    }
}

// Keys go to the window of ours the server sent them to, else to the one
// that has the keyboard, else to the last one that had it: typed ahead,
// none is lost.
SurfaceId XcbDriver::key_surface(xcb_window_t to) {
    if (HostWindow* w = find_x(to)) return w->id;
    if (find(focus_)) return focus_;
    return find(last_focus_) ? last_focus_ : 0;
}

// The layout's levels come from the modifiers the event carries, so a key
// reads as it did when it was pressed, however late it is read.
void XcbDriver::key_event(const xcb_key_press_event_t& k, bool down) {
    if (down)
        user_acted(k.event, k.time);
    else
        last_time_ = k.time;
    HostEvent e;
    e.type = HostEvent::key;
    e.surface = key_surface(k.event);
    if (!e.surface || !key_state_) return;
    key_xid_ = k.event;
    xkb_state_update_mask(key_state_, k.state & 0xFF, 0, 0, 0, 0, (k.state >> 13) & 3);
    xkb_keycode_t code = k.detail;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(key_state_, code);
    xkb_layout_index_t layout = xkb_state_key_get_layout(key_state_, code);
    const xkb_keysym_t* syms = nullptr;
    xkb_keysym_t base = xkb_keymap_key_get_syms_by_level(keymap_, code, layout == XKB_LAYOUT_INVALID ? 0 : layout, 0,
                                                         &syms) > 0
                            ? syms[0]
                            : sym;
    bool shift = k.state & XCB_MOD_MASK_SHIFT, caps = k.state & XCB_MOD_MASK_LOCK;
    bool ctrl = k.state & XCB_MOD_MASK_CONTROL;
    e.down = down;
    // The modifiers as they are with this key: pressed, it is held.
    e.mods = (shift ? uint32_t{mod_shift} : 0u) | (ctrl ? uint32_t{mod_ctrl} : 0u) |
             ((k.state & XCB_MOD_MASK_1) ? uint32_t{mod_alt} : 0u);
    if (uint32_t m = modifier_of(base)) e.mods = down ? e.mods | m : e.mods & ~m;
    e.vk = virtual_key(base, sym, shift);
    auto held = std::find(keys_down_.begin(), keys_down_.end(), k.detail);
    if (!down) {
        if (held == keys_down_.end()) return;  // its press was not ours (told let go already)
        keys_down_.erase(held);
        // The release carries what the press typed.
        auto it = pressed_chars_.find(k.detail);
        e.ch = it != pressed_chars_.end() ? it->second : key_char(base, sym, shift, caps);
        if (it != pressed_chars_.end()) pressed_chars_.erase(it);
        if (e.vk || e.ch) emit(e);
        return;
    }
    e.repeat = held != keys_down_.end();
    if (!e.repeat) keys_down_.push_back(k.detail);
    e.ch = key_char(base, sym, shift, caps);
    // With text input on, and without Ctrl (which types nothing), the
    // character is what the key types in the layout, through the Compose
    // table; characters code page 437 has no place for are dropped.
    std::u32string typed;
    if (text_input_ && !ctrl) {
        bool swallowed = false;
        typed = composed(sym, swallowed);
        if (swallowed && typed.empty()) {
            pressed_chars_[k.detail] = 0;
            return;
        }
        if (!swallowed) {
            char utf8[64] = "";
            xkb_state_key_get_utf8(key_state_, code, utf8, sizeof utf8);
            typed = utf8_code_points(utf8);
            // Control characters (Enter, Esc, Backspace) are no typed text.
            if (!typed.empty() && (typed[0] < 0x20 || typed[0] == 0x7F)) typed.clear();
        }
        if (!typed.empty()) {
            int b = unicode_to_cp437(typed[0]);
            e.ch = b < 0 ? 0 : static_cast<uint8_t>(b);
        }
    }
    pressed_chars_[k.detail] = e.ch;
    if (e.vk || e.ch) emit(e);
    for (size_t i = 1; i < typed.size(); ++i) {
        int b = unicode_to_cp437(typed[i]);
        if (b < 0) continue;
        HostEvent more;
        more.type = HostEvent::key;
        more.surface = e.surface;
        more.down = true;
        more.ch = static_cast<uint8_t>(b);
        more.mods = e.mods;
        emit(more);
    }
}

// As the keyboard leaves a window every key held is let go, and as it
// comes the modifiers still held are pressed, those let go meanwhile let
// go, as the SDL driver tells them: told, not pressed or let go now. Other
// keys held are not told: a box opened by Enter must not take the Enter.
void XcbDriver::keys_told(SurfaceId to, bool down) {
    if (!key_state_) return;
    std::vector<uint8_t> pressed, released;
    xkb_state_update_mask(key_state_, 0, 0, 0, 0, 0, 0);
    auto vk_of = [&](uint8_t code) {
        xkb_keysym_t sym = xkb_state_key_get_one_sym(key_state_, code);
        return virtual_key(sym, sym, false);
    };
    if (down) {
        auto* map = xcb_query_keymap_reply(c_, xcb_query_keymap(c_), nullptr);
        if (!map) return;
        for (int code = 8; code < 256; ++code) {
            bool held = map->keys[code / 8] & (1 << (code % 8));
            bool told = std::find(keys_down_.begin(), keys_down_.end(), code) != keys_down_.end();
            uint32_t vk = vk_of(static_cast<uint8_t>(code));
            bool modifier = vk == VK_SHIFT || vk == VK_CTRL || vk == VK_ALT || vk == VK_ALTGRAF;
            if (held && !told && modifier) pressed.push_back(static_cast<uint8_t>(code));
            if (!held && told) released.push_back(static_cast<uint8_t>(code));
        }
        std::free(map);
    } else {
        released.swap(keys_down_);
    }
    uint32_t mods = 0;
    for (uint8_t code : keys_down_) mods |= modifier_of(xkb_state_key_get_one_sym(key_state_, code));
    for (uint8_t code : pressed) mods |= modifier_of(xkb_state_key_get_one_sym(key_state_, code));
    auto tell = [&](uint8_t code, bool press) {
        xkb_keysym_t sym = xkb_state_key_get_one_sym(key_state_, code);
        HostEvent e;
        e.type = HostEvent::key;
        e.surface = to;
        e.down = press;
        e.repeat = true;
        e.mods = press ? mods : mods & ~modifier_of(sym);
        e.vk = virtual_key(sym, sym, false);
        auto typed = pressed_chars_.find(code);
        e.ch = typed != pressed_chars_.end() ? typed->second : key_char(sym, sym, false, false);
        if (typed != pressed_chars_.end()) pressed_chars_.erase(typed);
        if (e.vk || e.ch) emit(e);
    };
    for (uint8_t code : released) {
        std::erase(keys_down_, code);
        tell(code, false);
    }
    for (uint8_t code : pressed) {
        keys_down_.push_back(code);
        tell(code, true);
    }
}

}  // namespace platform::xcb
