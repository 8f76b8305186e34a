/*
 * Starts detached threads and keeps the clock's participants in step with them. crt_beginthread
 * creates the thread, adds it to running and to the clock, and only then releases start->go, where
 * run is waiting. crt_endthread takes a counted thread out of both, whether entry returned or
 * called it itself, and wait_for_threads sleeps until running is back to zero.
 */
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>

#include "core/clock.h"
#include "core/driver.h"
#include "crt.h"
#include "dos/thread_start.h"
#include "host/closing_signals.h"

namespace {

struct Start {
    Start(void (*e)(void*), void* a) : entry(e), arg(a) {}
    void (*entry)(void*);
    void* arg;
    std::binary_semaphore go{0};
};

std::atomic<int> last_number{0};
std::mutex running_mutex;
std::condition_variable running_changed;
int running = 0;
thread_local bool counted = false;  // this thread takes part in the clock

std::atomic<bool> refuse_starts{false};

void* run(void* p) {
    // Both threads own the Start, so it lasts until the later of them lets go; the starter still
    // touches the semaphore while this thread may already be past it.
    std::shared_ptr<Start> start = std::move(*static_cast<std::shared_ptr<Start>*>(p));
    delete static_cast<std::shared_ptr<Start>*>(p);
    start->go.acquire();
    void (*entry)(void*) = start->entry;
    void* arg = start->arg;
    start.reset();
    platform::clock().adopt_participant();
    counted = true;
    entry(arg);
    crt_endthread();
}

size_t stack_for(unsigned requested) {
    pthread_attr_t attr;
    size_t floor = 0;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &floor);
        pthread_attr_destroy(&attr);
    }
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // A request below the default stack size is raised to it, then rounded up to whole pages:
    // 10000 with pages of 4096 becomes 12288.
    size_t want = std::max<size_t>(requested, floor);
    return (want + page - 1) / page * page;
}

}  // namespace

// The clock counts the thread only once it exists, so a failed start leaves
// the count alone; the thread waits for that before it runs anything.
int crt_beginthread(void (*entry)(void*), unsigned stack_size, void* arg) {
    if (!entry || refuse_starts) return -1;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return -1;
    pthread_attr_setstacksize(&attr, stack_for(stack_size));
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto start = std::make_shared<Start>(entry, arg);
    auto* handed = new std::shared_ptr<Start>(start);
    pthread_t thread;
    int rc;
    {
        platform::host::ClosingSignalsBlocked for_the_window_thread;
        rc = pthread_create(&thread, &attr, run, handed);
    }
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread ran to take the pointer over, so it is still ours to free.
        delete handed;
        return -1;
    }
    {
        std::lock_guard lock(running_mutex);
        ++running;
    }
    platform::clock().add_participant();
    start->go.release();
    return ++last_number;
}

void platform::dos::refuse_thread_starts(bool refuse) { refuse_starts = refuse; }

void platform::dos::wait_for_threads() {
    std::unique_lock lock(running_mutex);
    running_changed.wait(lock, [] { return running == 0; });
}

void crt_endthread() {
    // Threads that did not come through run were not counted, so they leave the clock and running
    // alone.
    if (counted) {
        counted = false;
        platform::clock().leave_thread();
        std::lock_guard lock(running_mutex);
        --running;
        running_changed.notify_all();
    }
    pthread_exit(nullptr);
}

void crt_sleep(unsigned seconds) { platform::clock().sleep(static_cast<platform::Millis>(seconds) * 1000); }

void crt_at_display_lost(void (*last)()) { platform::set_host_lost_last_words(last); }
