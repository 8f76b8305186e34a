// The demo program started for real (this test binary with --demo, or
// another program) on a test's X server: commands go to its stdin, its
// report lines come back.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "x_server.h"

namespace sdl_test {

class DemoProcess {
public:
    using Env = std::vector<std::pair<std::string, std::string>>;
    // On the test's X server.
    explicit DemoProcess(const XServer& x, const Env& env = {}, const std::vector<std::string>& args = {})
        : DemoProcess(x.name(), env, args) {}
    // display "": none at all, as on a machine without a desktop.
    DemoProcess(const std::string& display, const Env& env, const std::vector<std::string>& args = {});
    // Another program than this binary's demo, by its path.
    DemoProcess(const XServer& x, const std::string& program, const Env& env = {});
    ~DemoProcess();
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    pid_t pid() const { return pid_; }
    void send(const std::string& line);
    // The rest of the next line that starts with `word`, skipping the lines
    // before it; "<timeout>" when none comes in time, with the
    // lines that came instead.
    std::string next(const std::string& word, int timeout_ms = 5000);
    // Closes stdin, which ends the demo; its exit status, or -1.
    int finish(int timeout_ms = 5000);
    // What the demo wrote on stderr so far.
    std::string errors() const;

private:
    void start(const std::string& display, const Env& env, const std::string& program,
               const std::vector<std::string>& argv);
    bool read_line(std::string& line, int timeout_ms);

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string buffer_;
    std::string errors_path_;
};

// The environment of a program with neither a sound server nor a sound card
// (the library of each still there): a beep rings the X bell instead.
DemoProcess::Env no_sound();

}  // namespace sdl_test
