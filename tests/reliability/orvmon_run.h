// The real orvmon, as a user starts it: a copy of the program in a
// directory of the test's own (so its profile lands there), a drive map of
// the test's own, on a private X server or with no windows at all.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings.h"
#include "x_server.h"

namespace reliability {

// The tools the tests on a private X server drive it with.
#define SKIP_WITHOUT_TOOLS(...)                                               \
    do {                                                                      \
        for (const char* tool : {__VA_ARGS__})                                \
            if (!::sdl_test::on_path(tool)) GTEST_SKIP() << tool << " is not installed"; \
    } while (0)

namespace fs = std::filesystem;

class OrvmonRun {
public:
    // A scratch directory with program/orvmon and home/ in it.
    OrvmonRun();
    ~OrvmonRun();
    OrvmonRun(const OrvmonRun&) = delete;
    OrvmonRun& operator=(const OrvmonRun&) = delete;

    const fs::path& dir() const { return dir_; }
    fs::path program() const { return program_dir_ / "orvmon"; }
    fs::path ini() const { return program_dir_ / "ORVMON.INI"; }
    // The program copied to `dir` and started from there, so its profile
    // is there too.
    void install_in(const fs::path& dir);
    fs::path drive_map() const { return dir_ / "drives"; }

    // C:, D: and E: (or `mask`) watched every second, each with the least
    // minimum, 1 K: no alarm but for a full drive.
    static MonitorSettings Watching(ULONG mask);
    void store(const MonitorSettings& settings) const;
    // The PREFERENCE record in the profile, or nothing.
    bool stored(MonitorSettings& settings) const;

    // Starts it on `x`, or headless when x is null; `mountinfo` is the
    // mount table it reads.
    void start(const sdl_test::XServer* x, const std::string& mountinfo = "/proc/self/mountinfo");
    pid_t pid() const { return pid_; }
    bool running();
    // Once it has a window to close on a signal.
    bool catches_signals();
    // SIGTERM, as the session ending would send: its exit status, or -1
    // when it did not end within a minute.
    int stop();
    // Its exit status once it ends within `ms`, else -1.
    int wait(int ms);
    std::string errors() const;

    // Runs it with `args` to its end (a minute at most, then it is killed
    // and the status is -1) on no display at all: DISPLAY unset, and a
    // driver named that does not exist, so that starting the window system
    // would fail at once; the machine's own mount table. No session bus
    // unless `env` gives one. With a
    // `launcher`, that command is run with the program and `args` after it.
    struct Finished {
        int status = -1;
        std::string out, err;
    };
    Finished run(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& env = {},
                 const std::vector<std::string>& launcher = {}) const;

private:
    bool reap();

    fs::path dir_, program_dir_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// The window called `name` on `x` once it shows (ten seconds at most), or "".
std::string find_window(const sdl_test::XServer& x, const std::string& name);
// Bands of rows of the window's pixels that show red: one a gauge row.
int gauge_rows(const sdl_test::XServer& x, const std::string& window);
// Keys typed into `window` as a user would, giving it the keyboard first
// when it has not got it. SDL takes the keyboard a fifth of a second after
// the X server hands it over, so keys typed at once may find no window.
void type_keys(const sdl_test::XServer& x, const std::string& window, const std::string& keys);
// A file's bytes, "" when it cannot be read.
std::string read_bytes(const fs::path& file);
// Real time, ten seconds at most: true once done() holds.
bool eventually(const std::function<bool()>& done, int ms = 10000);

}  // namespace reliability
