// Key translation, without a display: the tables a real keyboard would
// take a long while to walk through.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "core/driver.h"
#include "drivers/sdl/sdl_keys.h"
#include "drivers/sdl/sdl_text.h"
#include "drivers/xcb/xcb_keys.h"
#include "pmwin.h"

namespace platform::sdl {
namespace {

TEST(SdlKeys, VirtualKeysAndTheirCharacters) {
    struct Case {
        SDL_Keycode key;
        uint16_t mods;
        uint32_t vk;
        uint8_t ch;
    } cases[] = {
        {SDLK_RETURN, 0, VK_NEWLINE, 0x0D},
        {SDLK_KP_ENTER, 0, VK_ENTER, 0x0D},
        {SDLK_TAB, KMOD_LSHIFT, VK_BACKTAB, 0x09},
        {SDLK_SPACE, 0, VK_SPACE, ' '},
        {SDLK_RALT, 0, VK_ALT, 0},
        {SDLK_MODE, 0, VK_ALTGRAF, 0},
        // The keypad moves with Num Lock off and types with it on.
        {SDLK_KP_7, 0, VK_HOME, 0},
        {SDLK_KP_7, KMOD_NUM, 0, '7'},
        {SDLK_KP_PERIOD, 0, VK_DELETE, 0},
        {SDLK_KP_PERIOD, KMOD_NUM, 0, '.'},
        {SDLK_KP_PLUS, 0, 0, '+'},
        // Letters follow Shift and Caps Lock, each undoing the other.
        {SDLK_q, 0, 0, 'q'},
        {SDLK_q, KMOD_RSHIFT, 0, 'Q'},
        {SDLK_q, KMOD_CAPS, 0, 'Q'},
        {SDLK_q, KMOD_CAPS | KMOD_LSHIFT, 0, 'q'},
        {SDLK_q, KMOD_LCTRL, 0, 'q'},
        // A layout's own letters, where the code page has them.
        {0xE4, KMOD_LSHIFT, 0, 0x8E},  // Ä
        {0x20AC, 0, 0, 0},             // € has no place
        {SDLK_DELETE, 0, VK_DELETE, 0},
        {SDLK_VOLUMEUP, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key(c.key, c.mods), c.vk) << SDL_GetKeyName(c.key) << " mods " << c.mods;
        EXPECT_EQ(key_char(c.key, c.mods), c.ch) << SDL_GetKeyName(c.key) << " mods " << c.mods;
    }
}

TEST(SdlKeys, AltGrIsNotAlt) {
    EXPECT_EQ(platform_mods(KMOD_LALT | KMOD_RCTRL | KMOD_LSHIFT), mod_alt | mod_ctrl | mod_shift);
    EXPECT_EQ(platform_mods(KMOD_MODE), 0u);
}

TEST(SdlText, TypedCodePointsInCodePage437) {
    struct Case {
        char32_t typed;
        int cp437;
    } cases[] = {{'a', 'a'}, {U'ü', 0x81}, {U'½', 0xAB}, {U'\u00A0', 0xFF}, {U'€', -1},
                 {U'☺', -1},  // the code page's picture of 0x01 is never typed
                 {0x7F, -1},  {'\t', -1}};
    for (const Case& c : cases) EXPECT_EQ(typed_cp437(c.typed), c.cp437) << static_cast<uint32_t>(c.typed);
}

TEST(SdlText, MalformedUtf8IsSkipped) {
    EXPECT_EQ(utf8_code_points("a\xC3\xBC\xFF" "b\xE2\x82"), U"a\u00FCb");
    EXPECT_EQ(utf8_code_points("\xC0\xAF" "c"), U"c");  // an overlong '/'
}

}  // namespace
}  // namespace platform::sdl

// The X driver's keys: X keysyms, the key's own (base) and the one the
// modifiers and locks chose, give what the SDL driver gives for the key.
namespace platform::xcb {
namespace {

TEST(XcbKeys, VirtualKeysAndTheirCharactersAsOnSdl) {
    struct Case {
        uint32_t base, sym;
        bool shift, caps;
        uint32_t vk;
        uint8_t ch;
    } cases[] = {
        {XKB_KEY_Return, XKB_KEY_Return, false, false, VK_NEWLINE, 0x0D},
        {XKB_KEY_KP_Enter, XKB_KEY_KP_Enter, false, false, VK_ENTER, 0x0D},
        {XKB_KEY_Tab, XKB_KEY_ISO_Left_Tab, true, false, VK_BACKTAB, 0x09},
        {XKB_KEY_space, XKB_KEY_space, false, false, VK_SPACE, ' '},
        {XKB_KEY_ISO_Level3_Shift, XKB_KEY_ISO_Level3_Shift, false, false, VK_ALT, 0},  // AltGr, SDL's right Alt
        {XKB_KEY_Mode_switch, XKB_KEY_Mode_switch, false, false, VK_ALTGRAF, 0},
        // The keypad moves with Num Lock off and types with it on.
        {XKB_KEY_KP_Home, XKB_KEY_KP_Home, false, false, VK_HOME, 0},
        {XKB_KEY_KP_Home, XKB_KEY_KP_7, false, false, 0, '7'},
        {XKB_KEY_KP_Delete, XKB_KEY_KP_Delete, false, false, VK_DELETE, 0},
        {XKB_KEY_KP_Delete, XKB_KEY_KP_Decimal, false, false, 0, '.'},
        {XKB_KEY_KP_Add, XKB_KEY_KP_Add, false, false, 0, '+'},
        // Letters follow Shift and Caps Lock, each undoing the other; other
        // keys give their unshifted character.
        {XKB_KEY_q, XKB_KEY_q, false, false, 0, 'q'},
        {XKB_KEY_q, XKB_KEY_Q, true, false, 0, 'Q'},
        {XKB_KEY_q, XKB_KEY_Q, false, true, 0, 'Q'},
        {XKB_KEY_q, XKB_KEY_q, true, true, 0, 'q'},
        {XKB_KEY_1, XKB_KEY_exclam, true, false, 0, '1'},
        // A layout's own letters, where the code page has them.
        {XKB_KEY_adiaeresis, XKB_KEY_Adiaeresis, true, false, 0, 0x8E},  // Ä
        {XKB_KEY_EuroSign, XKB_KEY_EuroSign, false, false, 0, 0},        // € has no place
        {XKB_KEY_Delete, XKB_KEY_Delete, false, false, VK_DELETE, 0},
        {XKB_KEY_F1, XKB_KEY_XF86Switch_VT_1, false, false, VK_F1, 0},  // Ctrl+Alt+F1 stays F1
        {XKB_KEY_XF86AudioRaiseVolume, XKB_KEY_XF86AudioRaiseVolume, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtual_key(c.base, c.sym, c.shift), c.vk) << std::hex << c.base << " " << c.sym;
        EXPECT_EQ(key_char(c.base, c.sym, c.shift, c.caps), c.ch) << std::hex << c.base << " " << c.sym;
    }
}

TEST(XcbKeys, OnlyShiftCtrlAndAltAreModifiers) {
    EXPECT_EQ(modifier_of(XKB_KEY_Shift_R), mod_shift);
    EXPECT_EQ(modifier_of(XKB_KEY_Control_L), mod_ctrl);
    EXPECT_EQ(modifier_of(XKB_KEY_Alt_L), mod_alt);
    EXPECT_EQ(modifier_of(XKB_KEY_ISO_Level3_Shift), 0u);
    EXPECT_EQ(modifier_of(XKB_KEY_a), 0u);
}

}  // namespace
}  // namespace platform::xcb
