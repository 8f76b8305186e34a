#include "dos/timed_probe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <condition_variable>
#include <mutex>
#include <semaphore>
#include <set>
#include <thread>

#include "doscalls.h"

namespace platform::dos {

struct Probe {
    explicit Probe(Clock& c) : clock(c) {}
    Clock& clock;
    std::binary_semaphore go{0};
    std::mutex mutex;
    bool done = false;
    bool waiting = false;  // a caller is inside await_probe; the clock lives
    FsAnswer answer;
    WakeSignal signal;
};

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable idle;
    std::set<std::string> out;
    int running = 0;
};

Workers& workers() {
    static auto* w = new Workers;  // hung workers may outlive static destruction
    return *w;
}

void work(std::shared_ptr<Probe> p, std::string key, std::function<FsAnswer()> ask) {
    p->go.acquire();
    p->clock.adopt_participant();
    FsAnswer answer = ask();
    Workers& w = workers();
    {
        std::lock_guard lock(w.mutex);
        w.out.erase(key);
    }
    {
        std::lock_guard lock(p->mutex);
        p->answer = answer;
        p->done = true;
        // Woken before leaving: a virtual clock whose other threads are all
        // asleep would otherwise jump to the caller's deadline.
        if (p->waiting) p->clock.wake(p->signal);
        p->clock.leave_thread();
    }
    std::lock_guard lock(w.mutex);
    --w.running;
    w.idle.notify_all();
}

}  // namespace

std::shared_ptr<Probe> start_probe(const std::string& key, std::function<FsAnswer()> ask) {
    Workers& w = workers();
    auto p = std::make_shared<Probe>(clock());
    {
        std::lock_guard lock(w.mutex);
        if (!w.out.insert(key).second) return nullptr;
        ++w.running;
    }
    try {
        std::thread(work, p, key, std::move(ask)).detach();
    } catch (const std::system_error&) {
        std::lock_guard lock(w.mutex);
        w.out.erase(key);
        --w.running;
        return nullptr;
    }
    // Counted only once the thread exists, so a failed start leaves the
    // clock's count alone; the worker waits for `go` before it does anything.
    p->clock.add_participant();
    p->go.release();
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
    w.idle.wait(lock, [&] { return w.running == 0; });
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
