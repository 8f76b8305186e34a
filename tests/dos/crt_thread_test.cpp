#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "crt.h"
#include "dos/thread_start.h"
#include "dos_fixture.h"

using namespace dos_test;

namespace {

struct Sleeper {
    std::atomic<platform::Millis> woke{0};
    std::atomic<bool> after_end{false};
    std::atomic<bool> done{false};
};

void SleepTwoSeconds(void* arg) {
    auto* run = static_cast<Sleeper*>(arg);
    crt_sleep(2);
    run->woke = platform::clock().now();
    run->done = true;
    crt_endthread();
    // Reached only if crt_endthread returns, which the test requires it not to do.
    run->after_end = true;
}

// The thread is counted in before the starter can sleep, so the clock does
// not jump to the starter's deadline before the thread has begun its own
// sleep.
TEST(CrtThread, StartedThreadsSleepOnThePlatformClock) {
    VirtualTime time;
    Sleeper run;
    ASSERT_GT(crt_beginthread(SleepTwoSeconds, 8192, &run), 0);
    platform::clock().sleep(1000);
    EXPECT_EQ(time.now(), 1000u);
    EXPECT_FALSE(run.done);
    // This sleep runs from 1000 to 6000, so the clock must stop at 2000 on the way to wake the
    // worker.
    platform::clock().sleep(5000);
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.woke, 2000u);
    EXPECT_EQ(time.now(), 6000u);
    EXPECT_FALSE(run.after_end);
    platform::dos::wait_for_threads();
}

void UseABigStack(void* arg) {
    // The array is 64 times the 8192 bytes requested; filling it touches the whole range, and the
    // two ends add up to 2.
    char big[512 * 1024];
    std::memset(big, 1, sizeof big);
    static_cast<std::atomic<int>*>(arg)->store(big[sizeof big - 1] + big[0]);
}

TEST(CrtThread, ASmallStackRequestIsAMinimum) {
    std::atomic<int> result{0};
    ASSERT_GT(crt_beginthread(UseABigStack, 8192, &result), 0);
    platform::dos::wait_for_threads();
    EXPECT_EQ(result, 2);
}

void NoteClosingSignalsBlocked(void* arg) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    bool all = sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT) && sigismember(&mask, SIGHUP);
    static_cast<std::atomic<int>*>(arg)->store(all ? 1 : 2);
}

// A thread that hangs in a write to a drive that does not answer must never
// be the one a SIGTERM is handed to: its handler would wait as long. The
// starter's own mask is as it was.
TEST(CrtThread, AStartedThreadLeavesTheClosingSignalsToTheWindowThread) {
    std::atomic<int> blocked{0};
    ASSERT_GT(crt_beginthread(NoteClosingSignalsBlocked, 8192, &blocked), 0);
    platform::dos::wait_for_threads();
    EXPECT_EQ(blocked, 1);
    sigset_t mine;
    pthread_sigmask(SIG_BLOCK, nullptr, &mine);
    EXPECT_FALSE(sigismember(&mine, SIGTERM));
}

TEST(CrtThread, ARefusedStartIsNegative) {
    platform::dos::refuse_thread_starts(true);
    EXPECT_LT(crt_beginthread(UseABigStack, 8192, nullptr), 0);
    // Lifted before the next call, so that the null function alone must cause the second refusal.
    platform::dos::refuse_thread_starts(false);
    EXPECT_LT(crt_beginthread(nullptr, 8192, nullptr), 0);
}

}  // namespace
