/*
 * Drives the window calls of a live session and checks handles, creation, destruction, placing,
 * painting, enabling, input and nested sends. A test makes its windows with top() and child() and
 * watches them in one of two ways: through a hook that sees a message before default processing
 * and may claim it by setting handled, or through a MessageLog whose records are compared in
 * order. Creation leaves painting to be done, so tests that look at later paints mostly call
 * session.run_until_idle() first. Sizes travel in one 32-bit value, the width in the low 16 bits
 * and the height in the high ones.
 */
#include <cstring>
#include <vector>

#include "core_fixture.h"
#include "pmgpi.h"

using namespace core_test;
using namespace platform::testing;

namespace {

TEST_F(CoreTest, StaleHandlesAreRefusedEvenWhenTheSlotIsReused) {
    HWND a = top();
    ASSERT_TRUE(WinIsWindow(session.hab(), a));
    ASSERT_TRUE(WinDestroyWindow(a));
    EXPECT_FALSE(WinIsWindow(session.hab(), a));
    // A hundred new windows give the freed slot ample chance to be taken again. None may get the
    // old value, or a handle kept too long would reach a stranger's window.
    std::vector<HWND> later;
    for (int i = 0; i < 100; ++i) later.push_back(top());
    for (HWND h : later) EXPECT_NE(h, a);
    EXPECT_FALSE(WinIsWindow(session.hab(), a));
    EXPECT_FALSE(WinSetWindowText(a, "x"));
    EXPECT_FALSE(WinPostMsg(a, WM_USER, nullptr, nullptr));
    EXPECT_EQ(WinSendMsg(a, WM_USER, nullptr, nullptr), nullptr);
    // A handle of another kind is no window either.
    EXPECT_FALSE(WinIsWindow(session.hab(), session.hmq()));
}

TEST_F(CoreTest, CreateSendsCreationDataAndStructureThenSize) {
    struct Seen {
        PVOID data = nullptr;
        CREATESTRUCT cs{};
        bool created = false;
        // Starts as all ones, so the 0 expected at the end can only have come from a WM_SIZE that
        // really arrived.
        ULONG old_size = ~0u, new_size = 0;
    } seen;
    hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, bool&) -> MRESULT {
        if (msg == WM_CREATE) {
            seen.created = true;
            seen.data = mp1;
            // Copied whole, because the checks run after WinCreateWindow has returned and the
            // structure is only to be relied on during the message.
            seen.cs = *static_cast<PCREATESTRUCT>(mp2);
        }
        if (msg == WM_SIZE) {
            seen.old_size = LONGFROMMP(mp1);
            seen.new_size = LONGFROMMP(mp2);
        }
        return nullptr;
    };
    int data = 5;
    HWND w = WinCreateWindow(HWND_DESKTOP, "Test", "t", 0, 3, 4, 300, 200, 0, HWND_TOP, 9, &data, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(seen.data, &data);
    EXPECT_EQ(seen.cs.x, 3);
    EXPECT_EQ(seen.cs.y, 4);
    EXPECT_EQ(seen.cs.cx, 300);
    EXPECT_EQ(seen.cs.cy, 200);
    EXPECT_EQ(seen.cs.id, 9u);
    EXPECT_EQ(seen.old_size, 0u);
    EXPECT_EQ(SHORT1FROMMP(MPFROMLONG(seen.new_size)), 300);
    EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(seen.new_size)), 200);
}

TEST_F(CoreTest, CreateRefusedByTheProcedureGivesNoWindow) {
    hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_CREATE) return nullptr;
        handled = true;
        // TRUE in answer to WM_CREATE stops the creation, and handled makes it the answer; top()
        // then yields 0 instead of a handle.
        return MRFROMLONG(TRUE);
    };
    EXPECT_EQ(top(), 0u);
}

TEST_F(CoreTest, DestroyGoesChildrenFirst) {
    HWND parent = top();
    HWND c1 = child(parent, 1);
    HWND c2 = child(parent, 2);
    HWND grandchild = child(c1, 3);
    MessageLog log;
    log.only({WM_DESTROY});
    WinDestroyWindow(parent);
    // Topmost child first (c2 was created on top), each after its own children.
    EXPECT_TRUE(same_sequence(log.records(), {
                                                 {c2, WM_DESTROY, sent},
                                                 {grandchild, WM_DESTROY, sent},
                                                 {c1, WM_DESTROY, sent},
                                                 {parent, WM_DESTROY, sent},
                                             }));
    for (HWND h : {parent, c1, c2, grandchild}) EXPECT_FALSE(WinIsWindow(session.hab(), h));
}

