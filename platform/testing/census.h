// What a long run must not pile up, counted at one moment: the platform's
// windows, presentation spaces, the thread's timers and waiting messages,
// and the process's heap, threads and open files.
#pragma once

#include <cstddef>
#include <ostream>

namespace platform::testing {

struct Census {
    size_t windows = 0;
    size_t presentation_spaces = 0;
    size_t timers = 0;    // of the calling thread's queue
    size_t waiting = 0;   // messages posted, input and paints not yet taken
    size_t threads = 0;
    size_t open_files = 0;
    size_t heap = 0;      // bytes the allocator has handed out
    bool operator==(const Census&) const = default;
};

Census take_census();
std::ostream& operator<<(std::ostream& o, const Census& c);

}  // namespace platform::testing
