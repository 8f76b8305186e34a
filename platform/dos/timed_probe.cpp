#include "dos/timed_probe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "doscalls.h"

namespace platform::dos {

struct Probe {
    explicit Probe(Clock& c) : clock(c) {}
    Clock& clock;
    std::mutex mutex;
    std::atomic<bool> done{false};  // set under the mutex, once the worker is off the clock
    bool waiting = false;           // a caller is inside await_probe; the clock lives
    FsAnswer answer;
    WakeSignal signal;
};

namespace {

// Long enough that a monitor polling every second keeps its workers. Neither
// side spins while it waits for the other: a monitor asks a handful of
// drives once a second, and a spin of tens of microseconds on each side of
// every query cost it more than the queries themselves.
constexpr auto idle_life = std::chrono::seconds(30);

struct Job {
    std::shared_ptr<Probe> probe;
    std::function<FsAnswer()> ask;
    std::string key;
};

// A free worker is on the free list; whoever takes it off hands it a job.
struct Worker {
    std::condition_variable cv;
    Job job;
    std::atomic<bool> handed{false};  // set after `job`, under the lock
};

struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    std::unordered_set<std::string> out;        // keys whose query has not returned
    std::vector<std::shared_ptr<Worker>> free;  // the most recently busy last
    std::atomic<int> running{0};                // queries not yet off the clock
};

Workers& workers() {
    static auto* w = new Workers;  // hung workers may outlive static destruction
    return *w;
}

// The caller is woken before the worker leaves the clock: a virtual clock
// whose other threads are all asleep would otherwise jump to the caller's
// deadline. `done` shows last, so a caller that sees it may replace the
// clock.
void answer(Probe& p, const FsAnswer& a) {
    std::lock_guard lock(p.mutex);
    p.answer = a;
    if (p.waiting) p.clock.wake(p.signal);
    p.clock.leave_thread();
    p.done.store(true, std::memory_order_release);
}

// Waits for work on its own condition variable, in real time, so that a
// free worker holds no clock back. A worker stuck in a query is on no list:
// its key stays out, and a query of another key gets another worker.
void serve(std::shared_ptr<Worker> self) {
    Workers& w = workers();
    auto handed = [&] { return self->handed.load(std::memory_order_acquire); };
    for (;;) {
        {
            std::unique_lock lock(w.mutex);
            if (!self->cv.wait_for(lock, idle_life, handed)) {
                std::erase(w.free, self);
                return;
            }
        }
        Job job = std::move(self->job);
        self->handed.store(false, std::memory_order_relaxed);
        job.probe->clock.adopt_participant();
        FsAnswer a = job.ask();
        job.ask = nullptr;  // what it holds of the caller's goes before the caller moves on
        // Free before the answer shows, so a caller that asks again at once
        // is neither refused nor made to start a thread.
        {
            std::lock_guard lock(w.mutex);
            w.out.erase(job.key);
            w.free.push_back(self);
        }
        answer(*job.probe, a);
        if (w.running.fetch_sub(1) == 1) {
            std::lock_guard lock(w.mutex);  // so wait_for_probes cannot miss it
            w.idle.notify_all();
        }
    }
}

}  // namespace

std::shared_ptr<Probe> start_probe(const std::string& key, std::function<FsAnswer()> ask) {
    Workers& w = workers();
    auto p = std::make_shared<Probe>(clock());
    std::shared_ptr<Worker> worker;
    {
        std::lock_guard lock(w.mutex);
        if (w.out.count(key)) return nullptr;
        if (!w.free.empty()) {
            worker = std::move(w.free.back());
            w.free.pop_back();
        } else {
            worker = std::make_shared<Worker>();
            try {
                std::thread(serve, worker).detach();
            } catch (const std::system_error&) {
                return nullptr;
            }
        }
        w.out.insert(key);
        ++w.running;
        // Counted only once the thread exists, so a failed start leaves the
        // clock's count alone, and before the worker can see the job.
        p->clock.add_participant();
        // Under the lock, so a worker about to park sees it or is notified.
        worker->job = Job{p, std::move(ask), key};
        worker->handed.store(true, std::memory_order_release);
    }
    worker->cv.notify_one();
    return p;
}

std::optional<FsAnswer> await_probe(Probe& p, Millis deadline) {
    {
        std::lock_guard lock(p.mutex);
        if (p.done) return p.answer;
        p.waiting = true;
    }
    for (;;) {
        p.clock.wait_until(deadline, &p.signal);
        std::lock_guard lock(p.mutex);
        if (p.done || p.clock.now() >= deadline) {
            p.waiting = false;
            if (p.done) return p.answer;
            return std::nullopt;
        }
    }
}

std::optional<FsAnswer> run_probe(const std::string& key, std::function<FsAnswer()> ask, Millis deadline) {
    auto p = start_probe(key, std::move(ask));
    if (!p) return std::nullopt;
    return await_probe(*p, deadline);
}

void wait_for_probes() {
    Workers& w = workers();
    std::unique_lock lock(w.mutex);
    w.idle.wait(lock, [&] { return w.running.load() == 0; });
}

FsAnswer measure_directory(const std::string& path) {
    struct stat st;
    struct statvfs vfs;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || statvfs(path.c_str(), &vfs) != 0)
        return {ERROR_NOT_READY};
    uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    auto bytes = [&](uint64_t blocks) {
        unsigned __int128 b = static_cast<unsigned __int128>(blocks) * unit;
        return b > ~uint64_t{0} ? ~uint64_t{0} : static_cast<uint64_t>(b);
    };
    return {0, bytes(vfs.f_blocks), bytes(vfs.f_bavail), static_cast<uint32_t>(unit)};
}

}  // namespace platform::dos
