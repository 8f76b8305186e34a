/*
 * Runs the installer as a child process out of a temporary directory, answers its windows through
 * xdotool, and reports how it ended. The constructor lays out a home and a distribution folder,
 * which can be moved until start() launches the program with its environment pointing there. After
 * that accept_destination() answers the first dialog and finish() answers the boxes until the
 * process exits, both through the server and process that start() stored. A box is told by
 * comparing its screenshot with pictures drawn in this process.
 */
#include "installer_run.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include "orvmon_run.h"
#include "pmctl.h"
#include "sdl_fixture.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace reliability {
namespace {

struct KnownBox {
    const char* text;
    platform::Surface pixels;
};

// The boxes the installer can end with, as the platform draws them; the
// same font and the same drawing as the program's, so equal pixels mean
// the same text.
const std::vector<KnownBox>& known_boxes() {
    static const std::vector<KnownBox> boxes = [] {
        // The style belongs to the picture: an icon changes the pixels, so each entry needs the
        // same flags as the box it stands for.
        struct {
            const char* text;
            ULONG style;
        } shown[] = {
            {"Installation complete!", MB_OK},
            {"Installation canceled by operator!", MB_OK},
            {"Error copying file.", MB_OK | MB_ICONHAND},
            {"Can't create destination directory", MB_OK | MB_ICONHAND},
            {"Bad or missing INSTALL.INS file", MB_OK | MB_ICONHAND},
            {"Installation canceled", MB_OK | MB_ICONHAND},
        };
        std::vector<KnownBox> out;
        platform::testing::HeadlessSession session;
        platform::testing::ScriptedUser user(session);
        for (const auto& box : shown) {
            // The callback below writes through this reference while the box is open. That is over
            // before the next emplace_back, which may move the vector's elements.
            KnownBox& known = out.emplace_back(KnownBox{box.text, {}});
            user.on_box(box.text)
                .then([&](platform::testing::ScriptedUser& u, HWND hwnd) { known.pixels = u.session().capture(hwnd); })
                .press("OK");
            WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, box.text, "Install", 300, box.style);
        }
        return out;
    }();
    return boxes;
}

}  // namespace

