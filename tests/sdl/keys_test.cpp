// Key translation, without a display: the tables a real keyboard would
// take a long while to walk through.
#include <gtest/gtest.h>

#include "core/driver.h"
#include "drivers/sdl/sdl_keys.h"
#include "drivers/sdl/sdl_text.h"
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
