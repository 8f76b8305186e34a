// Linked into every test program: each test gets a home, settings, data and
// desktop of its own, and a drive map and mount table of its own, never the
// user's, so what the programs write (profiles, copies, desktop entries, new
// drive letters) lands in a temporary directory.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Isolate {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-tests." + std::to_string(getpid()));
    Isolate() {
        std::filesystem::create_directories(dir / "home");
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "home/.local/share").c_str(), 1);
        unsetenv("XDG_DESKTOP_DIR");
        setenv("ORVANE_DRIVE_MAP", (dir / "drives").c_str(), 1);
        setenv("ORVANE_MOUNTINFO", (dir / "mountinfo").c_str(), 1);
        // The build's driver plugins, also for the copies of its programs a
        // test runs elsewhere; the package's tests use the package's own. A
        // test's own choice for the demo it starts (this program again) is
        // kept.
#ifdef ORVANE_DRIVER_DIR
        setenv("ORVANE_DRIVER_PATH", ORVANE_DRIVER_DIR, 0);
#else
        unsetenv("ORVANE_DRIVER_PATH");
#endif
    }
    ~Isolate() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
} isolate;

}  // namespace
