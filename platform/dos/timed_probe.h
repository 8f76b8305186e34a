// Asking a file system something on a worker thread, and waiting for the
// answer only so long on the platform clock. A dead network mount blocks
// stat and statvfs for minutes; the worker stays stuck with it, the caller
// does not. While a key's worker has not returned, the key is not asked
// again, so one dead mount ties up one thread, not one a query.
//
// Workers are kept between queries, since starting a thread, or waking a
// parked one, costs more than the statvfs it runs. A free worker serves any
// key, waits outside the clock, and ends when unused for a while. Queries
// asked together are handed over once: one worker takes them in turn, and
// should one of them not return, another worker is woken for the rest.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "pmtypes.h"

namespace platform::dos {

struct FsAnswer {
    APIRET rc = 0;  // 0, or the error the query gives
    uint64_t total_bytes = 0;
    uint64_t free_bytes = 0;  // what an unprivileged user may still write
    uint32_t block_size = 0;  // 0 when unknown
};

struct Probe;

// Hands `ask` to a free worker (started when there is none), which takes
// part in the clock while it runs `ask`; null while the key's last query has
// not returned, or when no thread can be started.
std::shared_ptr<Probe> start_probe(const std::string& key, std::function<FsAnswer()> ask);

struct ProbeRequest {
    std::string key;
    std::function<FsAnswer()> ask;
};

// The same for several keys at once, the probes in their order, woken for
// as one.
std::vector<std::shared_ptr<Probe>> start_probes(std::vector<ProbeRequest> requests);

// The answer, or nothing when it did not come before `deadline`.
std::optional<FsAnswer> await_probe(Probe& probe, Millis deadline);

// Both at once; nothing as well when the key is still out.
std::optional<FsAnswer> run_probe(const std::string& key, std::function<FsAnswer()> ask, Millis deadline);

// Blocks (in real time) until every query has returned and its worker has
// let go of the clock. For tests, which must let hung workers go and call
// this before they replace the clock.
void wait_for_probes();

// The statvfs of a directory; ERROR_NOT_READY when it is no directory or
// cannot be measured. Blocks as long as the file system does.
FsAnswer measure_directory(const std::string& path);

}  // namespace platform::dos
