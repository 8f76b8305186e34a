// Mouse and keyboard through a real X server reach the program as the
// platform's messages, at the platform's coordinates.
#include <sstream>

#include "pmwin.h"
#include "sdl_fixture.h"

namespace sdl_test {
namespace {

struct Key {
    unsigned flags = 0, ch = 0, vk = 0;
};

// The next key press that is not a modifier by itself.
Key next_key(DemoProcess& demo) {
    for (int i = 0; i < 10; ++i) {
        std::istringstream in(demo.next("chardown"));
        Key k;
        in >> std::hex >> k.flags >> std::dec >> k.ch >> k.vk;
        if (k.vk != VK_SHIFT && k.vk != VK_CTRL && k.vk != VK_ALT) return k;
    }
    return {};
}

TEST_F(DemoTest, ClicksAndTheWheelArriveAtWindowCoordinatesCountedFromTheBottom) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // X buttons: 1 left, 2 middle, 3 right. The window is 320 x 200.
    struct Case {
        int x_button, x, y_from_top;
        const char* message;
        const char* at;
    } cases[] = {
        {1, 10, 15, "button1down", "10 184"},
        {1, 319, 0, "button1down", "319 199"},
        {1, 0, 199, "button1down", "0 0"},
        {3, 100, 50, "button2down", "100 149"},
        {2, 200, 150, "button3down", "200 49"},
        // The wheel: 4 away from the user, 5 towards.
        {4, 30, 20, "wheel", "30 179 1"},
        {5, 30, 20, "wheel", "30 179 -1"},
    };
    for (const Case& c : cases) {
        xdotool("mousemove --window " + window + " " + std::to_string(c.x) + " " + std::to_string(c.y_from_top) +
                " click " + std::to_string(c.x_button));
        EXPECT_EQ(demo->next(c.message), c.at) << "X button " << c.x_button << " at " << c.x << "," << c.y_from_top;
    }
}

TEST_F(DemoTest, KeysArriveAsVirtualKeysWithTheirCharacters) {
    ASSERT_NO_FATAL_FAILURE(launch());
    focus();
    struct Case {
        const char* key;
        unsigned vk, ch, flags;  // flags that must be set
    } cases[] = {
        {"Escape", VK_ESC, 0x1B, KC_VIRTUALKEY | KC_CHAR},
        {"Return", VK_NEWLINE, 0x0D, KC_VIRTUALKEY},
        {"KP_Enter", VK_ENTER, 0x0D, KC_VIRTUALKEY},
        {"Tab", VK_TAB, 0x09, KC_VIRTUALKEY},
        {"shift+Tab", VK_BACKTAB, 0x09, KC_VIRTUALKEY | KC_SHIFT},
        {"BackSpace", VK_BACKSPACE, 0x08, KC_VIRTUALKEY},
        {"Delete", VK_DELETE, 0, KC_VIRTUALKEY},
        {"Insert", VK_INSERT, 0, KC_VIRTUALKEY},
        {"Home", VK_HOME, 0, KC_VIRTUALKEY},
        {"End", VK_END, 0, KC_VIRTUALKEY},
        {"Prior", VK_PAGEUP, 0, KC_VIRTUALKEY},
        {"Next", VK_PAGEDOWN, 0, KC_VIRTUALKEY},
        {"Left", VK_LEFT, 0, KC_VIRTUALKEY},
        {"Up", VK_UP, 0, KC_VIRTUALKEY},
        {"Right", VK_RIGHT, 0, KC_VIRTUALKEY},
        {"Down", VK_DOWN, 0, KC_VIRTUALKEY},
        {"F1", VK_F1, 0, KC_VIRTUALKEY},
        {"F12", VK_F12, 0, KC_VIRTUALKEY},
        // Text input is off: letters come from the keys themselves.
        {"a", 0, 'a', KC_CHAR},
        {"shift+a", 0, 'A', KC_CHAR | KC_SHIFT},
        // Ctrl types nothing, yet the letter is there.
        {"ctrl+c", 0, 'c', KC_CHAR | KC_CTRL},
        {"alt+x", 0, 'x', KC_CHAR | KC_ALT},
    };
    for (const Case& c : cases) {
        xdotool(std::string("key ") + c.key);
        Key k = next_key(*demo);
        EXPECT_EQ(k.vk, c.vk) << c.key;
        EXPECT_EQ(k.ch, c.ch) << c.key;
        EXPECT_EQ(k.flags & c.flags, c.flags) << c.key << " flags " << std::hex << k.flags;
        EXPECT_FALSE(k.flags & KC_KEYUP) << c.key;
    }
}

TEST_F(DemoTest, KeyReleasesCarryWhatThePressGave) {
    ASSERT_NO_FATAL_FAILURE(launch());
    focus();
    xdotool("key Escape");
    std::istringstream in(demo->next("charup"));
    Key k;
    in >> std::hex >> k.flags >> std::dec >> k.ch >> k.vk;
    EXPECT_TRUE(k.flags & KC_KEYUP);
    EXPECT_EQ(k.vk, unsigned{VK_ESC});
    EXPECT_EQ(k.ch, 0x1Bu);
}

// SDL lets go of every key held as the keyboard leaves a window, and
// presses those still held as it comes back. The user did neither, so Alt
// held across a change of focus is no lone Alt, which would enter a menu.
TEST_F(DemoTest, KeysHeldAsTheKeyboardLeavesAndComesBackAreToldNotPressed) {
    ASSERT_NO_FATAL_FAILURE(launch());
    focus();
    std::string root;
    std::istringstream info(x->run("xwininfo -root"));
    for (std::string word; info >> word && word != "id:";) {
    }
    info >> root;
    ASSERT_FALSE(root.empty());
    auto next = [&](const char* word) {
        std::istringstream in(demo->next(word));
        Key k;
        in >> std::hex >> k.flags >> std::dec >> k.ch >> k.vk;
        return k;
    };
    struct Step {
        std::string action, seen;
        unsigned set, clear;
    } steps[] = {
        {"keydown alt", "chardown", 0, KC_PREVDOWN},
        {"windowfocus --sync " + root, "charup", 0, KC_LONEKEY},
        {"windowfocus --sync " + window, "chardown", KC_PREVDOWN, 0},
        {"keyup alt", "charup", 0, KC_LONEKEY},
    };
    for (const Step& step : steps) {
        xdotool(step.action);
        Key k = next(step.seen.c_str());
        EXPECT_EQ(k.vk, unsigned{VK_ALT}) << step.action;
        EXPECT_EQ(k.flags & (step.set | step.clear), step.set) << step.action << " flags " << std::hex << k.flags;
    }
}

TEST_F(DemoTest, TypedTextArrivesInCodePage437AndWhatItLacksIsDropped) {
    if (!on_path("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_NO_FATAL_FAILURE(launch());
    focus();
    demo->send("text on");
    ASSERT_EQ(demo->next("text"), "");
    // A layout with the letter on a key of its own: xdotool would otherwise
    // remap a key for it, which races with the program reading it. '!' needs
    // Shift, the euro sign AltGr, and has no place in the code page.
    x->run("setxkbmap de");
    xdotool("type 'x!\xC3\xB6\xE2\x82\xAC" "y'");
    for (unsigned want : {unsigned{'x'}, unsigned{'!'}, 0x94u, unsigned{'y'}}) {
        Key k = next_key(*demo);
        EXPECT_EQ(k.ch, want);
        EXPECT_TRUE(k.flags & KC_CHAR);
    }
}

// A dead key and the letter after it type one letter, through the Compose
// table; the dead key alone types nothing.
TEST_F(DemoTest, ADeadKeyAndALetterTypeOneLetter) {
    if (!on_path("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    if (on_sdl_driver()) GTEST_SKIP() << "SDL types a dead key's own character too (6 for ^ on Shift+6)";
    ASSERT_NO_FATAL_FAILURE(launch());
    focus();
    demo->send("text on");
    ASSERT_EQ(demo->next("text"), "");
    x->run("setxkbmap -layout us -variant intl");
    xdotool("key --delay 30 dead_acute e dead_circumflex a x");
    for (unsigned want : {0x82u, 0x83u, unsigned{'x'}}) {  // é, â in code page 437
        Key k = next_key(*demo);
        EXPECT_EQ(k.ch, want);
        EXPECT_TRUE(k.flags & KC_CHAR);
    }
}

}  // namespace
}  // namespace sdl_test
