// The SDL driver's costs, on a virtual X server of its own (the program
// starts itself again under xvfb-run): the demo program's CPU and memory
// while it idles, how soon a post from another thread wakes a sleeping
// window thread, and what presenting one changed gauge row costs.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/driver.h"
#include "drivers/sdl/sdl_driver.h"
#include "pmwin.h"
#include "process_cpu.h"

namespace {

using steady = std::chrono::steady_clock;

// The demo is the SDL tests' program, started with --demo.
std::string demo_path() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.rfind('/'));
    return dir + "/../tests/sdl_tests";
}

double rss_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    return 0;
}

void BM_DemoIdle(benchmark::State& state) {
    std::string demo = demo_path();
    if (access(demo.c_str(), X_OK) != 0) {
        state.SkipWithError("no tests/sdl_tests next to the benchmarks: build sdl_tests");
        return;
    }
    for (auto _ : state) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[1]), close(out[0]);
            execl(demo.c_str(), "sdl_tests", "--demo", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]), close(out[1]);
        // Ready once it has painted; then let start-up settle.
        std::string seen;
        char c;
        while (seen.find("ready") == std::string::npos && read(out[0], &c, 1) == 1) seen += c;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double t0 = cpu_ns(pid);
        auto start = steady::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double seconds = std::chrono::duration<double>(steady::now() - start).count();
        state.counters["idle_cpu_ms_per_s"] = (cpu_ns(pid) - t0) / 1e6 / seconds;
        state.counters["rss_MB"] = rss_mb(pid);
        close(in[1]);  // stdin ends: the demo quits
        waitpid(pid, nullptr, 0);
        close(out[0]);
    }
}
BENCHMARK(BM_DemoIdle)->Iterations(1)->Unit(benchmark::kSecond);

// A window thread with the SDL driver, asleep in WinGetMsg between posts.
struct WakeRig {
    std::thread loop;
    HWND hwnd = 0;
    std::mutex m;
    std::condition_variable cv;
    bool ready = false, got = false;
    steady::time_point received;

    static WakeRig* rig;
    static MRESULT RigWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_USER) {
            std::lock_guard lock(rig->m);
            rig->received = steady::now();
            rig->got = true;
            rig->cv.notify_all();
            return nullptr;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    WakeRig() {
        rig = this;
        loop = std::thread([this] {
            HAB hab = WinInitialize(0);
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "WakeRig", RigWndProc, 0, 0);
            HWND h = WinCreateWindow(HWND_OBJECT, "WakeRig", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
            {
                std::lock_guard lock(m);
                hwnd = h;
                ready = true;
            }
            cv.notify_all();
            QMSG q;
            while (WinGetMsg(hab, &q, 0, 0, 0)) WinDispatchMsg(hab, &q);
            WinDestroyWindow(h);
            WinDestroyMsgQueue(hmq);
            WinTerminate(hab);
        });
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return ready; });
    }
    ~WakeRig() {
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        loop.join();
    }
};
WakeRig* WakeRig::rig = nullptr;

void BM_WakeLatency(benchmark::State& state) {
    WakeRig rig;
    for (auto _ : state) {
        // Long enough for the window thread to be asleep in the driver.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::unique_lock lock(rig.m);
        rig.got = false;
        auto sent = steady::now();
        WinPostMsg(rig.hwnd, WM_USER, nullptr, nullptr);
        rig.cv.wait(lock, [&] { return rig.got; });
        state.SetIterationTime(std::chrono::duration<double>(rig.received - sent).count());
    }
}
BENCHMARK(BM_WakeLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

// One 600 x 16 row of a gauge changes. Spaced out, each present reaches the
// screen at once; back to back, they are coalesced to one a refresh.
void BM_PresentGaugeRow(benchmark::State& state) {
    const bool spaced = state.range(0) != 0;
    std::string error;
    std::unique_ptr<platform::Driver> d = platform::make_sdl_driver(error);
    if (!d) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::SurfaceInfo info;
    info.desktop = {100, 100, 740, 500};
    platform::SurfaceId id = d->create_surface(info);
    platform::Surface s;
    s.resize(640, 400);
    d->show_surface(id, true);
    const platform::Rect full = s.bounds(), row{20, 200, 620, 216};
    d->present(id, s, {&full, 1}, true);
    platform::Pixel color = 0;
    for (auto _ : state) {
        if (spaced) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int y = row.y0; y < row.y1; ++y)
            for (int x = row.x0; x < row.x1; ++x) s.row(y)[x] = color;
        color ^= 0x00FF00;
        auto t0 = steady::now();
        d->present(id, s, {&row, 1}, false);
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - t0).count());
    }
    d->destroy_surface(id);
}
BENCHMARK(BM_PresentGaugeRow)->Arg(1)->ArgName("spaced")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_PresentGaugeRow)->Arg(0)->ArgName("spaced")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

// Always on a virtual server of its own: figures from a desktop would
// measure its compositor.
int main(int argc, char** argv) {
    if (!std::getenv("ORVANE_BENCH_XVFB")) {
        setenv("ORVANE_BENCH_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-nolisten tcp -screen 0 1024x768x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::fprintf(stderr, "bench_sdl: xvfb-run is not installed; running on DISPLAY=%s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(none)");
    }
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
