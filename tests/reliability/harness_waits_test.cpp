// The tests' own waits on the host (faultfs's control socket, a child
// process, a shell command's output, a program's report lines) go on when
// the waiting thread is handed signals whose handler restarts nothing, and
// give the real answer: a wait cut short shows as a fault of the program
// under test.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "demo_process.h"
#include "fault_fs.h"
#include "orvmon_run.h"
#include "x_server.h"

using namespace reliability;

namespace {

std::atomic<int> caught{0};
void Caught(int) { caught.fetch_add(1); }

// A thread's state in /proc: 'S' while it sleeps in a call.
char State(pid_t tid) {
    std::string stat = read_bytes("/proc/self/task/" + std::to_string(tid) + "/stat");
    size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

class SignalledWait : public ::testing::Test {
protected:
    void SetUp() override {
        struct sigaction sa {};
        sa.sa_handler = Caught;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;  // no SA_RESTART: what it interrupts fails with EINTR
        sigaction(SIGUSR1, &sa, &was_);
        std::string tmpl = (fs::temp_directory_path() / "harness-waits.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }

    void TearDown() override {
        sigaction(SIGUSR1, &was_, nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Runs `wait` on a thread of its own and hands that thread SIGUSR1 each
    // time it sleeps, `times` times; then `end` lets the wait finish.
    void Interrupt(const std::function<void()>& wait, const std::function<void()>& end, int times = 5) {
        std::atomic<pid_t> tid{0};
        std::atomic<bool> waited{false}, may_go{false};
        caught = 0;
        std::thread waiter([&] {
            tid = gettid();
            wait();
            waited = true;
            // Alive until told, so that no signal is sent to a thread gone.
            while (!may_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        for (int i = 0; i < times; ++i) {
            if (!eventually([&] { return waited || (tid && State(tid) == 'S'); }) || waited) break;
            pthread_kill(waiter.native_handle(), SIGUSR1);
            EXPECT_TRUE(eventually([&] { return caught > i; })) << "signal " << i + 1 << " was never handled";
        }
        EXPECT_FALSE(waited) << "the wait ended at signal " << caught << " of " << times << ", before it was answered";
        EXPECT_EQ(caught, times);
        end();
        EXPECT_TRUE(eventually([&] { return waited.load(); })) << "the wait did not end once answered";
        may_go = true;
        waiter.join();
    }

    fs::path dir_;
    struct sigaction was_ {};
};

// The wait that held up the installer's tests: wait-held sits in the
// daemon until a call is held, however often the asker is interrupted.
TEST_F(SignalledWait, AFaultFsCommandGetsTheDaemonsAnswer) {
    SKIP_WITHOUT_FUSE();
    FaultFs faults(dir_ / "backing", dir_ / "mnt");
    ASSERT_TRUE(faults.mounted()) << faults.error();
    ASSERT_TRUE(faults.set("statfs hang"));
    bool held = false;
    std::jthread caller;
    Interrupt([&] { held = faults.wait_held(); },
              [&] {
                  caller = std::jthread([&] {
                      struct statvfs st;
                      statvfs(faults.mountpoint().c_str(), &st);
                  });
              });
    EXPECT_TRUE(held) << "wait-held gave no \"ok\"";
    EXPECT_EQ(faults.held(), 1);
    faults.release();
}

TEST_F(SignalledWait, AChildIsWaitedForUntilItEnds) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(go[1]);
        char c;
        _exit(read(go[0], &c, 1) == 1 ? 7 : 1);
    }
    close(go[0]);
    int status = 0;
    pid_t got = -1;
    Interrupt([&] { got = sdl_test::wait_child(pid, &status); },
              [&] { EXPECT_EQ(write(go[1], "x", 1), 1); });
    close(go[1]);
    EXPECT_EQ(got, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    if (got != pid) waitpid(pid, nullptr, 0);
}

// What the X server's tests read off xdotool and import, and off a
// program's standard output.
TEST_F(SignalledWait, ACommandsOutputAndAProgramsLineComeWhole) {
    SKIP_WITHOUT_TOOLS("Xvfb");
    sdl_test::XServer x;
    ASSERT_TRUE(x.running()) << x.log();

    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string out;
    Interrupt([&] { out = x.run("cat " + fifo.string()); }, [&] { std::ofstream(fifo) << "all of it\n"; });
    EXPECT_EQ(out, "all of it\n");

    fs::path echo = dir_ / "echo";
    std::ofstream(echo) << "#!/bin/sh\nread line\necho \"got $line\"\n";
    fs::permissions(echo, fs::perms::owner_all);
    sdl_test::DemoProcess program(x, echo.string());
    std::string reply;
    Interrupt([&] { reply = program.next("got", 20000); }, [&] { program.send("hello"); });
    EXPECT_EQ(reply, "hello");
    EXPECT_EQ(program.finish(), 0);
}

}  // namespace
