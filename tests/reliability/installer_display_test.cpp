// The real installer on a private X server that goes away while it copies:
// it ends at once with status 1, saying so in one line, and leaves no part
// of the file it was copying, or, when the drive holds it, names it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <thread>

#include "fault_fs.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

// Its distribution on a disk that answers slowly, or the drive it installs
// to hanging in a write: either way the copy is under way when the display
// goes. What it could not remove, it names.
TEST(InstallerDisplay, TheDisplayGoingAwayEndsItAndLeavesNoPartOfAFileUnnamed) {
    SKIP_WITHOUT_FUSE();
    SKIP_WITHOUT_TOOLS("Xvfb", "xdotool");
    struct Case {
        const char* what;
        bool target;  // the mount is C:, else the distribution disk
        std::vector<const char*> rules;
        bool named;  // a second line on stderr names the new file left
    } cases[] = {
        {"the distribution disk answers slowly", false, {"read slow 200 path=/BIG.DAT"}, false},
        // Its removal gets no answer either: a drive that hangs hangs all.
        {"the drive installed to hangs in a write",
         true,
         {"write hang path=/ORVMON/.BIG.DAT.new-* after=65536", "unlink hang path=/ORVMON/.BIG.DAT.new-*"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tmpl = (fs::temp_directory_path() / "install-display.XXXXXX").string();
        fs::path dir = mkdtemp(tmpl.data());
        fs::create_directories(dir / "home");
        auto faults = std::make_unique<FaultFs>(dir / "mount-backing", dir / "mount");
        FaultFs& mount = *faults;
        ASSERT_TRUE(mount.mounted()) << mount.error();
        fs::path dist = c.target ? dir / "dist" : mount.backing();
        fs::create_directories(dist);
        fs::copy_file(INSTALLER, dist / "install");
        std::string big(4 << 20, 'x');
        std::ofstream(dist / "BIG.DAT", std::ios::binary) << big;
        std::ofstream(dist / "INSTALL.INS") << "#" << big.size() << "\nBIG.DAT\n";
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        fs::path home = dir / "home";
        if (c.target) {
            std::ofstream(dir / "drives") << "C: dir " << mount.mountpoint().string() << "\n";
            home = mount.backing();
        }
        for (const char* rule : c.rules) ASSERT_TRUE(mount.set(rule));

        auto x = std::make_unique<sdl_test::XServer>();
        ASSERT_TRUE(x->running()) << x->log();
        fs::path errors = dir / "stderr";
        std::string program = ((c.target ? dist : mount.mountpoint()) / "install").string();
        pid_t pid = fork();
        if (pid == 0) {
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            setenv("DISPLAY", x->name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("ORVANE_DRIVER");
            unsetenv("WAYLAND_DISPLAY");
            setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
            // A thread-sanitizer build sleeps a second at exit, which after the
            // two-second wait for the drive would meet the platform's grace
            // time for a program that does not end.
            const char* tsan = std::getenv("TSAN_OPTIONS");
            setenv("TSAN_OPTIONS", (std::string(tsan ? tsan : "") + " atexit_sleep_ms=0").c_str(), 1);
            setenv("HOME", (dir / "home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            setenv("ORVANE_DRIVE_MAP", (dir / "drives").c_str(), 1);
            setenv("ORVANE_MOUNTINFO", (dir / "mountinfo").c_str(), 1);
            execl(program.c_str(), "install", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string dialog = find_window(*x, "install");
        ASSERT_FALSE(dialog.empty()) << "no destination dialog";
        x->run("xdotool windowfocus --sync " + dialog + " key Return");
        fs::path copying;
        auto copy_begun = [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(home / "ORVMON", ec))
                if (e.path().filename().string().starts_with(".BIG.DAT.new-")) copying = e.path();
            return !copying.empty() && fs::file_size(copying, ec) > 0;
        };
        if (c.target) {
            ASSERT_TRUE(mount.wait_held()) << "the copy never reached the hung write";
        } else {
            ASSERT_TRUE(eventually(copy_begun)) << "the copy did not start";
        }

        x.reset();  // the X server goes
        int status = -1;
        ASSERT_TRUE(eventually([&] {
            int s = 0;
            if (waitpid(pid, &s, WNOHANG) != pid) return false;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            return true;
        }, 6000)) << "it did not end when its display went";
        EXPECT_EQ(status, 1);
        std::string said = read_bytes(errors);
        size_t first = said.find('\n') + 1;
        EXPECT_NE(said.substr(0, first).find("lost the connection to the display"), std::string::npos) << said;
        fs::path left_at = (c.target ? mount.mountpoint() : home) / "ORVMON/.BIG.DAT.new-*";
        EXPECT_EQ(new_files_starred(said.substr(first)),
                  c.named ? "install: could not remove the incomplete file " + left_at.string() +
                                ": the drive does not answer\n"
                          : "")
            << said;
        mount.heal();
        if (c.target) copy_begun();
        EXPECT_FALSE(fs::exists(home / "ORVMON/BIG.DAT")) << "BIG.DAT took its name unfinished";
        if (c.named) {
            EXPECT_TRUE(fs::exists(copying)) << "the file named is not the one left";
        } else {
            EXPECT_FALSE(fs::exists(copying)) << "part of BIG.DAT is left, " << fs::file_size(copying) << " bytes";
        }
        faults.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

}  // namespace
