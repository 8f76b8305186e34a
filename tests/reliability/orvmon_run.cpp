/*
 * Runs a private copy of orvmon in a scratch directory and observes it through its exit status,
 * its files, /proc and X tools. start() leaves the program running and keeps its pid in the
 * object, where running(), wait() and stop() follow it until it is reaped. run() instead waits for
 * a child of its own, touches none of that state and returns what the child printed. Both set the
 * environment after the fork, so the test process keeps its own. Settings and the drive map must
 * be written before the launch that is to read them.
 */
#include "orvmon_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "pmprf.h"

namespace reliability {

OrvmonRun::OrvmonRun() {
    // mkdtemp replaces the X's in place, so the template has to be a writable string of our own.
    std::string tmpl = (fs::temp_directory_path() / "orvmon-run.XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
    fs::create_directories(dir_ / "home");
    // Its help as a package installs it, so the program's own directory
    // holds only what the program writes there.
    fs::create_directories(dir_ / "data/orvane");
    // start() and run() name this data directory in XDG_DATA_DIRS.
    fs::copy_file(ORVMON_HLP, dir_ / "data/orvane/ORVMON.HLP");
    install_in(dir_ / "program");
}

// program() and ini() follow program_dir_, so it is set before the copy. Later launches and
// profile calls use the new directory; an earlier copy stays where it was.
void OrvmonRun::install_in(const fs::path& dir) {
    program_dir_ = dir;
    fs::create_directories(dir);
    fs::copy_file(ORVMON, program(), fs::copy_options::overwrite_existing);
}

OrvmonRun::~OrvmonRun() {
    // Only a child of start() that was not yet reaped still has a pid here. It is waited for after
    // the kill, so it can write nothing more while the directory is removed.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        sdl_test::wait_child(pid_);
    }
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

MonitorSettings OrvmonRun::Watching(ULONG mask) {
    // The braces zero the whole record, so fields not set below are stored as 0.
    MonitorSettings s{};
    s.driveMask = mask;
    for (ULONG& k : s.minimumFreeK) k = 1;
    s.checkInterval = 1;
    s.repeatAlarms = 1;
    s.showDriveLetter = 1;
    return s;
}

void OrvmonRun::store(const MonitorSettings& settings) const {
    HINI profile = PrfOpenProfile(0, ini().c_str());
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
    // that.
    ASSERT_TRUE(WriteSettings(profile, settings)) << "cannot write " << ini();
    PrfCloseProfile(profile);
}

bool OrvmonRun::stored(MonitorSettings& settings) const {
    HINI profile = PrfOpenProfile(0, ini().c_str());
    ULONG length = sizeof settings;
    BOOL found = PrfQueryProfileData(profile, PROFILE_APP, "PREFERENCE", &settings, &length);
    PrfCloseProfile(profile);
    // The length must match too, so a record of another size does not pass for settings.
    return found && length == sizeof settings;
}

void OrvmonRun::start(const sdl_test::XServer* x, const std::string& mountinfo) {
    fs::path errors = dir_ / "stderr";
    // Forgets the last run's status, so wait() cannot hand it out for this one.
    status_ = -1;
    pid_ = fork();
    if (pid_ == 0) {
        // Truncated at each start, so errors() shows the latest run only.
        int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("GDK_SCALE");
        if (x) {
            setenv("DISPLAY", x->name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("ORVANE_DRIVER");
        } else {
            unsetenv("DISPLAY");
            setenv("ORVANE_DRIVER", "headless", 1);
        }
        // X and SDL keep what they allocate until exit.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        setenv("HOME", (dir_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "home/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir_ / "data").c_str(), 1);
        setenv("ORVANE_DRIVE_MAP", drive_map().c_str(), 1);
        setenv("ORVANE_MOUNTINFO", mountinfo.c_str(), 1);
        execl(program().c_str(), "orvmon", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is the shell's status for a command not found.
        _exit(127);
    }
}

// Collects the child if it has ended, without blocking: waitpid gives 0 while it still runs. The
// pid is forgotten at once because the system may give the number to another process. Death by a
// signal becomes 128 plus its number, so SIGKILL (9) reads as 137.
bool OrvmonRun::reap() {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

// Not a mere query: it reaps a child that has ended and keeps its status for wait().
bool OrvmonRun::running() { return pid_ > 0 && !reap(); }

int OrvmonRun::wait(int ms) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);;) {
        // Looked at before the deadline, so even wait(0) polls once. With the child already
        // reaped, the remembered status comes back.
        if (pid_ <= 0 || reap()) return status_;
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Until then a SIGTERM would end it where it stands, unsaved.
bool OrvmonRun::catches_signals() {
    // SigCgt is a hexadecimal mask of the caught signals, signal n at bit n - 1: SIGTERM is 15, so
    // bit 14, 0x4000. Once the process is gone the file does not open and the answer is false.
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, 7, "SigCgt:") == 0) return std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGTERM - 1));
    return false;
}

