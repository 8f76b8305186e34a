// The real installer, as a user starts it from a distribution: a copy of
// the program beside INSTALL.INS and the files it lists, a home (C:) and a
// drive map of the test's own, on a private X server, its destination
// dialog and its boxes answered with xdotool.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_process.h"
#include "x_server.h"

namespace reliability {

namespace fs = std::filesystem;

class InstallerRun {
public:
    // A scratch directory with dist/ (the installer copied in) and home/,
    // and a mount table with no disk in it, so that C: is the only drive.
    InstallerRun();
    ~InstallerRun();
    InstallerRun(const InstallerRun&) = delete;
    InstallerRun& operator=(const InstallerRun&) = delete;

    const fs::path& dir() const { return dir_; }
    // Where the program and its INSTALL.INS are; `dist` instead (a mount,
    // say), the program copied there.
    const fs::path& dist() const { return dist_; }
    void distribute_from(const fs::path& dist);
    // C:, where C:\ORVMON lands; `home` instead.
    const fs::path& home() const { return home_; }
    void home_on(const fs::path& home) { home_ = home; }

    // Starts it on `x`; false when it could not be started.
    bool start(const sdl_test::XServer& x);
    pid_t pid() const { return process_ ? process_->pid() : -1; }
    // The destination dialog once it shows, answered with Return: the
    // default path, C:\ORVMON. False when no dialog came.
    bool accept_destination();

    // Each box the installer shows until it ends, answered with Return, and
    // its exit status: -1 when it did not end within `ms` (it is then
    // killed). A box is told by its title "Install" and by its pixels,
    // compared with the installer's own boxes drawn headless: its text, or
    // "?" for a box like none of them. `at_box` runs while a box is open,
    // before it is answered.
    struct Outcome {
        int status = -1;
        std::vector<std::string> boxes;
    };
    Outcome finish(int ms = 30000, const std::function<void(const std::string& text)>& at_box = {});
    // What it wrote on standard error.
    std::string errors() const;
    // Its peak resident memory so far (VmHWM), in KiB; -1 once it is gone.
    long peak_rss_kib() const;

private:
    std::string box_text(const std::string& window) const;

    fs::path dir_, dist_, home_;
    const sdl_test::XServer* x_ = nullptr;
    std::unique_ptr<sdl_test::DemoProcess> process_;
};

// The visible windows titled `title`, case and all: xdotool's search
// ignores case, and the main window is "install" where a box is "Install".
std::vector<std::string> windows_titled(const sdl_test::XServer& x, const std::string& title);
// Every regular file under `dir`, by its path from there, with its bytes;
// a directory is listed with a trailing / and no bytes, so that an empty
// one shows too.
std::map<std::string, std::string> files_under(const fs::path& dir);
void write_bytes(const fs::path& file, const std::string& bytes);
// Bytes with no short period, so a shifted or repeated block shows.
std::string pattern(size_t n, unsigned seed = 1);

}  // namespace reliability