InstallerRun::InstallerRun() {
    known_boxes();  // drawn once, before any program runs
    std::string tmpl = (fs::temp_directory_path() / "installer-run.XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    home_ = dir_ / "home";
    fs::create_directories(home_);
    std::ofstream(dir_ / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    distribute_from(dir_ / "dist");
}

InstallerRun::~InstallerRun() {
    // The pid is tested because kill() with 0 or -1 would signal a whole process group or
    // everything it may reach, the test included.
    if (process_ && process_->pid() > 0) kill(process_->pid(), SIGKILL);
    process_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Has to come before start(), which launches the copy in dist_. Calling it again moves the
// distribution but leaves the earlier folder's files where they are.
void InstallerRun::distribute_from(const fs::path& dist) {
    dist_ = dist;
    fs::create_directories(dist_);
    fs::copy_file(INSTALLER, dist_ / "install", fs::copy_options::overwrite_existing);
}

bool InstallerRun::start(const sdl_test::XServer& x) {
    // Only the address is kept, so the server must outlive the later calls that look for windows.
    x_ = &x;
    sdl_test::DemoProcess::Env env{{"HOME", home_.string()},
                                   {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                   {"XDG_DATA_HOME", (dir_ / "data").string()},
                                   {"ORVANE_DRIVE_MAP", (dir_ / "drives").string()},
                                   {"ORVANE_MOUNTINFO", (dir_ / "mountinfo").string()}};
    // No sound server or card to play the error alarm on this machine's.
    for (auto& e : sdl_test::no_sound()) env.push_back(e);
    process_ = std::make_unique<sdl_test::DemoProcess>(x, (dist_ / "install").string(), env);
    return process_->pid() > 0;
}

// The waits are generous: a sanitizer on a busy machine makes the
// installer's start, its drawing and its answers many times slower.
bool InstallerRun::accept_destination() {
    std::string dialog;
    eventually([&] {
        std::vector<std::string> open = windows_titled(*x_, "install");
        if (!open.empty()) dialog = open.front();
        return !dialog.empty();
    }, 60000);
    if (dialog.empty()) return false;
    x_->run("xdotool windowfocus --sync " + dialog + " key Return");
    return true;
}

std::string InstallerRun::box_text(const std::string& window) const {
    // Presents are coalesced, so the picture may lag a frame or two behind.
    std::string text, unlike;
    eventually([&] {
        platform::Surface shown = sdl_test::screenshot(*x_, window);
        // Cleared each round, so a failure describes the last screenshot only.
        unlike.clear();
        for (const KnownBox& box : known_boxes()) {
            std::string difference = sdl_test::first_difference(box.pixels, shown);
            if (difference.empty()) text = box.text;
            unlike += std::string("\n  ") + box.text + ": " + difference;
        }
        return !text.empty();
    }, 30000);
    return text.empty() ? "? (unlike each box it has:" + unlike + ")" : text;
}

// The deadline is checked between boxes, so a box being answered can carry the run past ms. On a
// timeout the process is killed and outcome.status keeps its initial value.
InstallerRun::Outcome InstallerRun::finish(int ms, const std::function<void(const std::string&)>& at_box) {
    Outcome outcome;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        // Also the loop's pause: -1 with a pid still set is taken as still running, and anything
        // else ends the run.
        int status = process_->finish(20);
        if (status != -1 || process_->pid() <= 0) {
            outcome.status = status;
            return outcome;
        }
        std::vector<std::string> open = windows_titled(*x_, "Install");
        if (open.empty()) continue;
        // Boxes are modal, one at a time: it has the keyboard until it goes.
        std::string box = open.front();
        x_->run("xdotool windowfocus --sync " + box);
        outcome.boxes.push_back(box_text(box));
        // Called before Return is sent, so the callback sees the process alive with its box still
        // open.
        if (at_box) at_box(outcome.boxes.back());
        x_->run("xdotool windowfocus --sync " + box + " key Return");
        // Gone before the next is looked for: X may give the next box its id.
        eventually([&] {
            for (const std::string& w : windows_titled(*x_, "Install"))
                if (w == box) return false;
            return true;
        }, 60000);
    }
    if (pid() > 0) kill(pid(), SIGKILL);
    process_->finish(5000);
    return outcome;
}

std::string InstallerRun::errors() const { return process_ ? process_->errors() : ""; }

// Needs a live process, since the kernel drops this line once the memory is released; the result
// is then -1. stol skips the padding and stops at the unit, so "VmHWM:   5120 kB" gives 5120.
long InstallerRun::peak_rss_kib() const {
    std::ifstream in("/proc/" + std::to_string(pid()) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) return std::stol(line.substr(6));
    return -1;
}

std::vector<std::string> windows_titled(const sdl_test::XServer& x, const std::string& name) {
    std::istringstream ids(x.run("xdotool search --onlyvisible --name '^" + name + "$'"));
    std::vector<std::string> out;
    for (std::string id; std::getline(ids, id);) {
        std::string title = id.empty() ? "" : x.run("xdotool getwindowname " + id);
        // xdotool takes the name as a pattern and ignores case, so the exact comparison is what
        // keeps "install" apart from "Install".
        if (title.substr(0, title.find('\n')) == name) out.push_back(id);
    }
    return out;
}

// Keys are relative to dir. A folder gets a trailing slash and empty contents, so empty folders
// show up too; a directory that does not exist gives an empty map.
std::map<std::string, std::string> files_under(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string name = fs::relative(it->path(), dir).string();
        if (it->is_directory())
            files[name + "/"];
        else
            files[name] = read_bytes(it->path());
    }
    return files;
}

void write_bytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string pattern(size_t n, unsigned seed) {
    std::string s(n, '\0');
    // The top byte of the product's low 32 bits. With seed 0 the first bytes are 0x00, 0x9E, 0x3C;
    // seed 1 starts the same sequence one step later, at 0x9E. Equal arguments give equal bytes,
    // so a test can rebuild what it expects.
    for (size_t i = 0; i < n; ++i) s[i] = char(uint32_t((i + seed) * 2654435761u) >> 24);
    return s;
}

}  // namespace reliability