TEST_F(CoreTest, RelationsIdsAndWindowWords) {
    HWND parent = top();
    HWND owner = top(400, 400);
    HWND c = WinCreateWindow(parent, "Test", "kid", WS_VISIBLE, 1, 2, 30, 40, owner, HWND_TOP, 77, nullptr,
                             nullptr);
    EXPECT_EQ(WinWindowFromID(parent, 77), c);
    EXPECT_EQ(WinWindowFromID(parent, 78), 0u);
    EXPECT_EQ(WinQueryWindow(c, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(c, QW_OWNER), owner);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), c);
    EXPECT_TRUE(WinIsChild(c, parent));
    EXPECT_EQ(WinQueryWindowUShort(c, QWS_ID), 77);

    // Offsets count bytes. The ULONG at 4 fills bytes 4 to 7 and the pointer at 8 fills 8 to 15
    // with eight-byte pointers, so the two do not overlap.
    EXPECT_TRUE(WinSetWindowULong(c, 4, 0xDEADBEEF));
    EXPECT_EQ(WinQueryWindowULong(c, 4), 0xDEADBEEFu);
    EXPECT_TRUE(WinSetWindowPtr(c, 8, &owner));
    EXPECT_EQ(WinQueryWindowPtr(c, 8), &owner);
    EXPECT_FALSE(WinSetWindowULong(c, 14, 1));  // past the 16 bytes of the class

    char text[8];
    EXPECT_EQ(WinQueryWindowText(c, sizeof text, text), 3);
    EXPECT_STREQ(text, "kid");
    WinSetWindowText(c, "a longer text");
    // Of the 13 characters 7 fit beside the closing zero in a buffer of 8. The result counts what
    // was copied, without the zero.
    EXPECT_EQ(WinQueryWindowText(c, sizeof text, text), 7);
    EXPECT_STREQ(text, "a longe");
}

TEST_F(CoreTest, SetWindowPosReportsOldAndNewSizeAndKeepsTheRecordLayout) {
    HWND w = top(10, 20, 200, 100);
    ULONG old_size = 0, new_size = 0;
    hook = [&](HWND, ULONG msg, MPARAM mp1, MPARAM mp2, bool&) -> MRESULT {
        if (msg == WM_SIZE) old_size = LONGFROMMP(mp1), new_size = LONGFROMMP(mp2);
        return nullptr;
    };
    ASSERT_TRUE(WinSetWindowPos(w, 0, 30, 40, 320, 240, SWP_MOVE | SWP_SIZE));
    // The old size is 200 wide and 100 high: 100 * 65536 + 200 = 6553800. Swapped halves would
    // give a different number.
    EXPECT_EQ(old_size, (100u << 16) | 200u);
    EXPECT_EQ(new_size, (240u << 16) | 320u);
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(w, &swp));
    EXPECT_EQ(swp.x, 30);
    EXPECT_EQ(swp.y, 40);
    EXPECT_EQ(swp.cx, 320);
    EXPECT_EQ(swp.cy, 240);
    EXPECT_EQ(swp.hwnd, w);
    // The stored form: flags, cy, cx, y, x.
    LONG raw[9];
    // Comparing by index catches a change in the order of the fields, which the checks by name
    // above would miss. The copy takes nine LONGs, 36 bytes, so SWP must not become smaller than
    // that.
    std::memcpy(raw, &swp, sizeof raw);
    EXPECT_EQ(raw[1], 240);
    EXPECT_EQ(raw[2], 320);
    EXPECT_EQ(raw[3], 40);
    EXPECT_EQ(raw[4], 30);
    RECTL r;
    WinQueryWindowRect(w, &r);
    // The rectangle is in the window's own coordinates, so its right edge is the width 320, not 30
    // + 320 = 350.
    EXPECT_EQ(r.xRight, 320);
    EXPECT_EQ(r.yTop, 240);
}

