/*
 * Drives the main window through its message queue and checks what comes out: posted percents,
 * message boxes, sounds and the end of the loop. The progress tests post totals and byte counts
 * and read the percents from the message log. The question and full-queue tests put the caller on
 * a copy thread while the test's own thread runs the message loop, since the thread's call depends
 * on the window's messages being handled. Waits are measured on the session's clock, so their
 * lengths can be checked exactly.
 */
#include "copy_posts.h"
#include "installer_fixture.h"

using namespace installer_test;

namespace {

class WindowMessagesTest : public InstallerTest {
protected:
    // Runs the loop until idle, so the effects of the message can be checked on return. The value
    // goes through intptr_t because totals such as 8'000'000'000'000'000'000 do not fit in 32
    // bits.
    void Post(ULONG msg, long long mp1) {
        WinPostMsg(main, msg, reinterpret_cast<MPARAM>(static_cast<intptr_t>(mp1)), nullptr);
        session.run_until_idle();
    }
};

// bytes done × 100 passes 2^31 at 21,474,837 bytes: only a wide product
// shows every percent up to 100.
TEST_F(WindowMessagesTest, ATotalOf30MillionBytesShowsEveryPercentOnce) {
    Post(UM_SETTOTAL, 30'000'000);
    // These 29,296 posts stay queued without the loop running; the Post of the remaining 896 bytes
    // then handles them all in one go.
    for (int i = 0; i < 30'000'000 / 1024; ++i) WinPostMsg(main, UM_BYTESCOPIED, MPFROMLONG(1024), nullptr);
    Post(UM_BYTESCOPIED, 30'000'000 % 1024);
    std::vector<long long> expected;
    for (int p = 0; p <= 100; ++p) expected.push_back(p);
    EXPECT_EQ(Percents(), expected);
    EXPECT_EQ(install.bytesDone, 30'000'000);
}

// Past 92 PB bytes done × 100 leaves 64 bits, so the product widens there.
TEST_F(WindowMessagesTest, BytesDoneBeyondA64BitProductStillGiveTheirPercent) {
    Post(UM_SETTOTAL, 8'000'000'000'000'000'000);
    // Set directly, as reaching this count through 1024-byte posts is out of reach. The last 1024
    // bytes make it exactly half the total.
    install.bytesDone = 4'000'000'000'000'000'000 - 1024;
    Post(UM_BYTESCOPIED, 1024);
    EXPECT_EQ(Percents(), (std::vector<long long>{50}));
}

TEST_F(WindowMessagesTest, PercentsFollowTheTotalThatHoldsWhenBytesArrive) {
    Post(UM_BYTESCOPIED, 1024);
    Post(UM_BYTESCOPIED, 1024);
    EXPECT_TRUE(Percents().empty()) << "no total yet";
    Post(UM_SETTOTAL, 4096);
    EXPECT_TRUE(Percents().empty()) << "the total shows with the next bytes";
    Post(UM_BYTESCOPIED, 0);
    Post(UM_BYTESCOPIED, 1024);
    Post(UM_BYTESCOPIED, 2048);  // past the total: the bar stays full
    Post(UM_BYTESCOPIED, 1024);
    Post(UM_SETTOTAL, 100'000);  // a later total replaces it; bytes done stay
    Post(UM_BYTESCOPIED, 0);
    Post(UM_SETTOTAL, 0);
    Post(UM_BYTESCOPIED, 1024);
    // 2048 of 4096 gives 50 and 3072 gives 75; 5120 is held at 100, and 6144 posts nothing since
    // the percent is still 100. Against 100,000 the same 6144 bytes give 6, and a total of 0 gives
    // no percent at all.
    EXPECT_EQ(Percents(), (std::vector<long long>{50, 75, 100, 6}));
}

TEST_F(WindowMessagesTest, TheQuestionBoxAnswersTheCopyThread) {
    struct Case {
        const char* press;
        BOOL result;
    } cases[] = {{"OK", TRUE}, {"Cancel", FALSE}};
    for (const Case& c : cases) {
        user.on_box("Insert disk 2 into drive A:").press(c.press);
        // Starts as the opposite of the expected answer, so a result that was never written fails
        // the check.
        std::atomic<BOOL> result{!c.result};
        std::atomic<platform::Millis> waited{0};
        {
            CopyThreadRun run([&] {
                platform::Millis start = platform::clock().now();
                result = AskUser("Insert disk 2 into drive A:");
                waited = platform::clock().now() - start;
            });
            // The box is shown and answered from this loop while the copy thread waits in AskUser.
            session.run_until([] { return mainRecord.threadEnded.load(); });
            // Cleared for the next case, whose loop would otherwise stop before its question was
            // handled.
            mainRecord.threadEnded = false;
        }
        EXPECT_EQ(result, c.result) << c.press;
        // The answer is polled once a second on the clock.
        EXPECT_TRUE(waited == 0 || waited == 1000) << waited;
        ASSERT_FALSE(user.boxes().empty());
        const auto& box = user.boxes().back();
        EXPECT_EQ(box.text, "Insert disk 2 into drive A:");
        EXPECT_EQ(box.title, "Install");
        EXPECT_EQ(box.window_id, 0u);
        EXPECT_EQ(box.style, ULONG(MB_OKCANCEL));
        EXPECT_EQ(box.owner, main);
    }
    EXPECT_TRUE(session.driver().sounds().empty());
}

TEST_F(WindowMessagesTest, AQuestionLongerThanABoxLineIsShownWhole) {
    const std::string question = "Please insert the disk labelled ORVANE SUPPLEMENTAL DISK 2 OF 2 into drive A: and press OK";
    user.on_box("").press("OK");
    std::atomic<BOOL> result{FALSE};
    {
        CopyThreadRun run([&] { result = AskUser(question.c_str()); });
        session.run_until([] { return mainRecord.threadEnded.load(); });
    }
    EXPECT_TRUE(result);
    ASSERT_EQ(user.boxes().size(), 1u);
    EXPECT_EQ(user.boxes()[0].text, question);
}

// A missing window must be told apart from a full queue: both calls give up at once, and the
// unchanged clock shows that no retry or polling wait took place.
TEST_F(WindowMessagesTest, WithTheMainWindowGoneNothingWaitsForIt) {
    WinDestroyWindow(main);
    platform::Millis start = session.clock().now();
    EXPECT_FALSE(PostUntilTaken(main, UM_BYTESCOPIED, MPFROMLONG(1024)));
    EXPECT_FALSE(AskUser("Insert disk 2"));
    EXPECT_EQ(session.clock().now(), start);
}

class FullQueueTest : public InstallerTest {
protected:
    FullQueueTest() : InstallerTest({.queue_capacity = 4}) {}
};

TEST_F(FullQueueTest, ARefusedPostIsRetriedEvery200Milliseconds) {
    // Fills the queue until a post is refused, so the thread's first attempt is bound to fail.
    while (WinPostMsg(main, WM_USER + 50, nullptr, nullptr)) {
    }
    std::atomic<platform::Millis> taken{0};
    {
        CopyThreadRun run([&] {
            PostUntilTaken(main, UM_SETTOTAL, MPFROMLONG(7));
            taken = platform::clock().now();
        });
        // The queue stays full while the clock runs to 500, so the attempts at 0, 200 and 400 are
        // refused. It is emptied only then, and the next attempt, at 600, succeeds.
        platform::clock().sleep(500);
        session.run_until_idle();
        session.run_until([] { return mainRecord.threadEnded.load(); });
    }
    EXPECT_EQ(taken, 600u);
    EXPECT_EQ(Values(UM_SETTOTAL), (std::vector<long long>{7}));
}

// Each ending shows its box, owned by the main window, then ends the loop.
TEST_F(WindowMessagesTest, EveryEndingShowsItsBoxThenQuits) {
    struct Case {
        const char* name;
        std::function<void()> cause;
        const char* text;
        ULONG style;
        bool alarm;
    } cases[] = {
        {"done", [&] { WinPostMsg(main, UM_INSTALLDONE, nullptr, nullptr); }, "Installation complete!", MB_OK, false},
        {"fatal", [&] { WinPostMsg(main, UM_FATALERROR, MPFROMLONG(MSG_COPYFAILED), nullptr); }, "Error copying file.",
         MB_OK | MB_ICONHAND, true},
        {"cancel", [&] { WinPostMsg(main, WM_COMMAND, MPFROMSHORT(DID_CANCEL), nullptr); },
         "Installation canceled by operator!", MB_OK, false},
        {"no thread", [&] { EndCopyThreadNotStarted(main); }, "Unable to start copy thread", MB_OK, false},
    };
    for (const Case& c : cases) {
        session.driver().clear_sounds();
        log.clear();
        user.on_box(c.text).press("OK");
        // The cancel case leaves this set, and the case after it expects 0.
        install.cancel = 0;
        c.cause();
        // The condition never holds, so it cannot stop the loop ahead of the WM_QUIT counted
        // below.
        EXPECT_FALSE(session.run_until([] { return false; })) << c.name << ": the loop did not end";
        ASSERT_FALSE(user.boxes().empty()) << c.name;
        const auto& box = user.boxes().back();
        EXPECT_EQ(box.text, c.text) << c.name;
        EXPECT_EQ(box.title, "Install") << c.name;
        EXPECT_EQ(box.window_id, 300u) << c.name;
        EXPECT_EQ(box.style, c.style) << c.name;
        EXPECT_EQ(box.owner, main) << c.name;
        std::vector<platform::RecordedSound> alarms;
        if (c.alarm) alarms.push_back({platform::RecordedSound::alarm, 0, 0, platform::AlarmKind::error});
        EXPECT_EQ(session.driver().sounds(), alarms) << c.name;
        EXPECT_EQ(Values(WM_QUIT).size(), 1u) << c.name;
        EXPECT_EQ(install.cancel, std::string(c.name) == "cancel" ? 1u : 0u) << c.name;
    }
    // No prepared answer is left over, so each expected box really took its own.
    EXPECT_EQ(user.answers_left(), 0);
}

// Number 1009 has no text, so no box appears and no answer is prepared for one; the loop must
// still end without it.
TEST_F(WindowMessagesTest, AFatalErrorWithoutItsTextSoundsTheAlarmAndStillQuits) {
    WinPostMsg(main, UM_FATALERROR, MPFROMLONG(1009), nullptr);
    EXPECT_FALSE(session.run_until([] { return false; }));
    EXPECT_TRUE(user.boxes().empty());
    EXPECT_EQ(session.driver().sounds().size(), 1u);
}

}  // namespace
