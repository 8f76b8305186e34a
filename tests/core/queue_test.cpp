/*
 * Checks the order in which a queue hands out posts, paints and timers, how invalidations and
 * missed periods merge, posting from other threads, filtered looks, a full queue, and how WM_QUIT
 * ends one loop inside another. Most tests first run the session until it is idle, so that
 * messages from creating the window don't mix with those under test. Some then let the session
 * pump and compare what the log saw dispatched; others fetch with WinGetMsg or WinPeekMsg, where
 * each single step counts. The fixture's hook lets a test act inside a window procedure, and
 * setting handled there marks the message as dealt with.
 */
#include <atomic>
#include <thread>
#include <vector>

#include "core/queue.h"
#include "core_fixture.h"

using namespace core_test;
using namespace platform::testing;
using platform::core::Via;

namespace {

// Numbered from WM_USER up, the range left to programs, so a system message cannot pass for one of
// these.
constexpr ULONG UM_A = WM_USER + 1;
constexpr ULONG UM_B = WM_USER + 2;

// The sources are made ready in the reverse of the expected order, so the result can only come
// from their priority, not from which was there first.
TEST_F(CoreTest, PostedMessagesComeBeforePaintAndPaintBeforeTimers) {
    HWND w = top();
    session.run_until_idle();
    MessageLog log;
    log.watch(w);
    WinStartTimer(session.hab(), w, 1, 100);
    // Moves the clock without pumping: the timer is already due when the paint and the posts are
    // added.
    session.clock().advance(100);
    WinInvalidateRect(w, nullptr, FALSE);
    WinPostMsg(w, UM_A, nullptr, nullptr);
    WinPostMsg(w, UM_B, nullptr, nullptr);
    session.run_until_idle();
    EXPECT_TRUE(same_sequence(log.via(Via::dispatched), {
                                                            {w, UM_A, dispatched},
                                                            {w, UM_B, dispatched},
                                                            {w, WM_PAINT, dispatched},
                                                            {w, WM_TIMER, dispatched | mp1, 1},
                                                        }));
}

TEST_F(CoreTest, ManyInvalidationsMakeOnePaintCoveringThemAll) {
    HWND w = top();
    session.run_until_idle();
    MessageLog log;
    log.watch(w);
    RECTL seen{};
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg != WM_PAINT) return nullptr;
        handled = true;
        // Hands out the gathered update rectangle and clears it; without this the window would
        // stay invalid and the last check would fail.
        HPS ps = WinBeginPaint(h, 0, &seen);
        WinEndPaint(ps);
        return nullptr;
    };
    // The two don't touch, so the single paint must span from the lowest corner to the highest:
    // 0,0 to 60,70. Invalidating the first again adds nothing.
    RECTL a{0, 0, 10, 10}, b{50, 50, 60, 70};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    WinInvalidateRect(w, &a, FALSE);
    session.run_until_idle();
    EXPECT_TRUE(same_sequence(log.via(Via::dispatched), {{w, WM_PAINT, dispatched}}));
    EXPECT_EQ(seen.xLeft, 0);
    EXPECT_EQ(seen.yBottom, 0);
    EXPECT_EQ(seen.xRight, 60);
    EXPECT_EQ(seen.yTop, 70);
    RECTL after;
    EXPECT_FALSE(WinQueryUpdateRect(w, &after));
}

