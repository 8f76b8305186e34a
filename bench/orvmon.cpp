// What the real orvmon costs while it watches four drives, and all 26, on an
// X server of its own, side by side with the floor: a bare loop that makes
// the same statvfs calls once a second. Its CPU per second and the X server's, its
// memory, and how soon after exec its window can be seen, on each of the
// drivers that show windows on X; and the memory of `orvmon --version`,
// which loads no driver.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process_cpu.h"
#include "settings.h"
#include "xvfb.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

constexpr int settle_seconds = 3;
constexpr int measured_seconds = 20;

// The drives watched: from C: on, then A: and B:, which only a line of the
// drive map gives out.
std::vector<std::string> letters_for(int count) {
    std::vector<std::string> letters;
    for (int n = 0; n < count; ++n) letters.push_back(std::string(1, static_cast<char>('A' + (n + 2) % 26)));
    return letters;
}

// Rss and Pss of smaps_rollup, in MB.
std::pair<double, double> memory_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    double rss = 0, pss = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Rss:", 0) == 0) rss = std::atof(line.c_str() + 4) / 1024;
        if (line.rfind("Pss:", 0) == 0) pss = std::atof(line.c_str() + 4) / 1024;
    }
    return {rss, pss};
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// The monitor's program directory: a copy of orvmon and of its help
// library, its profile (the drives watched every second, minimums of 0 so
// no alarm interrupts) and the drive map. The drives are folders on a
// file system that nobody else writes to, so that what is measured is a
// tick that changes nothing.
bool make_home(const fs::path& dir, const fs::path& drives, const fs::path& orvmon,
               const std::vector<std::string>& letters) {
    std::error_code ec;
    fs::copy_file(orvmon, dir / "orvmon", ec);
    if (ec) return false;
    // Without its help library beside it the monitor would open with a box
    // saying so.
    fs::copy_file(orvmon.parent_path() / "ORVMON.HLP", dir / "ORVMON.HLP", ec);
    if (ec) return false;
    std::ofstream map(dir / "drives");
    MonitorSettings s{};
    for (const std::string& l : letters) {
        fs::create_directory(drives / l);
        map << l << ": dir " << (drives / l).string() << "\n";
        s.driveMask |= 1u << (l[0] - 'A');
    }
    s.checkInterval = 1;
    s.repeatAlarms = 1;
    s.showDriveLetter = 1;
    std::ofstream ini(dir / PROFILE_FILE);
    ini << "[" PROFILE_APP "]\nPREFERENCE=hex:";
    const auto* b = reinterpret_cast<const unsigned char*>(&s);
    char hex[3];
    for (size_t i = 0; i < sizeof s; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", b[i]);
        ini << hex;
    }
    ini << "\n";
    return map.good() && ini.good();
}

// Waits for the first top-level window to be mapped: with no window
// manager, mapped on the root is viewable.
double wait_for_first_window_ms(Display* x, steady::time_point since) {
    auto until = steady::now() + std::chrono::seconds(10);
    while (steady::now() < until) {
        while (XPending(x)) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect)
                return std::chrono::duration<double, std::milli>(steady::now() - since).count();
        }
        pollfd p{ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 100);
    }
    return -1;
}

// The monitor's environment: this one, without anything of the desktop
// the benchmark runs on, on the benchmark's own server and drives.
std::vector<std::string> monitor_env(const std::string& display, const fs::path& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "ORVANE_", "SDL_"})
            if (v.rfind(drop, 0) == 0) v.clear();
        if (!v.empty()) env.push_back(v);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("ORVANE_DRIVE_MAP=" + (dir / "drives").string());
    env.push_back("SDL_AUDIODRIVER=dummy");
    // The copy finds the build's driver plugins there.
    env.push_back("ORVANE_DRIVER_PATH=" ORVANE_DRIVER_DIR);
    return env;
}

fs::path own_dir() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    return fs::path(std::string(self, static_cast<size_t>(n))).parent_path();
}

// The monitor beside the benchmarks, or empty, the benchmark skipped.
fs::path built_orvmon(benchmark::State& state) {
    fs::path orvmon = own_dir() / ".." / "monitor" / "orvmon";
    if (access(orvmon.c_str(), X_OK) == 0) return orvmon;
    state.SkipWithError("no monitor/orvmon beside the benchmarks: build orvmon");
    return {};
}

