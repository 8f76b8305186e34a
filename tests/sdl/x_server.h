// A private X server for one test: Xvfb on a display number it finds free
// itself, no TCP, and openbox when the test needs a window manager.
#pragma once

#include <sys/types.h>

#include <string>

namespace sdl_test {

bool on_path(const std::string& program);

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

private:
    bool start_window_manager();

    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
    std::string name_;
    std::string log_path_;
    int width_, height_;
};

}  // namespace sdl_test
