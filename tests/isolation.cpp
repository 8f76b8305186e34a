// Linked into every test program: a test that reaches the drive map without
// setting it up itself gets a map file and a mount table of its own, never
// the user's, and the user's settings directory is never written.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Isolate {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvane-tests." + std::to_string(getpid()));
    Isolate() {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        setenv("ORVANE_DRIVE_MAP", (dir / "drives").c_str(), 1);
        setenv("ORVANE_MOUNTINFO", (dir / "mountinfo").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~Isolate() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
} isolate;

}  // namespace
