// One survey pass, headless: 26 fake drives, and this machine's own drives.
#include <benchmark/benchmark.h>

#include "doscalls.h"
#include "dos/fs_provider.h"
#include "drive_survey.h"
#include "monitor_state.h"
#include "pmctl.h"
#include "testing/session.h"

namespace {

// Times SurveyDrives as it draws into a client window, with the shared monitor state as its input.
// Window creates the frame and client and fills in their handles, size and display settings; each
// benchmark then sets the drive mask and minimums before pass runs the timed loop. The two differ
// in where the drive figures come from: a fake provider installed for one run, or the machine
// itself.
MRESULT PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

struct Window {
    Window() {
        WinRegisterClass(session.hab(), "BenchMonitor", PlainProc, 0, 0);
        monitor.frame = WinCreateWindow(HWND_DESKTOP, "BenchMonitor", "Orvane", WS_VISIBLE, 0, 0, 640, 480, 0,
                                        HWND_TOP, 1, nullptr, nullptr);
        monitor.client = WinCreateWindow(monitor.frame, "BenchMonitor", "", WS_VISIBLE, 0, 0, 640, 480,
                                         monitor.frame, HWND_TOP, 2, nullptr, nullptr);
        monitor.clientWidth = 640;
        monitor.clientHeight = 480;
        monitor.settings.showDriveLetter = 1;
        monitor.settings.showVolumeLabel = 1;
        session.run_until_idle();
    }
    void pass(benchmark::State& state) {
        for (auto _ : state) {
            HPS hps = WinGetPS(monitor.client);
            SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
            WinReleasePS(hps);
        }
    }
    platform::testing::HeadlessSession session;
};

void BM_SurveyFakeDrives(benchmark::State& state) {
    auto drives = std::make_shared<platform::dos::FakeFsProvider>();
    // The figures differ from drive to drive, with the second a quarter of the first: C gets 3 <<
    // 32 and 3 << 30.
    for (char c = 'A'; c <= 'Z'; ++c)
        drives->set(c, {uint64_t(c - 'A' + 1) << 32, uint64_t(c - 'A' + 1) << 30, std::string("DRIVE") + c});
    platform::dos::set_fs_provider(drives);
    Window w;
    monitor.settings.driveMask = (1u << 26) - 1;
    for (ULONG& m : monitor.settings.minimumFreeK) m = 1;
    w.pass(state);
    // Takes the fakes out again once the timing is over, so that a later benchmark does not survey
    // them.
    platform::dos::set_fs_provider(nullptr);
}
BENCHMARK(BM_SurveyFakeDrives)->Unit(benchmark::kMicrosecond);

void BM_SurveyThisMachine(benchmark::State& state) {
    Window w;
    ULONG current = 0, logical = 0;
    DosQueryCurrentDisk(&current, &logical);
    // logical holds one bit a drive, with A in bit 0: drives C and D alone give 0b1100 and a count
    // of 2.
    monitor.settings.driveMask = logical;
    for (ULONG& m : monitor.settings.minimumFreeK) m = 0;  // no alarms
    state.counters["drives"] = __builtin_popcount(logical);
    w.pass(state);
}
BENCHMARK(BM_SurveyThisMachine)->Unit(benchmark::kMicrosecond);

}  // namespace
