// Shared pieces of the DOS services' tests: temporary directories, fixture
// files, and a virtual clock the test thread takes part in.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>

#include "core/clock.h"
#include "dos/drive_map.h"
#include "dos/fs_provider.h"
#include "dos/timed_probe.h"
#include "doscalls.h"

namespace dos_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string fixture(const std::string& name) { return read_file(fs::path(FIXTURES_DIR) / "dos" / name); }

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "dos_test.XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Installs a run-ahead virtual clock for the test's lifetime; the test
// thread takes part, so a wait it makes lets the clock jump.
class VirtualTime {
public:
    VirtualTime() {
        auto c = std::make_unique<platform::VirtualClock>(true);
        clock_ = c.get();
        platform::set_clock(std::move(c));
        platform::clock().enter_thread();
    }
    ~VirtualTime() {
        platform::dos::wait_for_probes();
        platform::clock().leave_thread();
        platform::set_clock(platform::make_real_clock());
    }
    platform::VirtualClock& clock() { return *clock_; }
    platform::Millis now() const { return clock_->now(); }

private:
    platform::VirtualClock* clock_;
};

// Runs `action` after some seconds of real time unless the test is done
// first, so that a fault which would hang a test (a thread blocked where
// the clock cannot see it) makes it fail instead.
class Rescue {
public:
    explicit Rescue(std::function<void()> action, std::chrono::seconds after = std::chrono::seconds(10))
        : thread_([this, action = std::move(action), after](std::stop_token stop) {
              std::mutex m;
              std::unique_lock lock(m);
              std::condition_variable_any cv;
              if (!cv.wait_for(lock, stop, after, [] { return false; }) && !stop.stop_requested()) {
                  fired_ = true;
                  action();
              }
          }) {}
    bool fired() const { return fired_; }

private:
    std::atomic<bool> fired_{false};
    std::jthread thread_;
};

// A thread that takes part in the clock from before it starts, so the
// clock cannot run ahead while it is on its way.
template <class F>
std::jthread on_the_clock(F f) {
    platform::clock().add_participant();
    return std::jthread([f = std::move(f)] {
        platform::clock().adopt_participant();
        f();
        platform::clock().leave_thread();
    });
}

// A measuring function answering from a table: directories with their size;
// every other path is no directory.
using SizeTable = std::map<std::string, uint64_t>;

inline std::function<platform::dos::FsAnswer(const std::string&)> measure_from(std::shared_ptr<SizeTable> sizes) {
    return [sizes](const std::string& dir) -> platform::dos::FsAnswer {
        auto it = sizes->find(dir);
        if (it == sizes->end()) return {ERROR_NOT_READY};
        return {NO_ERROR, it->second, it->second / 2, 4096};
    };
}

}  // namespace dos_test
