// A private X server for one test: Xvfb on a display number it finds free
// itself, no TCP, and openbox when the test needs a window manager.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace sdl_test {

bool on_path(const std::string& program);

// Waits on the host that a signal to the waiting thread does not cut short
// (a handler without SA_RESTART, or a SIGCHLD let in while popen() held
// signals off another thread), and that end at a deadline when the other
// end says nothing.
using Deadline = std::chrono::steady_clock::time_point;
inline Deadline after_ms(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms); }
// True once `fd` is ready for `events` or has hung up; false at `until`.
bool poll_until(int fd, short events, Deadline until);
// The next line from `fd`, without its newline; `pending` keeps what came
// after it. False at `until` or at the end of the input.
bool read_line(int fd, std::string& pending, std::string& line, Deadline until);
// All of `bytes`; false at `until` or once the reader is gone.
bool write_all(int fd, std::string_view bytes, Deadline until);
// waitpid(pid, status, 0), however many signals come first.
pid_t wait_child(pid_t pid, int* status = nullptr);

class XServer {
public:
    explicit XServer(bool window_manager = false, int width = 1024, int height = 768);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":3"
    int width() const { return width_; }
    int height() const { return height_; }

    // The server ends, as at the end of a desktop session: every client
    // loses its connection.
    void end();

    // Runs a shell command against this server; its standard output.
    std::string run(const std::string& command, int* status = nullptr) const;
    // What the server and the window manager had to say, for a failure.
    std::string log() const;

    // Whether a client holds the pointer: a window manager still in a move
    // or size the user ended sends the pointer's presses to itself until it
    // has read that end, and on a busy machine that may be a while.
    bool pointer_grabbed() const;

    // The window that owns the selection (CLIPBOARD, PRIMARY) now, 0 when
    // none does: another program's text can be asked for only once it
    // owns it.
    unsigned long selection_owner(const char* selection) const;

private:
    bool start_window_manager();

    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string name_;
    std::string log_path_;
    int width_, height_;
};

}  // namespace sdl_test
