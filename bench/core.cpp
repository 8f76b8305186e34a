// Message throughput: posts from a second thread to a window thread doing
// trivial work, and the cost of a same-thread send.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "core/clock.h"
#include "drivers/headless/headless_driver.h"
#include "pmwin.h"

namespace {

// Runs an object window on the benchmark's own thread and counts the WM_USER messages its
// procedure handles. Posts from a second thread pass through the queue and the dispatch loop,
// while sends skip that loop. Both end in CountingWndProc, whose counter tells the post benchmark
// when a batch is through.
std::atomic<long> handled{0};

MRESULT CountingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) {
        handled.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Platform {
    HAB hab;
    HMQ hmq;
    HWND hwnd;
    Platform() {
        if (!platform::driver()) platform::set_driver(std::make_unique<platform::HeadlessDriver>());
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "Counter", CountingWndProc, 0, 0);
        hwnd = WinCreateWindow(HWND_OBJECT, "Counter", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    }
    ~Platform() {
        WinDestroyWindow(hwnd);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

void BM_CrossThreadPost(benchmark::State& state) {
    Platform p;
    const long batch = state.range(0);
    for (auto _ : state) {
        // Reset before the poster starts, so the count belongs to this batch alone.
        handled = 0;
        std::thread poster([&] {
            // A refused post is tried again with the same i: the loop below waits for the full
            // batch, and one lost message would leave it blocked.
            for (long i = 0; i < batch; ++i)
                while (!WinPostMsg(p.hwnd, WM_USER, MPFROMLONG(i), nullptr)) std::this_thread::yield();
        });
        QMSG m;
        // The count is tested first because WinGetMsg waits on an empty queue, and after the last
        // message of the batch there is nothing more to fetch.
        while (handled.load(std::memory_order_relaxed) < batch && WinGetMsg(p.hab, &m, 0, 0, 0))
            WinDispatchMsg(p.hab, &m);
        poster.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_CrossThreadPost)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendMsg(benchmark::State& state) {
    Platform p;
    for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(p.hwnd, WM_USER, nullptr, nullptr));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMsg);

}  // namespace
