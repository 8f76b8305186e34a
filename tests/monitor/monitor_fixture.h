// A headless session with fake drives, a profile in a temporary directory,
// and a test frame and client that run survey passes as the shell does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/window.h"
#include "dos/fs_provider.h"
#include "drive_survey.h"
#include "gauge.h"
#include "monitor_state.h"
#include "pmgpi.h"
#include "pmprf.h"
#include "testing/session.h"

namespace monitor_test {

using platform::Pixel;
constexpr Pixel white = 0xFFFFFF, black = 0x000000, red = 0xFF0000, green = 0x00FF00;
constexpr uint64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024;

inline MRESULT PlainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_SIZE) {
        if (hwnd == monitor.client) {
            monitor.clientWidth = static_cast<SHORT>(SHORT1FROMMP(mp2));
            monitor.clientHeight = static_cast<SHORT>(SHORT2FROMMP(mp2));
        }
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Where the monitor finds a library as an installed one: orvane/ under the
// only data directory the test gives it, so that a package installed on
// this machine is never what a test reads.
inline std::filesystem::path InstalledHelpLibrary() {
    const char* data = std::getenv("XDG_DATA_DIRS");
    return std::filesystem::path(data ? data : "") / "orvane/ORVMON.HLP";
}

// Each test starts with the monitor's own library there.
inline void OfferHelpLibrary(const std::filesystem::path& data) {
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    std::filesystem::create_directories(InstalledHelpLibrary().parent_path());
    std::filesystem::create_symlink(ORVMON_HLP, InstalledHelpLibrary());
}

class MonitorTest : public ::testing::Test {
protected:
    explicit MonitorTest(platform::testing::SessionOptions options = {}) : session(options) {
        platform::dos::set_fs_provider(drives);
        monitor = MonitorState{};
        dir = std::filesystem::temp_directory_path() / ("orvmon-test-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(dir);
        OfferHelpLibrary(dir / "data");
        monitor.hab = session.hab();
        monitor.profile = PrfOpenProfile(session.hab(), (dir / "ORVMON.INI").c_str());
        WinRegisterClass(session.hab(), "MonitorTest", PlainWndProc, 0, 0);
    }
    ~MonitorTest() override {
        drives->release_hangs();
        platform::dos::set_fs_provider(nullptr);
        PrfCloseProfile(monitor.profile);
        std::filesystem::remove_all(dir);
    }

    // A frame with a client filling it, as the shell has them.
    void open_window(int cx = 400, int cy = 200) {
        monitor.frame = WinCreateWindow(HWND_DESKTOP, "MonitorTest", "Orvane", WS_VISIBLE, 50, 50, cx, cy, 0,
                                        HWND_TOP, 1, nullptr, nullptr);
        monitor.client = WinCreateWindow(monitor.frame, "MonitorTest", "", WS_VISIBLE, 0, 0, cx, cy,
                                         monitor.frame, HWND_TOP, 0x8008, nullptr, nullptr);
        monitor.clientWidth = static_cast<SHORT>(cx);
        monitor.clientHeight = static_cast<SHORT>(cy);
        monitor.clientRect = {0, 0, cx, cy};
        session.run_until_idle();
    }

    void survey() {
        HPS hps = WinGetPS(monitor.client);
        SurveyDrives(hps, monitor.settings, monitor.clientWidth, monitor.clientHeight);
        WinReleasePS(hps);
    }

    void watch(char letter, uint64_t total, uint64_t free, ULONG minimumK, std::string label = "") {
        drives->set(letter, {total, free, label});
        monitor.settings.driveMask |= 1u << (letter - 'A');
        monitor.settings.minimumFreeK[letter - 'A'] = minimumK;
    }

    Pixel pel(int x, int y) const { return *pel_in_buffer(x, y); }
    // A pel changed behind the monitor's back: it stays until the monitor
    // draws there.
    void scribble(int x, int y, Pixel p) { *pel_in_buffer(x, y) = p; }

    Pixel* pel_in_buffer(int x, int y) const {
        platform::core::Window* w = platform::core::find_window(monitor.client);
        platform::core::Window* top = platform::core::top_level_of(*w);
        platform::Rect r = platform::core::desktop_rect(*w).offset(-top->rect.x0, -top->rect.y0);
        platform::Surface& s = top->top->surface;
        return &s.pixels[static_cast<size_t>(r.y0 + y) * s.width + r.x0 + x];
    }

    platform::testing::HeadlessSession session;
    std::shared_ptr<platform::dos::FakeFsProvider> drives = std::make_shared<platform::dos::FakeFsProvider>();
    std::filesystem::path dir;
};

}  // namespace monitor_test