TEST_F(CoreTest, TimerIsNeverDoubledAndMissedPeriodsAreSkipped) {
    HWND w = top();
    session.run_until_idle();
    MessageLog log;
    log.watch(w);
    WinStartTimer(session.hab(), w, 7, 1000);
    // Ten periods pass while the thread is busy elsewhere: one tick is owed,
    // not ten.
    session.clock().advance(10'500);
    // The second run would show a tick that became due only through handling the first.
    session.run_until_idle();
    session.run_until_idle();
    EXPECT_TRUE(same_sequence(log.via(Via::dispatched), {{w, WM_TIMER, dispatched | mp1, 7}}));
    // The next tick is a whole period after the late one, not a burst.
    log.clear();
    // The late tick came at 10500 ms after the start, so the next is due at 11500, not at 11000 as
    // the original beat would have it: nothing at 11499, one tick a millisecond later.
    session.clock().advance(999);
    session.run_until_idle();
    EXPECT_TRUE(log.records().empty());
    session.clock().advance(1);
    session.run_until_idle();
    EXPECT_EQ(log.via(Via::dispatched).size(), 1u);
}

TEST_F(CoreTest, RestartingATimerReplacesItsPeriod) {
    HWND w = top();
    session.run_until_idle();
    MessageLog log;
    log.watch(w);
    WinStartTimer(session.hab(), w, 1, 1000);
    WinStartTimer(session.hab(), w, 1, 5000);
    // Had the first period survived, ticks would show at 1000, 2000, 3000 and 4000 ms.
    session.advance(4999);
    EXPECT_TRUE(log.records().empty());
    session.advance(1);
    EXPECT_EQ(log.via(Via::dispatched).size(), 1u);
    EXPECT_TRUE(WinStopTimer(session.hab(), w, 1));
    // The timer is gone by now, and stopping one that isn't there returns FALSE.
    EXPECT_FALSE(WinStopTimer(session.hab(), w, 1));
    session.advance(20'000);
    EXPECT_EQ(log.via(Via::dispatched).size(), 1u);
}

TEST_F(CoreTest, WinGetMsgRunsTheVirtualClockAheadToTheNextTimer) {
    HWND w = top();
    int ticks = 0;
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (msg == WM_TIMER && ++ticks == 120) WinPostMsg(h, WM_QUIT, nullptr, nullptr);
        return nullptr;
    };
    WinStartTimer(session.hab(), w, 1, 1000);
    platform::Millis start = session.clock().now();
    EXPECT_FALSE(session.run_until([] { return false; }));  // ends by WM_QUIT
    EXPECT_EQ(ticks, 120);
    // 120 ticks of 1000 ms each, though the test never advances the clock itself.
    EXPECT_EQ(session.clock().now() - start, 120'000u);
}

TEST_F(CoreTest, PostFromAnotherThreadWakesABlockedWinGetMsg) {
    HWND w = top();
    session.run_until_idle();
    std::atomic<bool> ready{false};
    // A participant of the clock, so the watchdog knows something is still
    // coming while it sleeps in real time.
    platform::clock().add_participant();
    std::thread poster([&] {
        // Takes over the place added before the thread was started, so there is no gap in which
        // the clock counts one too few.
        platform::clock().adopt_participant();
        while (!ready) std::this_thread::yield();
        // Give the window thread time to block for real.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Posted before the thread leaves the clock, so it still counts as a participant until the
        // message is in the queue.
        WinPostMsg(w, UM_A, MPFROMLONG(42), nullptr);
        platform::clock().leave_thread();
    });
    ready = true;
    QMSG m;
    ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, UM_A);
    EXPECT_EQ(LONGFROMMP(m.mp1), 42u);
    poster.join();
}

TEST_F(CoreTest, PostsOfSeveralThreadsAllArriveEachInTheOrderItsPosterSentThem) {
    HWND w = top();
    session.run_until_idle();
    constexpr int posters = 3, each = 20000;
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        platform::clock().add_participant();
        threads.emplace_back([w, p] {
            platform::clock().adopt_participant();
            // A full queue refuses a post, so each one is retried until it is taken; going on to
            // the next number instead would leave a hole in the sequence.
            for (int i = 0; i < each; ++i)
                while (!WinPostMsg(w, UM_A, MPFROMLONG(p), MPFROMLONG(i))) std::this_thread::yield();
            platform::clock().leave_thread();
        });
    }
    // The number due next from each poster. Posts of different threads may interleave freely; only
    // the order within one poster is fixed.
    int next[posters] = {};
    QMSG m;
    for (int n = 0; n < posters * each; ++n) {
        ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
        if (m.msg != UM_A) continue;
        int p = static_cast<int>(LONGFROMMP(m.mp1));
        ASSERT_EQ(static_cast<int>(LONGFROMMP(m.mp2)), next[p]) << "poster " << p;
        ++next[p];
    }
    for (std::thread& t : threads) t.join();
    for (int p = 0; p < posters; ++p) EXPECT_EQ(next[p], each);
}