int OrvmonRun::stop() {
    if (pid_ <= 0) return status_;
    // Generous: a sanitizer on a loaded machine makes start and end slow.
    EXPECT_TRUE(eventually([&] { return catches_signals() || !running(); }, 60000))
        << "it never took SIGTERM for a close";
    kill(pid_, SIGTERM);
    return wait(60000);
}

OrvmonRun::Finished OrvmonRun::run(const std::vector<std::string>& args,
                                   const std::vector<std::pair<std::string, std::string>>& env,
                                   const std::vector<std::string>& launcher) const {
    // Every run() writes these same two files, so each call replaces the last one's output;
    // Finished holds copies.
    fs::path out = dir_ / "run.out", err = dir_ / "run.err";
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"})
            unsetenv(name);
        setenv("ORVANE_DRIVER", "none-such", 1);
        setenv("HOME", (dir_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "home/.config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir_ / "data").c_str(), 1);
        setenv("ORVANE_DRIVE_MAP", drive_map().c_str(), 1);
        // Resolved by whichever process opens it, so under a launcher that makes a mount namespace
        // the program reads that namespace's table.
        setenv("ORVANE_MOUNTINFO", "/proc/self/mountinfo", 1);
        // Applied last, so a caller's value wins over the settings and removals above.
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::string self = program().string();
        // Holds bare pointers into self, launcher and args, which all live until the exec replaces
        // the process.
        std::vector<char*> argv;
        for (const std::string& a : launcher) argv.push_back(const_cast<char*>(a.c_str()));
        // With a launcher the full path is needed, since the launcher has to find the program:
        // {"unshare", "-m"} and {"--list"} become unshare -m /.../orvmon --list.
        argv.push_back(launcher.empty() ? const_cast<char*>("orvmon") : self.data());
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // A launcher is a plain command name, so execvp looks it up in PATH.
        if (launcher.empty()) execv(self.c_str(), argv.data());
        else execvp(argv[0], argv.data());
        _exit(127);
    }
    Finished done;
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60000);
    if (!ended) {
        // After SIGKILL a blocking wait is short and leaves no zombie. done.status keeps its -1,
        // and whatever was printed is still returned below.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else {
        done.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Output goes to files and not pipes, so the child cannot stall on a full pipe while this
    // process only polls.
    done.out = read_bytes(out);
    done.err = read_bytes(err);
    return done;
}

std::string OrvmonRun::errors() const { return read_bytes(dir_ / "stderr"); }

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool eventually(const std::function<bool()>& done, int ms) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);;) {
        // Tried before the clock is read, so done() runs at least once even with ms at 0. A call
        // that blocks is not cut short.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void type_keys(const sdl_test::XServer& x, const std::string& window, const std::string& keys) {
    // xdotool ends its answer with a newline, hence the one added here. Focus is moved only when
    // it is elsewhere.
    if (x.run("xdotool getwindowfocus") != window + "\n") x.run("xdotool windowfocus --sync " + window);
    x.run("xdotool key --delay 40 " + keys);
}

std::string find_window(const sdl_test::XServer& x, const std::string& name) {
    std::string id;
    eventually([&] {
        // The pattern is anchored at both ends, so a longer title containing the name does not
        // match. Of several ids, one a line, the first is taken.
        std::istringstream ids(x.run("xdotool search --onlyvisible --name '^" + name + "$'"));
        std::getline(ids, id);
        return !id.empty();
    }, 60000);
    return id;
}

int gauge_rows(const sdl_test::XServer& x, const std::string& window) {
    std::string ppm = x.run("import -window " + window + " -depth 8 ppm:-");
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // One blank separates the header from the pixels. For "P6\n320 200\n255\n" the pixels start at
    // byte 15, and 192,000 bytes must follow.
    in.get();
    size_t at = static_cast<size_t>(in.tellg());
    // Keeps the loops inside the buffer; -1 tells an unreadable picture from one with no red,
    // which gives 0.
    if (magic != "P6" || max != 255 || w <= 0 || h <= 0 || ppm.size() < at + size_t(w) * h * 3) return -1;
    int bands = 0;
    bool in_band = false;
    for (int y = 0; y < h; ++y) {
        bool red = false;
        for (int px = 0; px < w && !red; ++px) {
            const char* p = ppm.data() + at + (size_t(y) * w + px) * 3;
            // char may be signed, where 0xFF would read as -1, so the red byte is cast before
            // comparing.
            red = uint8_t(p[0]) == 0xFF && p[1] == 0 && p[2] == 0;
        }
        // Counts only the step from a row without red to one with it: red in rows 5 to 9 and 15 to
        // 19 makes 2 bands, not 10.
        if (red && !in_band) ++bands;
        in_band = red;
    }
    return bands;
}

}  // namespace reliability
