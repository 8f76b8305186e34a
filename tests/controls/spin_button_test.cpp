// Numeric spin buttons beyond a LONG's reach, and arrows that speed up
// while they are held, on the virtual clock.
#include "controls/control.h"
#include "controls_fixture.h"

using namespace controls_test;

namespace {

class SpinTest : public ControlsTest {
protected:
    SpinTest() { main_window(); }

    // A limit or value above 2147483647 goes as the ULONG it is, a negative
    // one as a LONG.
    HWND spin(int64_t upper, int64_t lower, int64_t value) {
        HWND s = WinCreateWindow(client, WC_SPINBUTTON, "", WS_VISIBLE | SPBS_MASTER | SPBS_NUMERICONLY, 10, 10, 160,
                                 24, client, HWND_TOP, 300, nullptr, nullptr);
        WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(upper), MPFROMLONG(lower));
        WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
        session.run_until_idle();
        return s;
    }
    static ULONG value(HWND s) {
        LONG v = 0;
        WinSendMsg(s, SPBM_QUERYVALUE, &v, MPFROM2SHORT(SPBQ_DONOTUPDATE, 0));
        return static_cast<ULONG>(v);
    }
    static std::string text(HWND s) { return platform::controls::window_text(s); }
};

TEST_F(SpinTest, LimitsAndValuesSentAsULongReachFourBillion) {
    HWND s = spin(4294967295u, 1, 3000000000u);
    EXPECT_EQ(text(s), "3000000000");
    LONG upper = 0, lower = 0;
    WinSendMsg(s, SPBM_QUERYLIMITS, &upper, &lower);
    EXPECT_EQ(static_cast<ULONG>(upper), 4294967295u);
    EXPECT_EQ(lower, 1);

    // Typed: all ten digits, and only what lies within the limits is taken.
    struct Case {
        const char* typed;
        BOOL valid;
        ULONG value;
    };
    const Case cases[] = {
        {"4294967295", TRUE, 4294967295u},
        {"2147483648", TRUE, 2147483648u},
        {"4294967296", FALSE, 3000000000u},  // ten digits, one past the limit
        {"0", FALSE, 3000000000u},
    };
    WinSetFocus(HWND_DESKTOP, s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(3000000000u), nullptr);
        session.press(s, VK_HOME);
        session.press(s, VK_END, platform::mod_shift);
        session.type(s, c.typed);
        EXPECT_EQ(text(s), c.typed);
        LONG v = 0;
        EXPECT_EQ(LONGFROMMR(WinSendMsg(s, SPBM_QUERYVALUE, &v, MPFROM2SHORT(SPBQ_UPDATEIFVALID, 0))), ULONG(c.valid));
        EXPECT_EQ(static_cast<ULONG>(v), c.value);
    }

    // The arrows stop at the top, a LONG's -1 as a word.
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(4294967294u), nullptr);
    session.press(s, VK_UP);
    session.press(s, VK_UP);
    EXPECT_EQ(value(s), 4294967295u);
    // A LONG sent is still a LONG: -10 to 10 runs through 0.
    HWND signed_field = spin(10, -10, -9);
    EXPECT_EQ(text(signed_field), "-9");
    WinSetFocus(HWND_DESKTOP, signed_field);
    session.press(signed_field, VK_DOWN);
    session.press(signed_field, VK_DOWN);
    EXPECT_EQ(text(signed_field), "-10");
}

// The up arrow is the upper half of the field's right edge, the down arrow
// the lower; the first repeat comes 400 ms after the press, then one every
// 60 ms.
TEST_F(SpinTest, AHeldArrowSpeedsUpAsFarAsItsRangeAllows) {
    struct Case {
        const char* what;
        ULONG upper, from;
        bool up;
        int held_ms;
        ULONG value;
    };
    const Case cases[] = {
        // The first second is single steps: the press and ten repeats.
        {"first second", 9999999, 1, true, 990, 12},
        // Then ten times as far every half second, each step landing on a
        // multiple of itself: by 10 from 12 to 100 in the next half second,
        // and a GiB of K crossed before 3.6 s, at steps of a million.
        {"after 1.5 s", 9999999, 1, true, 1490, 100},
        {"a GiB of K in 3.6 s", 4294967295u, 1, true, 3600, 2000000},
        {"down as up", 4294967295u, 4000000000u, false, 3600, 3998000000u},
        // A tenth of the range bounds the step: 1 to 9999999 goes by 100000
        // at most, and 1 to 60 never skips.
        {"steps within a tenth", 9999999, 1, true, 8000, 8300000},
        {"1 to 60 in single steps", 60, 1, true, 2000, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND s = spin(c.upper, 1, c.from);
        int y = c.up ? 20 : 3;
        session.mouse_down(s, 155, y);
        session.advance(c.held_ms);
        session.mouse_up(s, 155, y);
        EXPECT_EQ(value(s), c.value);
        // The next press starts again at one.
        ULONG now = value(s);
        session.click(s, 155, y);
        EXPECT_EQ(value(s), c.up ? now + 1 : now - 1);
        WinDestroyWindow(s);
    }
}

// The host repeats a held key as it likes; the steps follow the time it has
// been held, not how often it was told.
TEST_F(SpinTest, AHeldKeySpeedsUpAsAHeldArrowDoes) {
    HWND s = spin(4294967295u, 1, 1);
    WinSetFocus(HWND_DESKTOP, s);
    session.key(s, VK_UP);
    for (int t = 0; t < 4000; t += 40) {
        session.advance(40);
        session.key(s, VK_UP, 0, 0, true, true);
    }
    session.key(s, VK_UP, 0, 0, false);
    EXPECT_GT(value(s), 1048576u);
    ULONG now = value(s);
    session.press(s, VK_DOWN);
    EXPECT_EQ(value(s), now - 1);
}

}  // namespace
