/*
 * Runs the faultfs program as a child process and steers it with one-line commands over a Unix
 * socket. The constructor forks and then polls until both the socket and the mount are there, or
 * leaves the reason in error_, which is what mounted() looks at. pid_ ties the methods together:
 * it is above zero while there is a child to signal and reap, and -1 once it has been reaped. The
 * destructor heals before it unmounts and ends the child, while kill() skips the healing so that
 * held calls fail.
 */
#include "fault_fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>

#include "x_server.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

// The blanks on both sides make the whole path match: /tmp/a/mnt is not found in a line that only
// has /tmp/a/mnt2.
bool mounted_at(const fs::path& point) {
    std::ifstream in("/proc/self/mountinfo");
    std::string target = " " + point.string() + " ";
    for (std::string line; std::getline(in, line);)
        if (line.find(target) != std::string::npos) return true;
    return false;
}

// Gives the program's exit status, 127 when it could not be executed, or -1 when the fork or wait
// failed or a signal ended it.
int run(std::initializer_list<const char*> argv) {
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execvp(args[0], args.data());
        // _exit, not exit: the child must not run the test process's exit handlers or flush its
        // copy of the buffered output.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || sdl_test::wait_child(pid, &status) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True also means the child has been reaped, so its pid must not be waited for or signalled again.
// On false it is still running and still the caller's to reap.
bool exited_within(pid_t pid, std::chrono::milliseconds patience) {
    for (auto until = std::chrono::steady_clock::now() + patience;;) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// Connected to the daemon's control socket, or -1 by `until`. Not blocking,
// so that a daemon that has stopped accepting cannot hold the test.
int connect_to(const fs::path& path, sdl_test::Deadline until) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    while (s >= 0) {
        if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 || errno == EISCONN) return s;
        if (errno == EINTR || errno == EINPROGRESS || errno == EALREADY) {
            // Under way without us: writable once made, SO_ERROR says how it
            // went, and connecting again confirms it (or, where an interrupted
            // connect was dropped, makes it).
            int error = 0;
            socklen_t size = sizeof error;
            if (!sdl_test::poll_until(s, POLLOUT, until) || getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
                error != 0)
                break;
            continue;
        }
        // Its backlog is full: there is room once it accepts.
        if (errno != EAGAIN || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(1ms);
    }
    if (s >= 0) close(s);
    return -1;
}

}  // namespace

// The cheap checks come first; then a real trial mount, since a device that opens does not prove
// that mounting is allowed.
const std::string& fuse_unavailable() {
    static const std::string why = [] () -> std::string {
        if (access("/dev/fuse", F_OK) != 0)
            return "there is no /dev/fuse (the fuse module is not loaded, or the container was not given the device)";
        int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd < 0) return std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
        close(fd);
        if (!sdl_test::on_path("fusermount3")) return "fusermount3 is missing (Debian's fuse3, which scripts/bootstrap installs)";
        std::string tmpl = (fs::temp_directory_path() / "faultfs-try.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return std::string("no temporary directory: ") + std::strerror(errno);
        fs::path dir = tmpl;
        std::string error;
        {
            // The inner block ends the trial, and with it the mount, before remove_all walks the
            // directory.
            FaultFs trial(dir / "backing", dir / "mnt");
            struct statvfs st;
            if (!trial.mounted())
                error = trial.error();
            else if (statvfs(trial.mountpoint().c_str(), &st) != 0)
                error = std::string("a mounted faultfs does not answer: ") + std::strerror(errno);
        }
        // With an error code a failed clean-up does not throw; an exception here would leave `why`
        // unset and the next call would try everything again.
        std::error_code ec;
        fs::remove_all(dir, ec);
        return error;
    }();
    return why;
}

FaultFs::FaultFs(fs::path backing, fs::path mountpoint, FaultFsOptions options)
    : backing_(std::move(backing)), mountpoint_(std::move(mountpoint)) {
    fs::create_directories(backing_);
    fs::create_directories(mountpoint_);
    // Beside the mount point, not in it: /tmp/x/mnt gets /tmp/x/mnt.control and /tmp/x/mnt.log.
    control_ = mountpoint_.string() + ".control";
    log_ = mountpoint_.string() + ".log";
    // A socket left by an earlier daemon would otherwise pass for this one's in the loop below.
    fs::remove(control_);
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Dies with the test, and its mount with it (auto_unmount).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal will come; a changed parent pid
        // shows it.
        if (getppid() != parent) _exit(1);
        // What libfuse or fusermount3 says when the mount fails goes to the log.
        if (int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); log >= 0) dup2(log, 2);
        execl(FAULTFS_PROGRAM, FAULTFS_PROGRAM, backing_.c_str(), mountpoint_.c_str(), control_.c_str(), "--subtype",
              options.subtype.c_str(), "--fsname", options.fsname.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) {
        error_ = std::string("cannot start faultfs: ") + std::strerror(errno);
        return;
    }
    // The control socket appears once the file system is mounted.
    for (auto until = std::chrono::steady_clock::now() + 10s;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Already reaped by waitpid, so stop() and kill() must find nothing to do.
            pid_ = -1;
            error_ = "faultfs could not mount " + mountpoint_.string() + " (exit status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
            std::ifstream log(log_);
            for (std::string line; std::getline(log, line);)
                if (!line.empty()) error_ += ": " + line;
            return;
        }
        if (fs::exists(control_) && mounted_at(mountpoint_)) return;
        if (std::chrono::steady_clock::now() >= until) {
            error_ = "faultfs did not mount " + mountpoint_.string() + " within 10 seconds";
            stop();
            return;
        }
        std::this_thread::sleep_for(2ms);
    }
}

