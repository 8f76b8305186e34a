// scripts/run where there is no display, as `make run` starts it from a
// terminal: it runs the monitor on a virtual X server of its own, and the
// terminal's signals must close the monitor (which saves) before the
// script ends that server, with nothing said on standard error.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "orvmon_run.h"
#include "pmprf.h"

using namespace reliability;

namespace {

const fs::path run_script = fs::path(FIXTURES_DIR).parent_path().parent_path() / "scripts" / "run";

bool alive(pid_t pid) { return pid > 0 && kill(pid, 0) == 0; }

// The script with `run`'s monitor, in a process group of its own as a
// shell's foreground job is, with no display; `path_first` goes before
// the PATH.
class RunScript {
public:
    RunScript(OrvmonRun& run, const fs::path& path_first = {}) : run_(run) {
        fs::create_directories(run.dir() / "build");
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            // What a shell gives a foreground job, whatever the test runner
            // was started with.
            for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            int null = open("/dev/null", O_RDONLY);
            int out = open(out_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(err_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("GDK_SCALE");
            unsetenv("ORVANE_DRIVER");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
            setenv("HOME", (run.dir() / "home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (run.dir() / "home/.config").c_str(), 1);
            // Openbox finds its theme there too.
            setenv("XDG_DATA_DIRS", ((run.dir() / "data").string() + ":/usr/local/share:/usr/share").c_str(), 1);
            setenv("ORVANE_DRIVE_MAP", run.drive_map().c_str(), 1);
            if (!path_first.empty()) {
                const char* path = std::getenv("PATH");
                setenv("PATH", (path_first.string() + ":" + (path ? path : "")).c_str(), 1);
            }
            std::string build = (run.dir() / "build").string(), program = run.program().string();
            execl(run_script.c_str(), "run", build.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);
    }

    ~RunScript() {
        if (pid_ > 0) {
            // The script closes what it started; what it left is killed.
            kill(pid_, SIGTERM);
            if (wait(20000) == -1) {
                kill(-pid_, SIGKILL);
                sdl_test::wait_child(pid_);
            }
        }
        for (pid_t p : {monitor_, server_})
            if (alive(p)) kill(p, SIGKILL);
    }

    pid_t pid() const { return pid_; }

    // The monitor the script started, once it takes a close from a signal
    // (a minute at most), or -1.
    pid_t monitor() {
        eventually([&] { return (monitor_ = find_monitor()) > 0 && catches(monitor_, SIGTERM); }, 60000);
        return catches(monitor_, SIGTERM) ? monitor_ : -1;
    }
    static bool catches(pid_t pid, int sig) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, 7, "SigCgt:") == 0) return std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1;
        return false;
    }

    // The X server the script started, or -1.
    pid_t server() {
        eventually([&] { return (server_ = find_child("Xvfb")) > 0; });
        return server_;
    }

    // Its exit status once it ends within `ms`, else -1.
    int wait(int ms) {
        int status = 0;
        if (pid_ <= 0) return status_;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms)) return -1;
        pid_ = -1;
        return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string errors() const { return read_bytes(err_path()); }
    std::string output() const { return read_bytes(out_path()); }

private:
    fs::path out_path() const { return run_.dir() / "run.out"; }
    fs::path err_path() const { return run_.dir() / "run.err"; }
    // The first process whose program is `program` (a path, or a file's
    // name) and, for `parent` > 0, whose parent that is.
    static pid_t find(const fs::path& program, pid_t parent = 0) {
        for (const auto& e : fs::directory_iterator("/proc")) {
            std::error_code ec;
            fs::path exe = fs::read_symlink(e.path() / "exe", ec);
            if (ec || (exe != program && exe.filename() != program)) continue;
            std::ifstream stat(e.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid ...
            size_t at = line.rfind(')');
            if (parent > 0 && (at == std::string::npos || std::atoi(line.c_str() + at + 4) != parent)) continue;
            return std::atoi(e.path().filename().c_str());
        }
        return -1;
    }
    pid_t find_monitor() const { return find(run_.program()); }
    pid_t find_child(const char* name) const { return pid_ > 0 ? find(name, pid_) : -1; }

    OrvmonRun& run_;
    pid_t pid_ = -1, monitor_ = -1, server_ = -1;
    int status_ = -1;
};

// C: watched, with a minimum no drive falls below: no alarm box.
void Prepare(OrvmonRun& run) {
    std::ofstream(run.drive_map()) << "";
    run.store(OrvmonRun::Watching(1u << 2));
}

// The close saved the window's placement.
bool placement_saved(const OrvmonRun& run) {
    HINI profile = PrfOpenProfile(0, run.ini().c_str());
    ULONG size = 0;
    BOOL found = PrfQueryProfileSize(profile, PROFILE_APP, "WINDOWSIZE", &size);
    PrfCloseProfile(profile);
    return found && size > 0;
}

struct Ending {
    const char* what;
    int signal;
    bool to_group;  // as a terminal sends it: to make, the script and what shares their group
};

const Ending endings[] = {
    {"Ctrl+C in its terminal", SIGINT, true},
    {"kill of the script", SIGTERM, false},
    {"its terminal closed", SIGHUP, true},
};

}  // namespace

TEST(RunScript, ATerminalsSignalClosesTheMonitorThenEndsTheServerQuietly) {
    SKIP_WITHOUT_TOOLS("Xvfb", "xprop", "setsid");
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        OrvmonRun run;
        Prepare(run);
        RunScript script(run);
        pid_t monitor = script.monitor();
        ASSERT_GT(monitor, 0) << "the monitor never ran, or never took a close from a signal:\n"
                              << script.output() << script.errors();
        // sh starts a background job ignoring SIGINT, and the monitor keeps
        // ignoring what it was started ignoring.
        EXPECT_TRUE(RunScript::catches(monitor, SIGINT)) << "the monitor was started ignoring SIGINT";
        pid_t server = script.server();
        ASSERT_GT(server, 0) << script.output();

        kill(ending.to_group ? -script.pid() : script.pid(), ending.signal);
        EXPECT_EQ(script.wait(60000), 0) << script.errors();
        EXPECT_EQ(script.errors(), "");
        EXPECT_TRUE(placement_saved(run)) << "the monitor did not close as Close would:\n" << read_bytes(run.ini());
        EXPECT_FALSE(alive(monitor)) << "the script ended before the monitor";
        EXPECT_FALSE(alive(server)) << "the script left its X server running";
    }
}

// A screenshot that never finishes (a stuck import) holds nothing up: the
// script waits on the monitor alone and ends as soon as it has.
TEST(RunScript, EndsWithTheMonitorWhateverItsScreenshotsDo) {
    SKIP_WITHOUT_TOOLS("Xvfb", "xprop", "setsid");
    OrvmonRun run;
    Prepare(run);
    fs::path tools = run.dir() / "tools";
    fs::create_directories(tools);
    std::ofstream(tools / "import") << "#!/bin/sh\nexec sleep 100000\n";
    fs::permissions(tools / "import", fs::perms::owner_all);
    RunScript script(run, tools);
    pid_t monitor = script.monitor();
    ASSERT_GT(monitor, 0) << script.output() << script.errors();
    pid_t server = script.server();
    ASSERT_GT(server, 0) << script.output();

    // As a close from the window manager ends it.
    kill(monitor, SIGTERM);
    EXPECT_EQ(script.wait(60000), 0) << "the script did not end with the monitor:\n" << script.errors();
    EXPECT_EQ(script.errors(), "");
    EXPECT_TRUE(placement_saved(run));
    EXPECT_FALSE(alive(server)) << "the script left its X server running";
}
