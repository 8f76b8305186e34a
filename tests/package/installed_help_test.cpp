// The monitor as the package installs it finds its help library where the
// package puts it: started from the unpacked package, with its share
// directory as the system's data directory, it complains of nothing, and
// F1 opens the help viewer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "needs.h"
#include "x_server.h"

namespace fs = std::filesystem;
using sdl_test::on_path;
using sdl_test::XServer;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first visible window whose whole name matches, within a while.
std::string Appears(const XServer& x, const std::string& name) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        std::string ids = x.run("xdotool search --onlyvisible --name '^" + name + "$'");
        if (!ids.empty()) return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

// Asked to close, as a session's end would; killed if it does not.
void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST(InstalledMonitor, FindsItsHelpLibrary) {
    if (!HELP_BUILT) GTEST_SKIP() << "this build makes no help library to install";
    fs::path root = PACKAGE_ROOT;
    ASSERT_TRUE(fs::exists(root / "usr/share/orvane/ORVMON.HLP")) << "the package holds no help library";
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
        NEEDS(on_path(tool), tool << " is missing; scripts/bootstrap installs it");
    XServer x(true);
    NEEDS(x.running(), "no X server would start here:\n" << x.log());

    // A home of its own and an empty current directory, so the library can
    // come only from the data directory.
    fs::path dir = fs::temp_directory_path() / ("orvane-installed-help." + std::to_string(getpid()));
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    fs::path errors = dir / "errors";
    pid_t monitor = fork();
    if (monitor == 0) {
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "home/.local/share").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "usr/share").c_str(), 1);
        setenv("ORVANE_DRIVE_MAP", (dir / "drives").c_str(), 1);
        setenv("ORVANE_MOUNTINFO", (dir / "mountinfo").c_str(), 1);
        if (chdir((dir / "empty").c_str()) != 0 || !freopen(errors.c_str(), "w", stderr)) _exit(126);
        execl((root / "usr/bin/orvmon").c_str(), "orvmon", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(monitor, 0);

    // Help is set up before the window shows: a library not found has been
    // reported by then.
    EXPECT_NE(Appears(x, "Orvane"), "") << Read(errors);
    EXPECT_EQ(Read(errors), "");
    x.run("xdotool key F1");
    EXPECT_NE(Appears(x, "Orvane Help.*"), "") << "F1 opened no help viewer\n" << Read(errors);

    Stop(monitor);
    fs::remove_all(dir);
}

}  // namespace
