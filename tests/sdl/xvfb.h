// Starting Xvfb, for the tests' private X servers and the benchmarks' alike.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

// Xvfb with a screen of `screen` ("1024x768x24") on a display number it
// finds free itself and writes to -displayfd once it accepts clients, so
// parallel runs never race for a number; no TCP. -noreset: the root
// window's properties (resources, keyboard layout) survive the moments no
// client is connected. Its output is appended to `log`, or lost when that
// is null. The server's pid, with `display` set (":3"); -1 when it gave no
// number within 20 seconds, and is then gone.
inline pid_t StartXvfb(const std::string& screen, const char* log, std::string& display) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int out = log ? open(log, O_WRONLY | O_APPEND) : -1;
        if (out < 0) out = open("/dev/null", O_WRONLY);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
               screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    // A signal to this thread cuts a wait short, never the time it has.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid > 0) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(std::clamp<long long>(left, 0, 20000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c;
        ssize_t got = read(fds[0], &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (pid > 0 && number.empty()) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pid <= 0 || number.empty()) return -1;
    display = ":" + number;
    return pid;
}
