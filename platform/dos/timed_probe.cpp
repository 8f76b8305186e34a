#include "dos/timed_probe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#include "doscalls.h"
#include "host/closing_signals.h"

namespace platform::dos {

struct Probe {
    explicit Probe(Clock& c) : clock(c) {}
    Clock& clock;
    std::mutex mutex;
    std::atomic<bool> done{false};  // set under the mutex; by a worker with no job left, once off the clock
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

// How long the queries of a batch wait behind one that has not returned
// before another worker is woken for them.
constexpr Millis batch_patience = 2;

struct Job {
    std::shared_ptr<Probe> probe;
    std::function<FsAnswer()> ask;
    std::string key;
};

// A free worker is on the free list; whoever takes it off wakes it to work
// through the list of jobs, counted in to `clock` for it.
struct Worker {
    std::condition_variable cv;
    Clock* clock = nullptr;
    std::atomic<bool> handed{false};  // set after `clock`, under the lock
};

struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    std::unordered_set<std::string> out;        // keys whose query has not returned
    std::deque<Job> jobs;                       // not yet taken by a worker
    int between_jobs = 0;                       // woken workers not inside a query
    std::vector<std::shared_ptr<Worker>> free;  // the most recently busy last
    // Jobs not yet answered, and woken workers not yet off the clock.
    std::atomic<int> running{0};
};

Workers& workers() {
    static auto* w = new Workers;  // hung workers may outlive static destruction
    return *w;
}

// The caller is woken before the worker leaves the clock: a virtual clock
// whose other threads are all asleep would otherwise jump to the caller's
// deadline. `done` shows last, so a caller that sees it, while nobody else
// has a query out, may replace the clock.
void answer(Probe& p, const FsAnswer& a, Clock* leave) {
    std::lock_guard lock(p.mutex);
    p.answer = a;
    if (p.waiting) p.clock.wake(p.signal);
    if (leave) leave->leave_thread();
    p.done.store(true, std::memory_order_release);
}

void serve(std::shared_ptr<Worker> self);

// Wakes a free worker, or starts one, to work through the jobs; counted in
// to the clock before it can run. False when no thread can be started.
bool wake_worker_locked(Workers& w) {
    std::shared_ptr<Worker> worker;
    if (!w.free.empty()) {
        worker = std::move(w.free.back());
        w.free.pop_back();
    } else {
        worker = std::make_shared<Worker>();
        try {
            host::ClosingSignalsBlocked not_for_workers;
            std::thread(serve, worker).detach();
        } catch (const std::system_error&) {
            return false;
        }
    }
    ++w.running;
    ++w.between_jobs;
    worker->clock = &clock();
    worker->clock->add_participant();
    worker->handed.store(true, std::memory_order_release);
    worker->cv.notify_one();
    return true;
}

// Counts off what ended; the last lets wait_for_probes go.
void finished(Workers& w, int n) {
    if (w.running.fetch_sub(n) == n) {
        std::lock_guard lock(w.mutex);  // so wait_for_probes cannot miss it
        w.idle.notify_all();
    }
}

// Waits for work on its own condition variable, in real time, so that a
// free worker holds no clock back. Once woken it takes jobs until none is
// left, and leaves the clock with the last answer. A worker stuck in a
// query is on no list: its key stays out, and the jobs after it are taken
// by another.
void serve(std::shared_ptr<Worker> self) {
    Workers& w = workers();
    auto handed = [&] { return self->handed.load(std::memory_order_acquire); };
    for (;;) {
        std::unique_lock lock(w.mutex);
        if (!self->cv.wait_for(lock, idle_life, handed)) {
            std::erase(w.free, self);
            return;
        }
        Clock* c = self->clock;
        self->handed.store(false, std::memory_order_relaxed);
        lock.unlock();
        c->adopt_participant();
        lock.lock();
        bool left = false;
        while (!left && !w.jobs.empty()) {
            Job job = std::move(w.jobs.front());
            w.jobs.pop_front();
            --w.between_jobs;
            lock.unlock();
            FsAnswer a = job.ask();
            job.ask = nullptr;  // what it holds of the caller's goes before the caller moves on
            lock.lock();
            w.out.erase(job.key);
            left = w.jobs.empty();
            // Free before the last answer shows, so a caller that asks again
            // at once is neither refused nor made to start a thread.
            if (left)
                w.free.push_back(self);
            else
                ++w.between_jobs;
            lock.unlock();
            answer(*job.probe, a, left ? c : nullptr);
            finished(w, left ? 2 : 1);
            lock.lock();
        }
        if (left) continue;
        // Woken for jobs that another worker took meanwhile.
        --w.between_jobs;
        w.free.push_back(self);
        lock.unlock();
        c->leave_thread();
        finished(w, 1);
    }
}

// Queues the jobs and wakes workers for them: one for the lot when
// `together`, else one a job, less those already about to look at the list.
std::vector<std::shared_ptr<Probe>> start(std::vector<ProbeRequest> requests, bool together) {
    Workers& w = workers();
    std::vector<std::shared_ptr<Probe>> probes;
    std::lock_guard lock(w.mutex);
    size_t queued = 0;
    for (ProbeRequest& r : requests) {
        if (w.out.count(r.key)) {
            probes.push_back(nullptr);
            continue;
        }
        auto p = std::make_shared<Probe>(clock());
        w.out.insert(r.key);
        ++w.running;
        w.jobs.push_back(Job{p, std::move(r.ask), std::move(r.key)});
        probes.push_back(std::move(p));
        ++queued;
    }
    if (!queued) return probes;
    size_t wanted = together ? 1 : w.jobs.size();
    while (static_cast<size_t>(w.between_jobs) < wanted && wake_worker_locked(w)) {
    }
    if (w.between_jobs > 0) return probes;
    // No thread could be started and none will look: nothing is asked.
    for (; queued > 0; --queued) {
        w.out.erase(w.jobs.back().key);
        std::replace(probes.begin(), probes.end(), w.jobs.back().probe, std::shared_ptr<Probe>());
        w.jobs.pop_back();
        --w.running;
    }
    return probes;
}

// Jobs wait while every woken worker is inside a query, which may be one
// that never returns.
bool jobs_stalled_locked(Workers& w) { return !w.jobs.empty() && w.between_jobs == 0; }

}  // namespace

std::shared_ptr<Probe> start_probe(const std::string& key, std::function<FsAnswer()> ask) {
    std::vector<ProbeRequest> one;
    one.push_back({key, std::move(ask)});
    return start(std::move(one), false).front();
}

std::vector<std::shared_ptr<Probe>> start_probes(std::vector<ProbeRequest> requests) {
    return start(std::move(requests), true);
}

std::optional<FsAnswer> await_probe(Probe& p, Millis deadline) {
    {
        std::lock_guard lock(p.mutex);
        if (p.done) return p.answer;
        p.waiting = true;
    }
    Workers& w = workers();
    for (;;) {
        Millis until = deadline;
        {
            std::lock_guard lock(w.mutex);
            if (!w.jobs.empty()) until = std::min(deadline, p.clock.now() + batch_patience);
        }
        p.clock.wait_until(until, &p.signal);
        {
            std::lock_guard lock(w.mutex);
            if (jobs_stalled_locked(w) && p.clock.now() >= until) wake_worker_locked(w);
        }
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
