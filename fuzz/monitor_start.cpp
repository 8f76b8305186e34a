// Anyone may have edited the monitor's profile. The monitor starts from any
// bytes as its ORVMON.INI, headless over three fake drives, runs a survey
// tick, answers any box it opens and closes, so that every stored value is
// used where the program uses it, not only parsed: the window's placement,
// the interval, the minimums, the flags.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/fs_provider.h"
#include "help_setup.h"
#include "monitor_state.h"
#include "pmprf.h"
#include "pmwin.h"
#include "shell.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace {

namespace fs = std::filesystem;

struct Bench {
    // One session serves every input, however long the fuzzer runs.
    platform::testing::HeadlessSession session{{.watchdog_seconds = 7 * 24 * 3600}};
    std::shared_ptr<platform::dos::FakeFsProvider> drives = std::make_shared<platform::dos::FakeFsProvider>();
    fs::path dir = fs::temp_directory_path() / ("fuzz-monitor-start-" + std::to_string(getpid()));

    Bench() {
        constexpr uint64_t GiB = 1ull << 30;
        platform::dos::set_fs_provider(drives);
        drives->set('C', {250 * GiB, 120 * GiB, "HOME"});
        drives->set('D', {2048 * GiB, 1 * GiB, "DATA"});
        drives->set('E', {32 * GiB, 0, ""});
        fs::create_directories(dir);
    }
    ~Bench() {
        platform::dos::set_fs_provider(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Bench& bench() {
    // Ended as the process ends, before the platform's own tables.
    static Bench b;
    return b;
}

}  // namespace

// Before the first input, so what lives as long as the process is not taken
// for an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bench();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bench& b = bench();
    {
        std::ofstream out(b.dir / "ORVMON.INI", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The alarm, and at the close the question whether to save.
    platform::testing::ScriptedUser user(b.session);
    user.on_box("").press("OK").always();
    monitor = MonitorState{};
    if (StartMonitor((b.dir / "orvmon").c_str()) == 0) {
        b.session.advance(1000);
        WinPostMsg(monitor.frame, WM_CLOSE, nullptr, nullptr);
        b.session.run_until([] { return false; });
    }
    // As the program's end, but for the queue and the anchor block, which
    // are the session's and serve the next input.
    EndHelp();
    if (WinIsWindow(0, monitor.frame)) WinDestroyWindow(monitor.frame);
    PrfCloseProfile(monitor.profile);
    // With what a save set aside or left.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(b.dir, ec)) fs::remove(e.path(), ec);
    return 0;
}
