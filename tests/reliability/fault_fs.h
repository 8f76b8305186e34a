// A faultfs mount for a test: a real FUSE file system over a backing
// directory, whose calls the test makes hang, answer slowly or fail while
// the code under test uses it (faultfs/faultfs.cpp lists the rules).
//
// A hung call blocks its thread in the kernel, where a virtual clock cannot
// see it: the clock does not run ahead while the thread takes part in it.
// Tests wait, in real time, until faultfs holds the call, and then tell the
// clock that the thread is stuck (stuck_when_held), so that it runs ahead as
// soon as every other thread waits on it, and nothing depends on timing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>

#include "core/clock.h"

namespace reliability {

namespace fs = std::filesystem;

// Empty when FUSE file systems can be mounted here; otherwise why not, for
// the test to report as its reason to skip. Tried once per process.
const std::string& fuse_unavailable();

#define SKIP_WITHOUT_FUSE()                                                           \
    do {                                                                              \
        if (const std::string& why = ::reliability::fuse_unavailable(); !why.empty()) \
            GTEST_SKIP() << "FUSE cannot be used here: " << why;                      \
    } while (0)

struct FaultFsOptions {
    // "sshfs" makes the mount table call it a network file system.
    std::string subtype = "faultfs";
    std::string fsname = "faultfs";
};

class FaultFs {
public:
    // Mounts `backing` at `mountpoint` (both made when missing); error()
    // says why when it could not.
    FaultFs(fs::path backing, fs::path mountpoint, FaultFsOptions options = {});
    // Lets every held call go, unmounts, and waits for the daemon.
    ~FaultFs();
    FaultFs(const FaultFs&) = delete;
    FaultFs& operator=(const FaultFs&) = delete;

    bool mounted() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const fs::path& mountpoint() const { return mountpoint_; }
    const fs::path& backing() const { return backing_; }

    // One control line and its answer ("" when the daemon is gone).
    std::string command(const std::string& line);
    // A rule, "statfs hang" or "read eio path=/A after=4096"; false (and a
    // test failure) when faultfs refuses it.
    bool set(const std::string& rule);
    void release();
    void heal();
    int held();
    long long count(const std::string& op);
    // Real time, ten seconds at most: true once n calls are held.
    bool wait_held(int n = 1);

    // A lazy unmount: the mount point is free at once, while held calls
    // stay held until released.
    void unmount();
    // The daemon dies, as a server that is switched off: held calls fail.
    void kill();

private:
    void stop();

    fs::path backing_, mountpoint_, control_, log_;
    pid_t pid_ = -1;
    bool unmounted_ = false;
    std::string error_;
};

// Once `n` calls are held, counts n threads as stuck on the virtual clock.
// A test sets the count back (set_stuck(0)) before it releases them.
std::jthread stuck_when_held(FaultFs& faults, platform::VirtualClock& clock, int n = 1);

// The installer writes a copy under a name of its own, .NAME.new-XXXXXXXX,
// beside the NAME it takes once verified: `text` with each such name's
// random part as *, to compare with what a test expects.
std::string new_files_starred(std::string text);

}  // namespace reliability
