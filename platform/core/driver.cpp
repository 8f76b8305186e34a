/*
 * Holds the installed driver and the two hooks for a lost host. The hooks are atomic because any
 * thread may report the loss; without a handler the process ends at once.
 */
#include "core/driver.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform {

namespace {
std::unique_ptr<Driver>& current() {
    static std::unique_ptr<Driver> d;
    return d;
}

std::atomic<HostLostHandler> lost_handler{nullptr};
std::atomic<LastWords> last_words{nullptr};

[[noreturn]] void end_now() {
    // _exit does not flush stdio buffers, so it is done here.
    std::fflush(nullptr);
    _exit(1);
}
}  // namespace

Driver* driver() { return current().get(); }
void set_driver(std::unique_ptr<Driver> d) { current() = std::move(d); }

void set_host_lost_handler(HostLostHandler handler) { lost_handler.store(handler); }

void host_lost() {
    HostLostHandler h = lost_handler.load();
    if (!h) end_now();
    h(true);
}

void set_host_lost_last_words(LastWords last) { last_words.store(last); }

void host_lost_here() {
    if (HostLostHandler h = lost_handler.load()) h(false);
    // The exchange lets the last words run only once, even if two threads get here.
    if (LastWords last = last_words.exchange(nullptr)) last();
    end_now();
}

}  // namespace platform
