/*
 * Runs a program as a child process with its standard streams redirected: commands go down one
 * pipe, report lines come back up another, and error text collects in a temporary file. The
 * constructors hand over to start(), which forks; send() and next() then talk over the pipes, and
 * finish() closes the child's stdin and reaps it. A negative pid_ makes finish() return at once,
 * and a negative to_child_ makes send() do nothing.
 */
#include "demo_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace sdl_test {

DemoProcess::DemoProcess(const std::string& display, const Env& env, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"sdl_tests", "--demo"};
    argv.insert(argv.end(), args.begin(), args.end());
    start(display, env, "/proc/self/exe", argv);
}

DemoProcess::DemoProcess(const XServer& x, const std::string& program, const Env& env) {
    start(x.name(), env, program, {program});
}

void DemoProcess::start(const std::string& display, const Env& env, const std::string& program,
                        const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    char path[] = "/tmp/sdl_demo_errors_XXXXXX";
    int err = mkstemp(path);
    if (err < 0) return;
    errors_path_ = path;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(err);
        // The child must drop its own copy of in[1]: while it held one, its stdin would never
        // reach end of file when the parent closes the other.
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        // The X server of the test and nothing of the desktop the tests
        // may run on.
        if (display.empty()) {
            unsetenv("DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
        unsetenv("WAYLAND_DISPLAY");
        // The driver under test, which CTest names; nothing else of the
        // user's setting.
        const char* driver = getenv("ORVANE_DRIVER");
        if (!driver || (strcmp(driver, "xcb") != 0 && strcmp(driver, "sdl") != 0)) unsetenv("ORVANE_DRIVER");
        unsetenv("GDK_SCALE");
        // In a sanitizer build the demo is one too, and X and SDL keep what
        // they allocate until exit.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        // Applied last, so a caller's entry overrides anything set or removed above.
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(program.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    close(err);
    close(in[0]);
    close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
}

DemoProcess::~DemoProcess() {
    // finish() also returns -1 when the child was reaped earlier; pid_ > 0 singles out the one
    // still running, and keeps kill() from getting -1, which would signal every process it may.
    if (finish(3000) == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        wait_child(pid_);
    }
    if (from_child_ >= 0) close(from_child_);
    if (!errors_path_.empty()) unlink(errors_path_.c_str());
}

std::string DemoProcess::errors() const {
    std::ifstream in(errors_path_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DemoProcess::send(const std::string& line) {
    if (to_child_ >= 0 && !write_all(to_child_, line + "\n", after_ms(5000))) {
        close(to_child_);
        to_child_ = -1;
    }
}

bool DemoProcess::read_line(std::string& line, int timeout_ms) {
    return sdl_test::read_line(from_child_, buffer_, line, after_ms(timeout_ms));
}

std::string DemoProcess::next(const std::string& word, int timeout_ms) {
    // One deadline covers all the lines skipped, so a chatty child can't extend the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line, passed;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_line(line, static_cast<int>(left.count())))
            return passed.empty() ? "<timeout>" : "<timeout after:" + passed + ">";
        passed += " [" + line + "]";
        if (line == word) return "";
        // The space is part of the match: for "box", the line "box 106 7" gives "106 7", while
        // "boxes 1" is passed over.
        if (line.compare(0, word.size() + 1, word + " ") == 0) return line.substr(word.size() + 1);
    }
}

int DemoProcess::finish(int timeout_ms) {
    if (pid_ <= 0) return -1;
    if (to_child_ >= 0) {
        close(to_child_);
        to_child_ = -1;
    }
    for (int waited = 0; waited < timeout_ms; waited += 10) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the pid may be given to another process, so it is forgotten here. An
            // exit status of 3 returns 3; death by signal 9 returns 137.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

DemoProcess::Env no_sound() {
    return {{"PULSE_SERVER", "unix:/nonexistent/pulse"}, {"ALSA_CONFIG_PATH", FIXTURES_DIR "/sound/no-card.conf"}};
}

}  // namespace sdl_test
