// How soon the real orvmon is gone once it is closed: from the SIGTERM that
// closes it as Close in its window menu would, to the moment waitpid()
// returns. On an X server of its own, with and without text it copied
// from an entry field still owned on the clipboard; and through
// scripts/run on the virtual server that script starts, to the moment the
// script has ended as well.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "pmprf.h"
#include "settings.h"
#include "xvfb.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

bool eventually(const std::function<bool()>& done, int ms = 20000) {
    for (auto until = steady::now() + std::chrono::milliseconds(ms); steady::now() < until;) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

bool installed(const char* tool) { return !output_of(std::string("command -v ") + tool).empty(); }

bool catches_term(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "SigCgt:") == 0) return std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1;
    return false;
}

pid_t pid_of(const fs::path& program) {
    for (const auto& e : fs::directory_iterator("/proc")) {
        std::error_code ec;
        if (fs::read_symlink(e.path() / "exe", ec) == program) return std::atoi(e.path().filename().c_str());
    }
    return -1;
}

// The DISPLAY a process was started with.
std::string display_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string var; std::getline(in, var, '\0');)
        if (var.compare(0, 8, "DISPLAY=") == 0) return var.substr(8);
    return {};
}

bool shows_window(const std::string& display) {
    return !output_of("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Orvane$'").empty();
}

// Blocks until `pid` has ended, seen the moment it has: its exit status,
// or -1 when it did not end within a minute (and was killed).
int reap(pid_t pid) {
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd p{fd, POLLIN, 0};
    bool ended = fd >= 0 && poll(&p, 1, 60000) == 1;
    if (fd >= 0) close(fd);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A scratch directory with a copy of orvmon and its help beside it, a
// profile that watches C: (the home) with a minimum no drive falls below,
// and an empty drive map.
struct Home {
    fs::path dir;
    Home() {
        char tmpl[] = "/tmp/bench_close_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        fs::copy_file(ORVMON, dir / "orvmon");
        fs::copy_file(fs::path(ORVMON).parent_path() / "ORVMON.HLP", dir / "ORVMON.HLP");
        fs::create_directories(dir / "home");
        std::ofstream(dir / "drives") << "";
        MonitorSettings s{};
        s.driveMask = 1u << 2;
        for (ULONG& k : s.minimumFreeK) k = 1;
        s.checkInterval = 1;
        s.showDriveLetter = 1;
        HINI profile = PrfOpenProfile(0, (dir / PROFILE_FILE).c_str());
        WriteSettings(profile, s);
        PrfCloseProfile(profile);
    }
    ~Home() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path program() const { return dir / "orvmon"; }
};

// `args` with the monitor's environment, no desktop's; `display` "" for none.
pid_t spawn(const Home& home, const std::string& display, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("ORVANE_DRIVER");
    unsetenv("GDK_SCALE");
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("HOME", (home.dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.dir / "home/.config").c_str(), 1);
    setenv("ORVANE_DRIVE_MAP", (home.dir / "drives").c_str(), 1);
    // The copy finds the build's SDL plugin there.
    setenv("ORVANE_DRIVER_PATH", ORVANE_DRIVER_DIR, 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

class Xvfb {
public:
    Xvfb() {
        pid_ = StartXvfb("1024x768x24", nullptr, name_);
        x_ = name_.empty() ? nullptr : XOpenDisplay(name_.c_str());
    }
    ~Xvfb() {
        if (x_) XCloseDisplay(x_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Display* x() const { return x_; }
    const std::string& name() const { return name_; }
    std::string run(const std::string& command) const { return output_of("DISPLAY=" + name_ + " " + command); }
    Window clipboard_owner() const { return XGetSelectionOwner(x_, XInternAtom(x_, "CLIPBOARD", False)); }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* x_ = nullptr;
};

// Copies the interval field of Preferences (Ctrl+C) and leaves the dialog,
// so that the monitor owns the clipboard when it closes.
bool copy_from_a_field(const Xvfb& x, const std::string& window) {
    x.run("xdotool windowfocus --sync " + window + " key --delay 40 alt+o p");
    auto dialog = [&] { return !x.run("xdotool search --onlyvisible --name '^Preferences$'").empty(); };
    if (!eventually(dialog)) return false;
    x.run("xdotool key --delay 40 shift+End ctrl+c");
    if (!eventually([&] { return x.clipboard_owner() != None; })) return false;
    x.run("xdotool key Escape");
    return eventually([&] { return !dialog(); });
}

void BM_MonitorCloseToExit(benchmark::State& state) {
    const bool copied = state.range(0) != 0;
    if (!installed("xdotool")) return state.SkipWithError("xdotool is not installed");
    Xvfb x;
    if (!x.x()) return state.SkipWithError("cannot start Xvfb");
    for (auto _ : state) {
        Home home;
        pid_t monitor = spawn(home, x.name(), {home.program().string()});
        std::string window;
        eventually([&] {
            window = x.run("xdotool search --onlyvisible --name '^Orvane$' | head -n 1");
            return !window.empty() && catches_term(monitor);
        });
        if (window.empty() || (copied && !copy_from_a_field(x, window.substr(0, window.size() - 1)))) {
            kill(monitor, SIGKILL);
            reap(monitor);
            return state.SkipWithError("the monitor showed no window, or its copy never reached the clipboard");
        }
        auto closed = steady::now();
        kill(monitor, SIGTERM);
        int status = reap(monitor);
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - closed).count());
        if (status != 0) return state.SkipWithError("the monitor did not end, or not with status 0");
    }
}
BENCHMARK(BM_MonitorCloseToExit)->ArgName("copied")->Arg(0)->Arg(1)->Iterations(8)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The monitor closed under scripts/run (as by its window manager), to the
// script's end: the virtual server, the window manager and the screenshots
// ended and waited for.
void BM_RunScriptCloseToExit(benchmark::State& state) {
    if (!installed("xprop") || !installed("xdotool")) return state.SkipWithError("xprop or xdotool is not installed");
    for (auto _ : state) {
        Home home;
        pid_t script = spawn(home, "", {RUN_SCRIPT, (home.dir / "build").string(), home.program().string()});
        pid_t monitor = -1;
        eventually([&] { return (monitor = pid_of(home.program())) > 0 && catches_term(monitor); });
        // Closed once its window shows, as a user would.
        std::string display = display_of(monitor);
        if (monitor <= 0 || display.empty() || !eventually([&] { return shows_window(display); })) {
            kill(script, SIGTERM);
            reap(script);
            return state.SkipWithError("scripts/run started no monitor");
        }
        auto closed = steady::now();
        kill(monitor, SIGTERM);
        int status = reap(script);
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - closed).count());
        if (status != 0) return state.SkipWithError("the script did not end, or not with status 0");
    }
}
BENCHMARK(BM_RunScriptCloseToExit)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