TEST_F(CoreTest, AFilteredLookFindsWhatWasPostedAfterTheMessagesItPassesOver) {
    HWND w = top();
    session.run_until_idle();
    QMSG m;
    WinPostMsg(w, UM_A, nullptr, nullptr);
    // Looks without removing, so this message still stands in front when the later ones are posted
    // behind it.
    ASSERT_TRUE(WinPeekMsg(session.hab(), &m, 0, UM_A, UM_A, PM_NOREMOVE));
    WinPostMsg(w, UM_B, nullptr, nullptr);
    WinPostMsg(w, UM_A, MPFROMLONG(2), nullptr);
    ASSERT_TRUE(WinPeekMsg(session.hab(), &m, 0, UM_B, UM_B, PM_REMOVE));
    EXPECT_EQ(m.msg, UM_B);
    // What is left keeps the order it was posted in.
    for (ULONG second : {0u, 2u}) {
        ASSERT_TRUE(WinPeekMsg(session.hab(), &m, 0, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.msg, UM_A);
        // The first was posted with a null mp1, which reads as 0; the other carries 2.
        EXPECT_EQ(LONGFROMMP(m.mp1), second);
    }
}

// A queue of four messages, so that a handful of posts fills it.
class SmallQueueTest : public CoreTest {
protected:
    SmallQueueTest() : CoreTest({.queue_capacity = 4}) {}
};

TEST_F(SmallQueueTest, FullQueueRefusesPostsAndRecoversOnceRead) {
    HWND w = top();
    session.run_until_idle();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(WinPostMsg(w, UM_A, MPFROMLONG(i), nullptr));
    EXPECT_FALSE(WinPostMsg(w, UM_A, MPFROMLONG(4), nullptr));
    // WM_QUIT always finds room, and paints and timers are not held back.
    EXPECT_TRUE(WinPostMsg(w, WM_QUIT, nullptr, nullptr));
    WinInvalidateRect(w, nullptr, FALSE);
    QMSG m;
    for (ULONG i = 0; i < 4; ++i) {
        ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
        EXPECT_EQ(LONGFROMMP(m.mp1), i);
    }
    // WinGetMsg returns FALSE for WM_QUIT but still fills in the message. Reading it doesn't close
    // the queue: the next post is accepted, and comes out before the paint that has been waiting
    // longer.
    EXPECT_FALSE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, ULONG{WM_QUIT});
    EXPECT_TRUE(WinPostMsg(w, UM_B, nullptr, nullptr));
    ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, UM_B);
    ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, ULONG{WM_PAINT});
}

TEST_F(CoreTest, WhatIsPostedAfterQuitIsNotSeenBeforeIt) {
    HWND w = top();
    session.run_until_idle();
    WinPostMsg(w, UM_A, nullptr, nullptr);
    WinPostMsg(w, WM_QUIT, nullptr, nullptr);
    WinPostMsg(w, UM_B, nullptr, nullptr);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    EXPECT_EQ(m.msg, UM_A);
    // UM_B is still in the queue here, but the quit posted ahead of it is met first.
    EXPECT_FALSE(WinGetMsg(session.hab(), &m, 0, 0, 0));
}

TEST_F(CoreTest, NestedLoopKeepsOtherWindowsGoingAndHandsQuitOut) {
    HWND a = top();
    HWND b = top(300, 300);
    session.run_until_idle();
    int b_ticks = 0;
    bool inner_returned_quit = false;
    hook = [&](HWND h, ULONG msg, MPARAM, MPARAM, bool& handled) -> MRESULT {
        if (h == a && msg == UM_A) {
            handled = true;
            // A modal loop, as a dialog runs it.
            inner_returned_quit = !platform::core::modal_loop(session.hab(), [] { return false; });
            return nullptr;
        }
        // The third tick, 1500 ms into the inner loop, ends it, though the quit is posted to the
        // other window: the loop serves the whole thread's queue.
        if (h == b && msg == WM_TIMER && ++b_ticks == 3) WinPostMsg(h, WM_QUIT, nullptr, nullptr);
        return nullptr;
    };
    WinStartTimer(session.hab(), b, 1, 500);
    WinPostMsg(a, UM_A, nullptr, nullptr);
    WinPostMsg(a, UM_B, nullptr, nullptr);  // posted before the quit: seen inside
    MessageLog log;
    log.watch(a);
    QMSG m;
    ASSERT_TRUE(WinGetMsg(session.hab(), &m, 0, 0, 0));
    // This one dispatch contains the whole inner loop and returns only after the quit, so the
    // ticks of b and the dispatch of UM_B have happened by the next line.
    WinDispatchMsg(session.hab(), &m);
    EXPECT_EQ(b_ticks, 3);
    EXPECT_TRUE(inner_returned_quit);
    EXPECT_TRUE(same_sequence(log.via(Via::dispatched), {{a, UM_A, dispatched}, {a, UM_B, dispatched}}));
    // The outer loop sees the quit the inner one met.
    EXPECT_FALSE(WinGetMsg(session.hab(), &m, 0, 0, 0));
}

TEST_F(CoreTest, DestroyedWindowLosesItsMessagesAndTimers) {
    HWND a = top();
    HWND b = top(300, 300);
    session.run_until_idle();
    MessageLog log;
    // Before it is destroyed, the window has a message, a paint and a running timer outstanding;
    // none may reach it afterwards.
    WinStartTimer(session.hab(), a, 1, 10);
    WinPostMsg(a, UM_A, nullptr, nullptr);
    WinInvalidateRect(a, nullptr, FALSE);
    WinPostMsg(b, UM_B, nullptr, nullptr);
    WinDestroyWindow(a);
    log.clear();
    // Ten periods of the destroyed window's timer, time enough for a tick that survived to show.
    session.advance(100);
    EXPECT_TRUE(same_sequence(log.via(Via::dispatched), {{b, UM_B, dispatched}}));
    EXPECT_FALSE(WinPostMsg(a, UM_A, nullptr, nullptr));
}

}  // namespace