TEST_F(CoreTest, MinimiseAndMaximiseShowInTheWindowPosAndRestoreComesBack) {
    HWND w = top(10, 20, 200, 100);
    SWP swp;
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    WinQueryWindowPos(w, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    EXPECT_FALSE(WinIsWindowVisible(w));  // a minimised window shows nothing
    // Placing it while minimised sets where it comes back.
    WinSetWindowPos(w, 0, 50, 60, 210, 110, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinQueryWindowPos(w, &swp);
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    EXPECT_EQ(swp.cx, 1024);
    EXPECT_EQ(swp.cy, 768);
    // Restoring uses the placement given while minimised, (50, 60) and 210 by 110. Neither the
    // first one, (10, 20) and 200 by 100, nor the maximised size may take its place.
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE);
    WinQueryWindowPos(w, &swp);
    EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    EXPECT_EQ(swp.x, 50);
    EXPECT_EQ(swp.y, 60);
    EXPECT_EQ(swp.cx, 210);
    EXPECT_EQ(swp.cy, 110);
}

TEST_F(CoreTest, SizeRedrawInvalidatesTheWholeWindowAndChildrenFlagReachesChildren) {
    HWND w = top(0, 0, 200, 100);
    HWND c = child(w, 1, 10, 10, 20, 20);
    session.run_until_idle();
    RECTL r;
    EXPECT_FALSE(WinQueryUpdateRect(w, &r));
    // The window shrinks from 200 by 100 to 180 by 90, which uncovers nothing inside it. An update
    // rectangle of the full new size thus shows that sizing itself invalidates everything.
    WinSetWindowPos(w, 0, 0, 0, 180, 90, SWP_SIZE);
    ASSERT_TRUE(WinQueryUpdateRect(w, &r));
    EXPECT_EQ(r.xRight, 180);
    EXPECT_EQ(r.yTop, 90);
    session.run_until_idle();
    // With WS_CLIPCHILDREN an invalid parent no longer takes its children along, which leaves the
    // last argument of WinInvalidateRect to decide: FALSE spares the child, TRUE reaches it.
    WinSetWindowBits(w, QWL_STYLE, WS_CLIPCHILDREN, WS_CLIPCHILDREN);
    WinInvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(c, &r));
    WinInvalidateRect(w, nullptr, TRUE);
    EXPECT_TRUE(WinQueryUpdateRect(c, &r));
}

TEST_F(CoreTest, UpdateWindowPaintsAtOnceAndHiddenWindowsWait) {
    HWND w = top(0, 0, 100, 100, 0);
    int paints = 0;
    hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        if (msg == WM_PAINT) ++paints;
        return nullptr;
    };
    WinInvalidateRect(w, nullptr, FALSE);
    session.run_until_idle();
    EXPECT_EQ(paints, 0);
    WinShowWindow(w, TRUE);
    // The paint comes inside this call, before messages are run. The later run_until_idle() adds
    // none, since nothing is invalid any more.
    WinUpdateWindow(w);
    EXPECT_EQ(paints, 1);
    session.run_until_idle();
    EXPECT_EQ(paints, 1);
}

// A frame paints under its client: a client updated at once while its
// frame also waits would be painted over when the frame's turn came.
TEST_F(CoreTest, UpdateWindowPaintsAWaitingParentFirst) {
    HWND w = top(0, 0, 100, 100);
    HWND c = child(w, 1, 10, 10, 50, 20);
    session.run_until_idle();
    MessageLog log;
    log.only({WM_PAINT});
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT) return nullptr;
        // Begin and end make the update region valid. Claiming WM_PAINT without them would leave
        // it invalid, and the message would come again.
        HPS hps = WinBeginPaint(h, 0, nullptr);
        RECTL all{0, 0, 100, 100};
        WinFillRect(hps, &all, h == w ? CLR_BLUE : CLR_RED);
        WinEndPaint(hps);
        handled = true;
        return nullptr;
    };
    WinInvalidateRect(w, nullptr, FALSE);
    WinUpdateWindow(c);
    session.run_until_idle();
    EXPECT_TRUE(same_sequence(log.records(), {{w, WM_PAINT, sent}, {c, WM_PAINT, sent}}));
    EXPECT_EQ(session.capture(c).at(5, 5), 0xFF0000u);
}

// As a modal dialog disables and enables its owner: the owner and its
// children hear WM_ENABLE and are not made to paint.
TEST_F(CoreTest, EnablingAndDisablingSendWmEnableAndPaintNothing) {
    HWND w = top();
    child(w, 5);
    session.run_until_idle();
    int paints = 0, enables = 0;
    hook = [&](HWND, ULONG msg, MPARAM, MPARAM, bool&) -> MRESULT {
        paints += msg == WM_PAINT;
        enables += msg == WM_ENABLE;
        return nullptr;
    };
    WinEnableWindow(w, FALSE);
    WinEnableWindow(w, TRUE);
    session.run_until_idle();
    EXPECT_EQ(enables, 2);
    EXPECT_EQ(paints, 0);
}

TEST_F(CoreTest, PresentationSpacesAreHandles) {
    HWND w = top();
    HPS ps = WinGetPS(w);
    EXPECT_NE(ps, 0u);
    EXPECT_TRUE(WinReleasePS(ps));
    EXPECT_FALSE(WinReleasePS(ps));
    EXPECT_EQ(WinGetPS(0), 0u);
}

