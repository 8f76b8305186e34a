/*
 * Starts an Xvfb child for one test, with openbox in a second child on request, and answers
 * questions about that display through shell commands or a brief Xlib connection. The constructor
 * creates the log file first, because both children append to it, then starts the server, then the
 * window manager. A non-empty name_ records that the start succeeded; a failed step leaves it
 * empty or clears it. The descriptor helpers share one absolute deadline, recomputing the time
 * left after a signal or a partial transfer.
 */
#include "x_server.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "xvfb.h"

namespace sdl_test {

namespace {

// Runs between fork and exec, so only the child's output moves. O_APPEND lets server and window
// manager share one log without overwriting each other.
void output_to(const std::string& log) {
    int fd = open(log.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) fd = open("/dev/null", O_WRONLY);
    dup2(fd, STDOUT_FILENO);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

// Gives the child about two seconds (200 tries, 10 ms apart) to obey SIGTERM before SIGKILL.
// Resetting pid to -1 makes a second call harmless, and the guard matters because kill() takes 0
// and -1 as whole groups of processes.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    wait_child(pid);
    pid = -1;
}

}  // namespace

bool poll_until(int fd, short events, Deadline until) {
    for (;;) {
        // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fd, events, 0};
        // A negative timeout would make poll wait forever; a deadline already past becomes 0,
        // which still checks the descriptor once.
        int n = poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (n > 0) return true;
        if ((n == 0 && left <= 0) || (n < 0 && errno != EINTR)) return false;
    }
}

bool read_line(int fd, std::string& pending, std::string& line, Deadline until) {
    for (;;) {
        // One read may bring several lines, so buffered ones go out first, without a look at fd or
        // the deadline: "a\nb\nc" yields "a", then "b", and leaves "c" pending.
        if (size_t nl = pending.find('\n'); nl != std::string::npos) {
            line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            return true;
        }
        if (!poll_until(fd, POLLIN, until)) return false;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            pending.append(buf, static_cast<size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
}

bool write_all(int fd, std::string_view bytes, Deadline until) {
    while (!bytes.empty()) {
        if (!poll_until(fd, POLLOUT, until)) return false;
        // A socket's reader gone is an error to return, not a SIGPIPE.
        ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // send works on sockets alone; for a pipe it fails with nothing sent, so the same bytes go
        // through write.
        if (n < 0 && errno == ENOTSOCK) n = write(fd, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(static_cast<size_t>(n));
        else if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

pid_t wait_child(pid_t pid, int* status) {
    pid_t got;
    while ((got = waitpid(pid, status, 0)) < 0 && errno == EINTR) {
    }
    return got;
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

XServer::XServer(bool window_manager, int width, int height) : width_(width), height_(height) {
    char log[] = "/tmp/sdl_test_x_XXXXXX";
    // mkstemp writes the chosen name into the array and creates the file, which output_to needs
    // since it opens without O_CREAT.
    int log_fd = mkstemp(log);
    if (log_fd < 0) return;
    close(log_fd);
    log_path_ = log;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    xvfb_ = StartXvfb(screen, log_path_.c_str(), name_);
    if (xvfb_ < 0) {
        std::ofstream(log_path_, std::ios::app) << "(Xvfb gave no display number)\n";
        return;
    }
    if (window_manager && !start_window_manager()) {
        std::ofstream(log_path_, std::ios::app) << "(openbox did not take the display)\n";
        // The log stays for the test to print; clearing name_ makes running() false.
        stop(xvfb_);
        name_.clear();
    }
}

bool XServer::start_window_manager() {
    wm_ = fork();
    if (wm_ == 0) {
        output_to(log_path_);
        setenv("DISPLAY", name_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(127);
    }
    // Openbox announces itself (_NET_SUPPORTING_WM_CHECK) long before it
    // has started; a window mapped in between may never be mapped at all.
    // The client list comes last.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        // The parenthesis counts: xprop prints a type in parentheses only after a property that is
        // set.
        if (run("xprop -root _NET_CLIENT_LIST").find("_NET_CLIENT_LIST(") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Only signals: the pid is kept so that the destructor can reap it, and running() stays true.
void XServer::end() {
    if (xvfb_ > 0) kill(xvfb_, SIGTERM);
}

XServer::~XServer() {
    stop(wm_);
    stop(xvfb_);
    if (!log_path_.empty()) unlink(log_path_.c_str());
}

std::string XServer::log() const {
    std::ifstream in(log_path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string XServer::run(const std::string& command, int* status) const {
    // In a pipeline the DISPLAY assignment reaches only the first command, and the redirection
    // only the last.
    std::string full = "DISPLAY=" + name_ + " " + command + " 2>/dev/null";
    FILE* f = popen(full.c_str(), "r");
    if (!f) return {};
    std::string out;
    char buf[65536];
    // Not fread, which takes an EINTR for the end of the output.
    for (ssize_t n; (n = read(fileno(f), buf, sizeof buf)) != 0;) {
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    // A command ended by a signal reports -1, not an exit code.
    int s = pclose(f);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out;
}

// Xlib is loaded as the SDL driver loads it, so the tests link no more
// than the programs do.
bool XServer::pointer_grabbed() const {
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib || !running()) return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    auto grab = reinterpret_cast<int (*)(Display*, Window, Bool, unsigned, int, int, Window, Cursor, Time)>(
        dlsym(lib, "XGrabPointer"));
    auto ungrab = reinterpret_cast<int (*)(Display*, Time)>(dlsym(lib, "XUngrabPointer"));
    auto root = reinterpret_cast<Window (*)(Display*)>(dlsym(lib, "XDefaultRootWindow"));
    if (!open || !close || !grab || !ungrab || !root) return false;
    Display* d = open(name_.c_str());
    if (!d) return false;
    // Tries the grab itself: AlreadyGrabbed means another client has it, and a grab that succeeds
    // is released at once.
    int result = grab(d, root(d), False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) ungrab(d, CurrentTime);
    close(d);
    return result == AlreadyGrabbed;
}

unsigned long XServer::selection_owner(const char* selection) const {
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib || !running()) return 0;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
    auto owner = reinterpret_cast<Window (*)(Display*, Atom)>(dlsym(lib, "XGetSelectionOwner"));
    if (!open || !close || !intern || !owner) return 0;
    Display* d = open(name_.c_str());
    if (!d) return 0;
    // False creates a missing atom, so the owner query gets a valid one.
    Window w = owner(d, intern(d, selection, False));
    close(d);
    return w;
}

}  // namespace sdl_test