FaultFs::~FaultFs() { stop(); }

void FaultFs::stop() {
    // Also guards the signals below: a pid of -1 would address every process we may signal.
    if (pid_ <= 0) return;
    // Held calls are let go first, so that the daemon's threads can finish. Without a socket, as
    // after a failed start, this returns at once.
    command("heal");
    unmount();
    ::kill(pid_, SIGTERM);
    if (!exited_within(pid_, 10s)) {
        ::kill(pid_, SIGKILL);
        sdl_test::wait_child(pid_);
    }
    pid_ = -1;
}

std::string FaultFs::command(const std::string& line) {
    // Longer than a wait-held's own ten seconds.
    sdl_test::Deadline until = sdl_test::after_ms(20000);
    int s = connect_to(control_, until);
    if (s < 0) return "";
    std::string reply, pending;
    // One deadline covers connecting, writing and reading. A reply cut off half way is dropped, so
    // callers see either a full line or "".
    if (!sdl_test::write_all(s, line + "\n", until) || !sdl_test::read_line(s, pending, reply, until)) reply.clear();
    close(s);
    return reply;
}

// A new rule replaces the earlier one for the same operation: after "read hang", "read eio
// times=2" fails two reads and then lets them through.
bool FaultFs::set(const std::string& rule) {
    std::string reply = command("set " + rule);
    EXPECT_EQ(reply, "ok") << "faultfs refused: set " << rule;
    return reply == "ok";
}

// The rules stay: a later call that meets a hang rule is held again, unless times= has used it up.
void FaultFs::release() { command("release"); }
void FaultFs::heal() { command("heal"); }
// No answer reads as 0, here and in count(), so 0 alone does not prove that the daemon is alive.
int FaultFs::held() { return std::atoi(command("held").c_str()); }
long long FaultFs::count(const std::string& op) { return std::atoll(command("count " + op).c_str()); }
bool FaultFs::wait_held(int n) { return command("wait-held " + std::to_string(n) + " 10000") == "ok"; }

void FaultFs::unmount() {
    if (unmounted_) return;
    // Set before the attempt, so it is made once even if it fails.
    unmounted_ = true;
    if (geteuid() == 0) {
        umount2(mountpoint_.c_str(), MNT_DETACH);
    } else {
        // Without root the unmount goes through the fusermount3 helper; -z is its lazy form, as
        // MNT_DETACH is above.
        run({"fusermount3", "-u", "-z", "-q", mountpoint_.c_str()});
    }
}

void FaultFs::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    sdl_test::wait_child(pid_);
    pid_ = -1;
    // auto_unmount takes the mount away once the daemon is gone.
    for (auto until = std::chrono::steady_clock::now() + 10s; mounted_at(mountpoint_);) {
        if (std::chrono::steady_clock::now() >= until) {
            unmount();
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    // The mount is gone, so a later unmount() must not detach something else mounted there.
    unmounted_ = true;
}

// The thread keeps references, so `faults` and `clock` must outlive it. Keep the returned jthread
// too: dropping it joins at once, before the test has made the call it waits for.
std::jthread stuck_when_held(FaultFs& faults, platform::VirtualClock& clock, int n) {
    return std::jthread([&faults, &clock, n] {
        EXPECT_TRUE(faults.wait_held(n)) << "no call reached the hung file system";
        clock.set_stuck(n);
    });
}

// ".A.new-ab12cd34" becomes ".A.new-*". Fewer than eight characters after the mark, or one that is
// neither a digit nor a lower-case letter, leave the name as it is.
std::string new_files_starred(std::string text) {
    auto random = [&](size_t at) {
        if (at + 8 > text.size()) return false;
        for (size_t i = at; i < at + 8; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i])) && !std::islower(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    };
    const std::string mark = ".new-";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
        if (random(at + mark.size())) text.replace(at + mark.size(), 8, "*");
    return text;
}

}  // namespace reliability