void BM_OrvmonWatchingDrives(benchmark::State& state) {
    const std::vector<std::string> letters = letters_for(static_cast<int>(state.range(0)));
    fs::path orvmon = built_orvmon(state);
    if (orvmon.empty()) return;
    char dir_template[] = "/tmp/bench_orvmon_XXXXXX";
    if (!mkdtemp(dir_template)) return;
    fs::path dir = dir_template;
    char drives_template[] = "/dev/shm/bench_orvmon_XXXXXX";
    fs::path drives = mkdtemp(drives_template) ? fs::path(drives_template) : dir;
    auto clean = [&] {
        fs::remove_all(dir);
        fs::remove_all(drives);
    };
    if (!make_home(dir, drives, orvmon, letters)) {
        state.SkipWithError("cannot prepare the monitor's folder");
        clean();
        return;
    }
    std::string display;
    pid_t xvfb = StartXvfb("1024x768x24", nullptr, display);
    Display* x = xvfb > 0 ? XOpenDisplay(display.c_str()) : nullptr;
    if (!x) {
        state.SkipWithError("cannot start Xvfb");
        stop(xvfb);
        clean();
        return;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);

    for (auto _ : state) {
        std::vector<std::string> env = monitor_env(display, dir);

        std::vector<std::string> floor_args{own_dir() / "bench_orvmon", "--floor"};
        for (const std::string& l : letters) floor_args.push_back(drives / l);
        pid_t floor = spawn(floor_args, env);

        auto exec_at = steady::now();
        pid_t monitor = spawn({(dir / "orvmon").string()}, env);
        double first_window = monitor > 0 ? wait_for_first_window_ms(x, exec_at) : -1;

        std::this_thread::sleep_for(std::chrono::seconds(settle_seconds));
        double m0 = cpu_ns(monitor), f0 = cpu_ns(floor), x0 = cpu_ns(xvfb);
        auto start = steady::now();
        std::this_thread::sleep_for(std::chrono::seconds(measured_seconds));
        double m1 = cpu_ns(monitor), f1 = cpu_ns(floor), x1 = cpu_ns(xvfb);
        double seconds = std::chrono::duration<double>(steady::now() - start).count();
        auto [rss, pss] = memory_mb(monitor);
        bool alive = waitpid(monitor, nullptr, WNOHANG) == 0;
        stop(monitor);
        stop(floor);
        if (!alive || first_window < 0) {
            state.SkipWithError("orvmon ended early or showed no window");
            break;
        }

        double monitor_ms = (m1 - m0) / 1e6 / seconds, floor_ms = (f1 - f0) / 1e6 / seconds;
        state.counters["monitor_cpu_ms_per_s"] = monitor_ms;
        state.counters["floor_cpu_ms_per_s"] = floor_ms;
        state.counters["times_floor"] = floor_ms > 0 ? monitor_ms / floor_ms : 0;
        state.counters["x_cpu_ms_per_s"] = (x1 - x0) / 1e6 / seconds;
        state.counters["rss_MB"] = rss;
        state.counters["pss_MB"] = pss;
        state.counters["first_window_ms"] = first_window;
    }
    XCloseDisplay(x);
    stop(xvfb);
    clean();
}
BENCHMARK(BM_OrvmonWatchingDrives)->ArgName("drives")->Arg(4)->Arg(26)->Iterations(1)->Unit(benchmark::kSecond);

// `orvmon --version` and `--help` load no driver: their peak RSS is the
// program and the libraries it links, in MB, the least of the runs.
void BM_OrvmonVersion(benchmark::State& state) {
    fs::path orvmon = built_orvmon(state);
    if (orvmon.empty()) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    double least = 0;
    for (auto _ : state) {
        pid_t pid = spawn({orvmon.string(), "--version"}, env);
        int status = 0;
        rusage usage{};
        if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("orvmon --version failed");
            return;
        }
        double mb = usage.ru_maxrss / 1024.0;
        if (least == 0 || mb < least) least = mb;
    }
    state.counters["peak_rss_MB"] = least;
}
BENCHMARK(BM_OrvmonVersion)->Iterations(20)->Unit(benchmark::kMillisecond);

// From exec to the window mapped, on each driver (ORVANE_DRIVER): the
// monitor started afresh on the same server each time, then ended.
void BM_OrvmonFirstWindow(benchmark::State& state) {
    const char* driver = state.range(0) ? "xcb" : "sdl";
    state.SetLabel(driver);
    fs::path orvmon = built_orvmon(state);
    if (orvmon.empty()) return;
    char dir_template[] = "/tmp/bench_orvmon_XXXXXX";
    if (!mkdtemp(dir_template)) return;
    fs::path dir = dir_template;
    if (!make_home(dir, dir, orvmon, letters_for(4))) {
        state.SkipWithError("cannot prepare the monitor's folder");
        fs::remove_all(dir);
        return;
    }
    std::string display;
    pid_t xvfb = StartXvfb("1024x768x24", nullptr, display);
    Display* x = xvfb > 0 ? XOpenDisplay(display.c_str()) : nullptr;
    if (!x) {
        state.SkipWithError("cannot start Xvfb");
        stop(xvfb);
        fs::remove_all(dir);
        return;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XSync(x, False);
    std::vector<std::string> env = monitor_env(display, dir);
    env.push_back(std::string("ORVANE_DRIVER=") + driver);
    std::vector<double> times;
    for (auto _ : state) {
        auto exec_at = steady::now();
        pid_t monitor = spawn({(dir / "orvmon").string()}, env);
        double ms = monitor > 0 ? wait_for_first_window_ms(x, exec_at) : -1;
        state.SetIterationTime(ms / 1000);
        stop(monitor);
        if (ms < 0) {
            state.SkipWithError("orvmon showed no window");
            break;
        }
        times.push_back(ms);
        // Its window's unmap and destruction, before the next start.
        XSync(x, True);
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["min_ms"] = times.front();
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
    XCloseDisplay(x);
    stop(xvfb);
    fs::remove_all(dir);
}
BENCHMARK(BM_OrvmonFirstWindow)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the same statvfs calls, once a second, and nothing else.
int Floor(int count, char** dirs) {
    auto next = steady::now();
    for (;;) {
        for (int i = 0; i < count; ++i) {
            struct statvfs vfs;
            statvfs(dirs[i], &vfs);
        }
        next += std::chrono::seconds(1);
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return Floor(argc - 2, argv + 2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
