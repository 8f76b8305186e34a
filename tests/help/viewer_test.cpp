// The help window as a user meets it: panels laid out to read, links by
// mouse and keyboard, Previous, Contents, Index, Search, scrolling and
// closing.
#include "core/window.h"
#include "gpi/colors.h"
#include "gpi/font.h"
#include "help_fixture.h"

using namespace help_test;
using platform::help::PageKind;
using platform::help::ViewerState;

namespace {

// open, click_target and wheel run the session until it is idle, so a state read after them shows
// what the input set off. A ViewerState is a copy: take a new one after the page changes, since
// the old targets and rectangles describe the old page.
class ViewerTest : public HelpTest {
protected:
    void open(USHORT panel) {
        WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
        session.run_until_idle();
    }
    // Clicks the middle of link i, so a rectangle from x 10 to 50 is clicked at 30. The ASSERT
    // leaves only this helper when the index is too large; the calling test goes on.
    void click_target(size_t i) {
        ViewerState s = viewer();
        ASSERT_LT(i, s.target_rects.size());
        const RECTL& r = s.target_rects[i];
        session.click(s.view, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        session.run_until_idle();
    }
    // The wheel turned towards the user by `notches` over a point of hwnd.
    void wheel(HWND hwnd, int x, int y, int notches) {
        POINTL p{x, y};
        // The event goes to the surface of the window two parents above hwnd, so the point is
        // first mapped to that window's coordinates. Unmapped, it would be off by the distance
        // between the two origins.
        HWND top = WinQueryWindow(WinQueryWindow(hwnd, QW_PARENT), QW_PARENT);
        WinMapWindowPoints(hwnd, top, &p, 1);
        platform::HostEvent e;
        e.type = platform::HostEvent::mouse_wheel;
        e.surface = platform::core::find_window(top)->top->surface_id;
        e.x = p.x;
        e.y = p.y;
        e.wheel = -notches;
        session.driver().inject(e);
        session.run_until_idle();
    }
    int alarms() {
        int n = 0;
        for (const auto& s : session.driver().sounds()) n += s.kind == platform::RecordedSound::alarm;
        return n;
    }
    // Where the reader is: the page, and the panel when it is one.
    std::pair<PageKind, USHORT> at() const {
        // A list page gives 0 for its panel, whatever panel the state still holds, so that the
        // result compares equal to the constants below.
        ViewerState s = viewer();
        return {s.page, s.page == PageKind::panel ? s.panel : 0};
    }
};

using Where = std::pair<PageKind, USHORT>;
const Where contents{PageKind::contents, 0}, index_page{PageKind::index, 0}, search{PageKind::search, 0};
Where panel(USHORT p) { return {PageKind::panel, p}; }

TEST_F(ViewerTest, LinksByTheKeyboardAndPreviousBack) {
    open(100);
    ViewerState s = viewer();
    EXPECT_EQ(s.targets, (std::vector<USHORT>{110, 120}));
    EXPECT_EQ(s.selected, -1);
    EXPECT_EQ(s.history, 0);
    // With two links the mark goes -1, 0, 1, 0: Tab wraps from the last to the first, and
    // Shift+Tab from 0 wraps back to 1.
    key(VK_TAB);
    EXPECT_EQ(viewer().selected, 0);
    key(VK_TAB);
    EXPECT_EQ(viewer().selected, 1);
    key(VK_TAB);
    EXPECT_EQ(viewer().selected, 0);  // round again
    key(VK_TAB, platform::mod_shift);
    EXPECT_EQ(viewer().selected, 1);
    key(VK_ENTER);
    EXPECT_EQ(at(), panel(120));
    EXPECT_EQ(viewer().history, 1);
    key(VK_BACKSPACE);
    EXPECT_EQ(at(), panel(100));
    EXPECT_EQ(viewer().selected, 1);  // the link it left by
    EXPECT_EQ(viewer().history, 0);
    key(VK_BACKSPACE);  // nothing before
    EXPECT_EQ(at(), panel(100));
    // Going back marked link 1 again, so Enter follows it without a Tab, and Alt+Left then does
    // what Backspace did.
    key(VK_ENTER);
    key(VK_LEFT, platform::mod_alt);
    EXPECT_EQ(at(), panel(100));
}

TEST_F(ViewerTest, LinksAndButtonsByTheMouse) {
    open(100);
    click_target(1);
    EXPECT_EQ(at(), panel(120));
    ViewerState s = viewer();
    user.press(s.frame, "Previous");
    session.run_until_idle();
    EXPECT_EQ(at(), panel(100));
    // The keyboard stays in the text after a button.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.view);
    user.press(s.frame, "Contents");
    session.run_until_idle();
    EXPECT_EQ(at(), contents);
    EXPECT_EQ(viewer().targets, (std::vector<USHORT>{100, 110, 111, 120, 121, 130, 140}));
    // Entry 5, counted from 0, is panel 130. Previous on help for help returns to it further down:
    // one history spans the program's panels and the window's own.
    click_target(5);
    EXPECT_EQ(at(), panel(130));
    user.press(s.frame, "Using help");
    session.run_until_idle();
    EXPECT_TRUE(viewer().help_for_help);
    user.press(s.frame, "Previous");
    session.run_until_idle();
    EXPECT_EQ(at(), panel(130));
    EXPECT_FALSE(viewer().help_for_help);
}

TEST_F(ViewerTest, TheKeysOfTheButtons) {
    open(100);
    struct Case {
        uint32_t mods;
        uint8_t ch;
        uint32_t vk;
        Where where;
    };
    const Case cases[] = {
        {platform::mod_alt, 'c', 0, contents},   {platform::mod_alt, 'i', 0, index_page},
        {platform::mod_alt, 's', 0, search},     {platform::mod_alt, 'p', 0, index_page},
        {platform::mod_ctrl, 'f', 0, search},    {0, 0, VK_F1, panel(1)},
        {platform::mod_alt, 'u', 0, panel(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch ? std::string(1, char(c.ch)) : "F1");
        if (c.vk)
            key(c.vk, c.mods);
        else
            session.chord(viewer().view, c.ch, c.mods);
        session.run_until_idle();
        EXPECT_EQ(at(), c.where);
    }
}

TEST_F(ViewerTest, HelpForHelpIsPanelsOfTheWindowsOwn) {
    WinSendMsg(instance, HM_DISPLAY_HELP, nullptr, nullptr);
    session.run_until_idle();
    ViewerState s = viewer();
    EXPECT_TRUE(s.help_for_help);
    EXPECT_EQ(s.panel, 1);
    ASSERT_FALSE(s.targets.empty());
    // Its links stay among its own panels; the lists are the program's.
    key(VK_TAB);
    key(VK_ENTER);
    EXPECT_TRUE(viewer().help_for_help);
    EXPECT_NE(viewer().panel, 1);
    session.chord(viewer().view, 'c', platform::mod_alt);
    session.run_until_idle();
    key(VK_ENTER);
    EXPECT_EQ(at(), panel(100));
    EXPECT_FALSE(viewer().help_for_help);
}

TEST_F(ViewerTest, EscClosesAndTheWindowComesBackWhereItWas) {
    open(100);
    key(VK_TAB);
    key(VK_ENTER);
    ViewerState s = viewer();
    WinSetWindowPos(s.frame, 0, 500, 100, 450, 380, SWP_MOVE | SWP_SIZE);
    key(VK_ESC);
    EXPECT_FALSE(viewer().visible);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    // The reader closed the window on panel 110, reached by the first link, yet F1 shows 100.
    // Position and size are kept from the move above.
    session.press(frame, VK_F1);
    session.run_until_idle();
    s = viewer();
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(at(), panel(100));
    EXPECT_EQ(s.history, 0);  // a fresh start
    SWP swp{};
    WinQueryWindowPos(s.frame, &swp);
    EXPECT_EQ(swp.x, 500);
    EXPECT_EQ(swp.cx, 450);
    // The close command hides it too, and the program goes on.
    WinPostMsg(s.frame, WM_CLOSE, nullptr, nullptr);
    session.run_until_idle();
    EXPECT_FALSE(viewer().visible);
    EXPECT_TRUE(WinIsWindowVisible(frame));
    QMSG m;
    // Closing must not post WM_QUIT, which would end the program's message loop. PM_NOREMOVE only
    // looks, and the filter limits the look to that one message.
    EXPECT_FALSE(WinPeekMsg(session.hab(), &m, 0, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(ViewerTest, TheIndexIsSortedAndFoundByItsFirstLetters) {
    WinSendMsg(instance, HM_HELP_INDEX, nullptr, nullptr);
    session.run_until_idle();
    ViewerState s = viewer();
    // A panel can stand here more than once: 111 is at positions 0 and 5. The selections below are
    // positions in this list, not panel numbers.
    EXPECT_EQ(s.targets, (std::vector<USHORT>{111, 120, 110, 140, 100, 111, 110, 120, 100}));
    EXPECT_EQ(s.selected, 0);
    type("s");
    EXPECT_EQ(viewer().selected, 6);
    EXPECT_EQ(viewer().typed, "s");
    type("e");
    int beeps = alarms();
    type("x");  // no entry starts "sex": refused
    EXPECT_EQ(viewer().typed, "se");
    EXPECT_EQ(alarms(), beeps + 1);
    // While letters are typed, Backspace takes back one of them; two empty "se" so that "RE"
    // starts afresh. On the panel further down the same key means Previous.
    key(VK_BACKSPACE);
    key(VK_BACKSPACE);
    type("RE");
    EXPECT_EQ(viewer().selected, 5);
    key(VK_DOWN);
    EXPECT_EQ(viewer().selected, 6);
    key(VK_ENTER);
    EXPECT_EQ(at(), panel(110));
    key(VK_BACKSPACE);
    EXPECT_EQ(at(), index_page);
    EXPECT_EQ(viewer().selected, 6);
}

TEST_F(ViewerTest, SearchListsThePanelsThatHoldEveryWordBestFirst) {
    open(100);
    session.chord(viewer().view, 's', platform::mod_alt);
    session.run_until_idle();
    EXPECT_TRUE(viewer().targets.empty());
    type("settings");
    // The panel titled so first, then the one whose index has it, then
    // those that only mention it.
    EXPECT_EQ(viewer().targets, (std::vector<USHORT>{110, 120, 100}));
    type(" drives");
    EXPECT_EQ(viewer().targets, (std::vector<USHORT>{100}));
    EXPECT_EQ(viewer().query, "settings drives");
    type("z");
    EXPECT_TRUE(viewer().targets.empty());
    // Backspace edits the query here, dropping the z and bringing the hit back, so that Enter has
    // a panel to open. On that panel it returns to the search instead.
    key(VK_BACKSPACE);
    key(VK_ENTER);
    EXPECT_EQ(at(), panel(100));
    key(VK_BACKSPACE);
    EXPECT_EQ(at(), search);
    EXPECT_EQ(viewer().query, "settings drives");
}

// A large library's index takes a while to make, so the program's window
// and the help window never wait for it: only a search does.
TEST_F(ViewerTest, TheSearchIndexIsMadeAtTheFirstWordSearchedFor) {
    const platform::help::SearchIndex& index = *platform::help::find_instance(instance)->search;
    EXPECT_FALSE(index.built());
    open(100);
    session.chord(viewer().view, 's', platform::mod_alt);
    session.run_until_idle();
    EXPECT_EQ(at(), search);
    EXPECT_FALSE(index.built());
    type("s");
    EXPECT_TRUE(index.built());
    EXPECT_FALSE(viewer().targets.empty());
}

TEST_F(ViewerTest, ScrollingByKeysWheelAndBar) {
    open(140);
    ViewerState s = viewer();
    RECTL r{};
    WinQueryWindowRect(s.view, &r);
    // The furthest scroll is the part of the page that does not fit: a page 1000 high in a view of
    // 300 stops at 700. The check after it demands more than a full view to scroll, or the page
    // steps below could hit the end early.
    int area = r.yTop, most = s.page_height - area;
    ASSERT_GT(most, area);
    key(VK_DOWN);
    int line = viewer().scroll;
    EXPECT_GT(line, 0);
    key(VK_PAGEDOWN);
    EXPECT_GT(viewer().scroll, line + area / 2);
    key(VK_END);
    EXPECT_EQ(viewer().scroll, most);
    key(VK_PAGEDOWN);
    EXPECT_EQ(viewer().scroll, most);
    key(VK_HOME);
    EXPECT_EQ(viewer().scroll, 0);
    // One notch moves three lines, measured by the step the Down key made. The Home before it
    // makes the count start from 0.
    wheel(s.view, 10, 10, 1);
    EXPECT_EQ(viewer().scroll, 3 * line);
    // A click in the bar below the thumb pages down; the thumb dragged to
    // the bottom shows the end.
    LONG bar = r.xRight - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) / 2;
    session.click(s.view, bar, 2);
    session.run_until_idle();
    EXPECT_GT(viewer().scroll, 3 * line + area / 2);
    key(VK_HOME);
    session.mouse_down(s.view, bar, area - 3);
    session.mouse_move(s.view, bar, -200);
    session.mouse_up(s.view, bar, -200);
    session.run_until_idle();
    EXPECT_EQ(viewer().scroll, most);
    // Back where one was, after going on and coming back.
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(100), MPFROMSHORT(HM_RESOURCEID));
    session.run_until_idle();
    key(VK_BACKSPACE);
    EXPECT_EQ(viewer().scroll, most);
}

TEST_F(ViewerTest, TheTextWrapsToTheWindow) {
    open(140);
    ViewerState s = viewer();
    int tall = s.page_height;
    WinSetWindowPos(s.frame, 0, 0, 0, 300, 400, SWP_SIZE);
    session.run_until_idle();
    EXPECT_GT(viewer().page_height, tall * 3 / 2);
    // Nothing is drawn beyond the text area's right edge, but the bar.
    platform::Surface shot = session.capture(s.view);
    RECTL r{};
    WinQueryWindowRect(s.view, &r);
    LONG bar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    // The strip checked is half the margin, 6 pixels, just left of the bar. With a right edge of
    // 300 and a bar of 16 it is columns 278 to 283.
    int margin = 2 * 6;
    for (int y = 0; y < shot.height; ++y)
        for (int x = r.xRight - bar - margin / 2; x < r.xRight - bar; ++x)
            ASSERT_EQ(shot.at(x, y), 0xFFFFFFu) << x << "," << y;
    // Larger text, as Ctrl+Plus makes it, is laid out again.
    int before = viewer().page_height;
    session.chord(s.view, '+', platform::mod_ctrl);
    session.run_until_idle();
    EXPECT_EQ(platform::gpi::window_font(s.view).presparam, "14.System Proportional");
    EXPECT_GT(viewer().page_height, before * 21 / 20);
}

TEST_F(ViewerTest, LinksAreBlueAndUnderlinedAndTheMarkedOneStandsOut) {
    open(100);
    ViewerState s = viewer();
    const RECTL& link = s.target_rects[0];
    auto count = [&](platform::Pixel want, const RECTL& r) {
        platform::Surface shot = session.capture(s.view);
        int n = 0;
        for (int y = r.yBottom; y < r.yTop; ++y)
            for (int x = r.xLeft; x < r.xRight; ++x) n += shot.at(x, y) == want;
        return n;
    };
    platform::Pixel blue = platform::gpi::sys_color(SYSCLR_HELPHILITE);
    // An unbroken underline the width of the link, then the text above it.
    int width = link.xRight - link.xLeft;
    EXPECT_GE(count(blue, link), width + 10);
    key(VK_TAB);
    // The marked link is filled with blue: in a rectangle of 60 by 16 that must be more than 480
    // pixels, where a one-pixel underline gives 60.
    EXPECT_GT(count(blue, link), width * (link.yTop - link.yBottom) / 2);
    EXPECT_GT(count(0xFFFFFF, link), 10);  // the white text on it
}

}  // namespace
