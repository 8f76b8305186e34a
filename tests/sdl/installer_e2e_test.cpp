// The real installer from the distribution directory that `make dist`
// builds, on a private X server with openbox, used the way a user would with
// xdotool: a path typed, Install, the last box answered. Then what it left:
// the files, the menu entry, and the monitor that entry starts.
#ifdef ORVANE_DIST

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "pmctl.h"
#include "sdl_fixture.h"
#include "testing/scripted_user.h"
#include "testing/session.h"

namespace sdl_test {
namespace {

namespace fs = std::filesystem;

// The boxes that end an installation, as the platform draws them.
struct FinalBoxes {
    platform::Surface complete, copy_failed;
};

FinalBoxes draw_final_boxes() {
    FinalBoxes b;
    platform::testing::HeadlessSession session;
    platform::testing::ScriptedUser user(session);
    auto draw = [&](const char* text, ULONG style, platform::Surface& into) {
        user.on_box(text).then([&](platform::testing::ScriptedUser& u, HWND box) { into = u.session().capture(box); })
            .press("OK");
        WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, "Install", 300, style);
    };
    draw("Installation complete!", MB_OK, b.complete);
    draw("Error copying file.", MB_OK | MB_ICONHAND, b.copy_failed);
    return b;
}

bool eventually(const std::function<bool()>& done, int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether a small file system can be mounted for one process here: in a
// mount namespace of its own, as root or in a user namespace.
bool can_mount_privately() {
    return std::system("unshare --user --map-root-user --mount sh -c "
                       "'mount -t tmpfs -o size=64k tmpfs /tmp' >/dev/null 2>&1") == 0;
}

class InstallerE2ETest : public DemoUnderOpenbox {
protected:
    void SetUp() override {
        static const FinalBoxes drawn = draw_final_boxes();  // before any fork
        boxes = &drawn;
        ASSERT_NO_FATAL_FAILURE(DemoUnderOpenbox::SetUp());
        if (IsSkipped()) return;
        ASSERT_TRUE(fs::exists(fs::path(ORVANE_DIST) / "install")) << "make dist builds " ORVANE_DIST;
        dir = fs::temp_directory_path() / ("install-e2e-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "home");
        // Only C:, the home directory, whatever this machine has mounted.
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    }
    void TearDown() override {
        if (demo && demo->pid() > 0) kill(demo->pid(), SIGTERM);
        demo.reset();
        fs::remove_all(dir);
    }

    DemoProcess::Env env() const {
        return {{"HOME", (dir / "home").string()},
                {"XDG_CONFIG_HOME", (dir / "config").string()},
                {"XDG_DATA_HOME", (dir / "data").string()},
                {"ORVANE_MOUNTINFO", (dir / "mountinfo").string()}};
    }
    // A shell script run as a program, so a test can start a command line.
    std::string script(const std::string& name, const std::string& body) const {
        fs::path p = dir / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(p, fs::perms(0755));
        return p.string();
    }

    std::set<std::string> visible() const {
        std::istringstream ids(xdotool("search --onlyvisible --name ."));
        std::set<std::string> out;
        for (std::string id; std::getline(ids, id);) out.insert(id);
        return out;
    }
    // The next window called `name` that opens; it is given the keyboard.
    std::string opens(const std::string& name) {
        std::string id;
        eventually([&] {
            for (const std::string& w : visible())
                if (!seen.count(w) && title(w) == name) id = w;
            return !id.empty();
        });
        if (id.empty()) return id;
        seen.insert(id);
        window = id;
        focus();
        return id;
    }
    std::string title(const std::string& w) const {
        std::string t = xdotool("getwindowname " + w);
        return t.substr(0, t.find('\n'));
    }
    void keys(const std::string& k) const { xdotool("key --delay 30 " + k); }
    // Presents are coalesced, so the picture may lag by a frame or two.
    std::string difference_until_equal(const std::string& w, const platform::Surface& want) const {
        std::string d;
        eventually([&] { return (d = first_difference(want, screenshot(w))).empty(); });
        return d;
    }

    // Starts `program`, types `path` into the destination dialog and
    // presses Install with Enter; the main window.
    std::string install_to(const std::string& program, const std::string& path) {
        seen = visible();
        demo = std::make_unique<DemoProcess>(*x, program, env());
        std::string dialog = opens("install");
        EXPECT_FALSE(dialog.empty()) << "no destination dialog\n" << demo->errors();
        if (dialog.empty()) return "";
        keys("ctrl+a BackSpace");
        xdotool("type --delay 30 '" + path + "'");
        keys("Return");
        std::string main = opens("install");
        EXPECT_FALSE(main.empty()) << "no main window after the dialog\n" << demo->errors();
        return main;
    }

    const FinalBoxes* boxes = nullptr;
    fs::path dir;
    std::set<std::string> seen;
};

TEST_F(InstallerE2ETest, InstallsAWorkingMonitorWithItsMenuEntry) {
    std::string main = install_to(fs::path(ORVANE_DIST) / "install", "c:\\apps\\orvmon");
    ASSERT_FALSE(main.empty());
    std::string box = opens("Install");
    ASSERT_FALSE(box.empty()) << "no final box\n" << demo->errors();
    EXPECT_EQ(difference_until_equal(box, boxes->complete), "") << "\"Installation complete!\"";
    keys("Return");
    EXPECT_EQ(demo->finish(10000), 0);
    EXPECT_EQ(demo->errors(), "");

    // Every file a byte-for-byte copy, and a program still a program.
    fs::path installed = dir / "home/APPS/ORVMON";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(installed)) names.insert(e.path().filename());
    std::set<std::string> shipped;
    for (const auto& e : fs::directory_iterator(ORVANE_DIST))
        if (e.path().filename() != "install" && e.path().filename() != "INSTALL.INS") shipped.insert(e.path().filename());
    EXPECT_EQ(names, shipped);
    for (const std::string& name : shipped)
        EXPECT_EQ(read_file(installed / name), read_file(fs::path(ORVANE_DIST) / name)) << name;
    EXPECT_TRUE((fs::status(installed / "orvmon").permissions() & fs::perms::owner_exec) != fs::perms::none);

    // The menu entry, and the monitor its Exec starts, showing its window.
    std::string entry = read_file(dir / "data/applications/orvane-ORVMON.desktop");
    ASSERT_NE(entry, "") << "no menu entry";
    EXPECT_NE(entry.find("\nName=Orvane\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=" + (installed / "orvmon.png").string() + "\n"), std::string::npos) << entry;
    size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos) << entry;
    std::string command = entry.substr(exec + 6, entry.find('\n', exec + 6) - exec - 6);
    EXPECT_EQ(command, (installed / "orvmon").string());
    seen = visible();  // the X server may give a new window a closed one's id
    demo = std::make_unique<DemoProcess>(*x, script("launch", "exec " + command), env());
    ASSERT_FALSE(opens("Orvane").empty()) << "the monitor shows no window\n" << demo->errors();
    kill(demo->pid(), SIGTERM);
    EXPECT_EQ(demo->finish(10000), 0);
    EXPECT_EQ(demo->errors(), "");
}

// A destination that fills up part-way: the box says the copy failed, the
// exit status says so to a calling script, and no part of a file is left.
TEST_F(InstallerE2ETest, AFullFileSystemFailsTheInstallationAndLeavesNoPartOfAFile) {
    if (!can_mount_privately()) GTEST_SKIP() << "no private mount namespace here to mount a small file system in";
    // The home directory a tmpfs smaller than the monitor; what is in it at
    // the end is listed before the file system goes with its namespace.
    std::string home = (dir / "home").string(), left = (dir / "left").string();
    std::string program = script(
        "install-on-tmpfs",
        "exec unshare --user --map-root-user --mount sh -c '"
        "mount -t tmpfs -o size=128k tmpfs " + home + " || exit 99; " +
            (fs::path(ORVANE_DIST) / "install").string() + "; status=$?; "
            "find " + home + " -type f -printf \"%P %s\\n\" >" + left + "; exit $status'");
    std::string main = install_to(program, "C:\\ORVMON");
    ASSERT_FALSE(main.empty());
    std::string box = opens("Install");
    ASSERT_FALSE(box.empty()) << "no box\n" << demo->errors();
    EXPECT_EQ(difference_until_equal(box, boxes->copy_failed), "") << "\"Error copying file.\"";
    keys("Return");
    EXPECT_EQ(demo->finish(10000), 1);
    EXPECT_EQ(read_file(left), "") << "files left on the full file system";
    EXPECT_FALSE(fs::exists(dir / "data/applications/orvane-ORVMON.desktop"));
}

}  // namespace
}  // namespace sdl_test

#endif
