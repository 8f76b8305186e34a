// INSTALL.INS comes from a distribution disk, which anyone can have written.
// Each input is a command file, read and carried out by the copy thread's
// own routine, with its drives in a temporary directory: A: holds a few
// files to copy, C: is installed to. No window takes the posts, so every
// question is refused at once and nothing waits.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "copy_thread.h"
#include "dos/drive_map.h"
#include "install_state.h"
#include "resources/message_table.h"
#include "status_lines.h"

namespace fs = std::filesystem;

namespace {

// In memory where there is a tmpfs: every copy is made durable, which costs
// a disk write per input otherwise.
fs::path Scratch() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

struct Sandbox {
    fs::path root = Scratch() / ("fuzz_install_script." + std::to_string(getpid()));
    fs::path disk = root / "disk", drive = root / "drive";

    Sandbox() {
        fs::create_directories(disk);
        fs::create_directories(drive);
        fs::create_directories(root / "home");
        std::ofstream(disk / "A") << "a";
        std::ofstream(disk / "B.TXT") << std::string(3000, 'b');
        std::ofstream(disk / "DISK2.TAG");
        std::ofstream(root / "drives") << "A: dir " << disk.string() << "\n";
        std::ofstream(root / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
        platform::dos::configure_drive_map(
            {.map_file = root / "drives", .mountinfo = root / "mountinfo", .home = drive.string()});
        RegisterInstallerMessages();
    }
    ~Sandbox() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }
    // Whatever a run wrote lies under the installation path C:\ORVMON (or is
    // a desktop entry in the home directory), and the disk is as it was.
    bool StayedInside() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(drive, ec))
            if (e.path().filename() != "ORVMON") return false;
        std::set<std::string> entries;
        for (const auto& e : fs::directory_iterator(disk, ec)) entries.insert(e.path().filename());
        for (const auto& e : fs::directory_iterator(root, ec)) entries.insert(e.path().filename());
        return entries == std::set<std::string>{"A", "B.TXT", "DISK2.TAG", "INSTALL.INS", "disk", "drive", "home",
                                                "drives", "mountinfo"} &&
               fs::file_size(disk / "A", ec) == 1 && fs::file_size(disk / "B.TXT", ec) == 3000;
    }
    // What a run installed goes, so runs do not pile up.
    void Empty() {
        std::error_code ec;
        fs::current_path(root, ec);
        for (const auto& e : fs::directory_iterator(drive, ec)) fs::remove_all(e.path(), ec);
        fs::remove_all(root / "home", ec);
        fs::create_directories(root / "home", ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sandbox sandbox;
    std::ofstream(sandbox.disk / "INSTALL.INS", std::ios::binary).write(reinterpret_cast<const char*>(data), long(size));
    ResetInstallState();
    std::strcpy(install.commandFile, "A:\\INSTALL.INS");
    std::strcpy(install.sourceDir, "A:\\");
    std::strcpy(install.installPath, "C:\\ORVMON");
    install.hwndMain = NULLHANDLE;
    RunCommandFile();

    CHAR lines[STATUS_LINES][CCHTEXT];
    SHORT n = ReadStatusLines(lines);
    if (n < 1 || n > STATUS_LINES) __builtin_trap();
    for (SHORT i = 0; i < n; ++i)
        if (strnlen(lines[i], CCHTEXT) >= CCHTEXT) __builtin_trap();
    if (!sandbox.StayedInside()) __builtin_trap();
    sandbox.Empty();
    return 0;
}