TEST_F(CoreTest, InputGoesToTheWindowUnderThePointerAndToTheFocus) {
    HWND w = top(100, 100, 200, 100);
    HWND c = child(w, 1, 10, 10, 50, 20);
    session.run_until_idle();
    MessageLog log;
    log.only({WM_BUTTON1DOWN, WM_CHAR});
    hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        handled = msg == WM_BUTTON1DOWN || msg == WM_CHAR;
        return nullptr;
    };
    // (15, 15) in w lies over the child at (10, 10), which gets the press in its own coordinates:
    // 15 - 10 = 5 both ways.
    session.click(w, 15, 15);
    WinSetFocus(HWND_DESKTOP, c);
    session.key(w, 0, 'x');
    // A disabled window takes no input.
    WinEnableWindow(w, FALSE);
    // Disabling w also shuts off its child under the pointer: the log still holds just the two
    // records from before.
    session.click(w, 15, 15);
    EXPECT_TRUE(same_sequence(log.records(), {
                                                 {c, WM_BUTTON1DOWN, dispatched | mp1, MPFROM2SHORT(5, 5)},
                                                 {c, WM_CHAR, dispatched},
                                             }));
}

// Each case: a first click at (20, 20), then the second press after the
// pause, at the place, with the button given.
TEST_F(CoreTest, ASecondPressSoonAndCloseByIsADoubleClick) {
    HWND w = top(100, 100, 200, 100);
    HWND other = child(w, 1, 100, 10, 50, 20);
    session.run_until_idle();
    MessageLog log;
    log.only({WM_BUTTON1DOWN, WM_BUTTON1DBLCLK, WM_BUTTON2DOWN, WM_BUTTON2DBLCLK});
    // Button 2's double-click is left to the default: a press.
    hook = [](HWND, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        handled = msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK || msg == WM_BUTTON2DOWN;
        return nullptr;
    };
    struct Case {
        const char* what;
        platform::Millis pause;
        int x, y, button;
        std::vector<Expected> second;
    } cases[] = {
        {"at once, in place", 0, 20, 20, 1, {{w, WM_BUTTON1DBLCLK, dispatched}}},
        {"within the time, a few pels off", 450, 23, 17, 1, {{w, WM_BUTTON1DBLCLK, dispatched}}},
        {"too late", 600, 20, 20, 1, {{w, WM_BUTTON1DOWN, dispatched}}},
        {"too far", 0, 30, 20, 1, {{w, WM_BUTTON1DOWN, dispatched}}},
        {"on another window", 0, 110, 20, 1, {{other, WM_BUTTON1DOWN, dispatched}}},
        {"another button", 0, 20, 20, 2, {{w, WM_BUTTON2DOWN, dispatched}}},
    };
    for (const Case& c : cases) {
        // A full second since the last click keeps it from pairing with the first click of this
        // case.
        session.advance(1000);
        session.click(w, 20, 20);
        session.advance(c.pause);
        log.clear();
        session.click(w, c.x, c.y, c.button);
        EXPECT_TRUE(same_sequence(log.records(), c.second)) << c.what;
    }
    // A third press starts over; a window that ignores double-clicks gets
    // the second press as a press.
    session.advance(1000);
    log.clear();
    // Three clicks leave four records: the second arrives as a double-click, and since that is not
    // claimed the default sends a press for it. The pair is then used up, and the third counts as
    // a first press.
    for (int i = 0; i < 3; ++i) session.click(w, 20, 20, 2);
    EXPECT_TRUE(same_sequence(log.records(), {
                                                 {w, WM_BUTTON2DOWN, dispatched},
                                                 {w, WM_BUTTON2DBLCLK, dispatched},
                                                 {w, WM_BUTTON2DOWN, sent},
                                                 {w, WM_BUTTON2DOWN, dispatched},
                                             }));
}

TEST_F(CoreTest, RecursionGuardStopsRunawaySends) {
    HWND w = top();
    int depth = 0;
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_USER) return nullptr;
        handled = true;
        ++depth;
        // Each level sends to the same window again, so nothing but the guard ends the chain. The
        // refused send returns, and the levels above it then return in turn.
        return WinSendMsg(h, WM_USER, nullptr, nullptr);
    };
    WinSendMsg(w, WM_USER, nullptr, nullptr);
    // depth is never lowered, so it holds the number of levels reached. The bounds leave the exact
    // limit open but demand room for ordinary nesting.
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 1000);
}

}  // namespace
