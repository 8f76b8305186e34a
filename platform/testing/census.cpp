/*
 * Counts what the process holds at one moment, so that two such counts can be compared around a
 * stretch of work. The platform's own tables and the calling thread's queue give the first
 * figures, /proc and the allocator those of the whole process.
 */
#include "testing/census.h"

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/queue.h"
#include "core/state.h"
#include "gpi/ps.h"

namespace platform::testing {

Census take_census() {
    Census c;
    c.windows = core::state().windows.live();
    c.presentation_spaces = gpi::live_presentation_spaces();
    if (core::Queue* q = core::current_queue()) {
        c.timers = q->timers.size();
        // Posted and not yet taken, whether gathered into `local` or not.
        c.waiting = (q->posted.outstanding() - q->taken_unpublished) + q->host_events.size() + q->input.size() + q->needs_paint.size();
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 8, "Threads:") == 0) c.threads = std::stoul(line.substr(8));
    // The status stream is still open here and the walk holds a descriptor of its own, so both are
    // counted: with only 0, 1 and 2 open before, this gives 5.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++c.open_files;
    c.heap = mallinfo2().uordblks;
    return c;
}

std::ostream& operator<<(std::ostream& o, const Census& c) {
    return o << "{windows " << c.windows << ", presentation spaces " << c.presentation_spaces << ", timers " << c.timers
             << ", waiting " << c.waiting << ", threads " << c.threads << ", open files " << c.open_files << ", heap "
             << c.heap << "}";
}

}  // namespace platform::testing
