#include "dos/timed_probe.h"

#include <atomic>
#include <chrono>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "dos_fixture.h"

using namespace platform::dos;
using namespace dos_test;
using namespace std::chrono_literals;

namespace {

TEST(TimedProbe, QueriesOfDifferentKeysRunAtOnce) {
    std::atomic<int> started{0};  // outlives the workers, which `time` waits for
    VirtualTime time;
    // Each answers only once all three are under way; given up in real time,
    // since busy workers rightly hold the virtual clock.
    auto wait_for_all = [&] {
        ++started;
        auto until = std::chrono::steady_clock::now() + 5s;
        while (started < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        FsAnswer a;
        a.rc = started >= 3 ? NO_ERROR : ERROR_NOT_READY;
        return a;
    };
    std::vector<std::shared_ptr<Probe>> probes;
    for (const char* key : {"probe a", "probe b", "probe c"}) probes.push_back(start_probe(key, wait_for_all));
    for (auto& p : probes) {
        ASSERT_TRUE(p);
        auto answer = await_probe(*p, time.now() + query_budget);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->rc, NO_ERROR);
    }
}

TEST(TimedProbe, WorkersTakePartInTheClockOnlyWhileTheyWork) {
    std::binary_semaphore go{0};
    VirtualTime time;
    std::jthread opener([&] {
        std::this_thread::sleep_for(20ms);
        go.release();
    });
    platform::Millis start = time.now();
    auto answer = run_probe("probe busy", [&] {
        go.acquire();
        return FsAnswer{NO_ERROR, 42};
    }, start + query_budget);
    ASSERT_TRUE(answer) << "the clock ran ahead of a busy worker";
    EXPECT_EQ(answer->total_bytes, 42u);
    EXPECT_EQ(time.now(), start);

    platform::WakeSignal rescued;
    Rescue rescue([&] { platform::clock().wake(rescued); }, 5s);
    EXPECT_FALSE(platform::clock().wait_until(start + 1000, &rescued)) << "a free worker held the clock back";
    EXPECT_EQ(time.now(), start + 1000);
}

// Queries asked together go to one worker in turn; one that never returns
// holds up the others only briefly, whichever the caller waits for first,
// and is not asked again while it is out.
TEST(TimedProbe, QueriesAskedTogetherAnswerPastOneThatHangs) {
    for (bool hung_first : {true, false}) {
        SCOPED_TRACE(hung_first ? "waiting for the hung one first" : "waiting for the others first");
        VirtualTime time;
        auto gate = std::make_shared<platform::WakeSignal>();
        auto requests = [&] {
            std::vector<ProbeRequest> r;
            r.push_back({"together hung", [gate] {
                             platform::clock().wait_until(platform::forever, gate.get());
                             return FsAnswer{ERROR_NOT_READY};
                         }});
            for (uint64_t size : {2, 3})
                r.push_back({"together " + std::to_string(size), [size] { return FsAnswer{NO_ERROR, size}; }});
            return r;
        };
        platform::Millis start = time.now(), deadline = start + query_budget;
        std::vector<std::shared_ptr<Probe>> probes = start_probes(requests());
        ASSERT_EQ(probes.size(), 3u);
        for (auto& p : probes) ASSERT_TRUE(p);
        if (hung_first) {
            EXPECT_FALSE(await_probe(*probes[0], deadline));
        }
        for (size_t i : {1, 2}) {
            auto answer = await_probe(*probes[i], deadline);
            ASSERT_TRUE(answer) << "held up by the hung query";
            EXPECT_EQ(answer->total_bytes, i + 1);
        }
        if (!hung_first) {
            EXPECT_LT(time.now() - start, query_budget);
        }

        std::vector<std::shared_ptr<Probe>> again = start_probes(requests());
        EXPECT_FALSE(again[0]) << "asked again while out";
        for (size_t i : {1, 2}) {
            ASSERT_TRUE(again[i]);
            EXPECT_TRUE(await_probe(*again[i], time.now() + query_budget));
        }
        platform::clock().wake(*gate);
        wait_for_probes();
    }
}

// What tests do between their cases: the worker must be done with the
// clock by the time its answer shows. A fault shows under the thread
// sanitizer.
TEST(TimedProbe, ACallerWithItsAnswerMayReplaceTheClock) {
    for (int i = 0; i < 200; ++i) {
        auto answer = run_probe("probe clock", [] { return FsAnswer{}; }, platform::clock().now() + query_budget);
        ASSERT_TRUE(answer);
        platform::set_clock(platform::make_real_clock());
    }
}

}  // namespace
