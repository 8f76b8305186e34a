// The real installer on a private X server that goes away while it copies
// (its distribution on a FUSE disk that answers slowly, so the copy is
// under way): it ends at once, in one line, with status 1, and leaves no
// part of the file it was copying.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "fault_fs.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

TEST(InstallerDisplay, TheDisplayGoingAwayEndsItAndLeavesNoPartOfAFile) {
    SKIP_WITHOUT_FUSE();
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!sdl_test::on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    std::string tmpl = (fs::temp_directory_path() / "install-display.XXXXXX").string();
    fs::path dir = mkdtemp(tmpl.data());
    fs::create_directories(dir / "home");
    {
        FaultFs disk(dir / "disk-backing", dir / "disk");
        ASSERT_TRUE(disk.mounted()) << disk.error();
        fs::copy_file(INSTALLER, disk.backing() / "install");
        std::string big(4 << 20, 'x');
        std::ofstream(disk.backing() / "BIG.DAT", std::ios::binary) << big;
        std::ofstream(disk.backing() / "INSTALL.INS") << "#" << big.size() << "\nBIG.DAT\n";
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
        ASSERT_TRUE(disk.set("read slow 200 path=/BIG.DAT"));

        auto x = std::make_unique<sdl_test::XServer>();
        ASSERT_TRUE(x->running()) << x->log();
        fs::path errors = dir / "stderr";
        pid_t pid = fork();
        if (pid == 0) {
            int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            setenv("DISPLAY", x->name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            unsetenv("ORVANE_DRIVER");
            unsetenv("WAYLAND_DISPLAY");
            setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
            setenv("HOME", (dir / "home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            setenv("ORVANE_DRIVE_MAP", (dir / "drives").c_str(), 1);
            setenv("ORVANE_MOUNTINFO", (dir / "mountinfo").c_str(), 1);
            std::string program = (disk.mountpoint() / "install").string();
            execl(program.c_str(), "install", static_cast<char*>(nullptr));
            _exit(127);
        }
        std::string dialog = find_window(*x, "install");
        ASSERT_FALSE(dialog.empty()) << "no destination dialog";
        x->run("xdotool windowfocus --sync " + dialog + " key Return");
        fs::path copying = dir / "home/ORVMON/BIG.DAT";
        ASSERT_TRUE(eventually([&] { return fs::exists(copying) && fs::file_size(copying) > 0; }))
            << "the copy did not start";

        x.reset();  // the X server goes
        int status = -1;
        ASSERT_TRUE(eventually([&] {
            int s = 0;
            if (waitpid(pid, &s, WNOHANG) != pid) return false;
            status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
            return true;
        }, 5000)) << "it did not end when its display went";
        EXPECT_EQ(status, 1);
        std::ifstream in(errors);
        std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("lost the connection to the display"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(copying)) << "part of BIG.DAT is left, " << fs::file_size(copying) << " bytes";
        disk.heal();
    }
    fs::remove_all(dir);
}

}  // namespace
