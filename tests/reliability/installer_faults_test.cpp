// The installer as main() runs it (its own windows, its real copy thread,
// the scripted user at its dialog and boxes) with the distribution disk A:
// or the drive it installs to, C:, on a real FUSE file system that hangs,
// fails, fills up or is cut short under it.
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>

#include "../installer/program_fixture.h"
#include "testing/census.h"
#include "fault_fs.h"
#include "orvmon_run.h"

using namespace installer_test;
using namespace reliability;
using platform::testing::Census;
using platform::testing::take_census;

namespace {

class InstallerFaults : public ProgramTest {
protected:
    void SetUp() override { SKIP_WITHOUT_FUSE(); }
    void TearDown() override {
        // The copy thread may be in the mount: it must come back before the
        // fixture waits for it.
        session.clock().set_stuck(0);
        if (mount) mount->heal();
    }

    // The distribution on the mount as A:, or the mount as C: (the home).
    void SourceOnMount() {
        fs::remove_all(settings / "a-backing");
        mount = std::make_unique<FaultFs>(settings / "a-backing", settings / "a");
        ASSERT_TRUE(mount->mounted()) << mount->error();
        UseDisk("basic.ins");
        fs::copy(disk.path(), mount->backing(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Remap(mount->mountpoint(), drive.path());
    }
    void TargetOnMount() {
        fs::remove_all(settings / "c-backing");
        mount = std::make_unique<FaultFs>(settings / "c-backing", settings / "c");
        ASSERT_TRUE(mount->mounted()) << mount->error();
        UseDisk("basic.ins");
        Remap(disk.path(), mount->mountpoint());
    }
    void OnMount(bool source) {
        if (source)
            SourceOnMount();
        else
            TargetOnMount();
    }
    void Remap(const fs::path& a, const fs::path& home) {
        std::ofstream(settings / "drives") << "A: dir " << a.string() << "\n";
        platform::dos::configure_drive_map(
            {.map_file = settings / "drives", .mountinfo = settings / "mountinfo", .home = home});
    }
    fs::path InstalledOn() const { return mount->backing() / "ORVMON"; }
    std::set<std::string> FilesUnder(const fs::path& dir) const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
        return names;
    }
    std::string LastBox() const { return user.boxes().empty() ? "" : user.boxes().back().text; }

    std::unique_ptr<FaultFs> mount;
};

// The copy thread stuck in a read or a write that the mount holds: the
// window still repaints, Cancel still ends the installation and the window
// goes, and the file it was copying is not left behind once the drive
// answers. A hung write also holds the file's removal: the end waits for it
// only so long, then names the file on stderr and ends with status 1.
TEST_F(InstallerFaults, AHungMountStallsOnlyTheCopyAndCancelLeavesNoPartOfAFile) {
    struct Case {
        const char* what;
        bool source;
        const char* rule;
        int stuck;  // threads held in the mount once Cancel is pressed
        int status;
        bool left;  // stderr names the new file the drive holds
    } cases[] = {
        {"the distribution disk hangs", true, "read hang path=/ORVMON.HLP", 1, 0, false},
        {"the drive installed to hangs", false, "write hang path=/ORVMON/.ORVMON.HLP.new-*", 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OnMount(c.source));
        ASSERT_TRUE(mount->set(c.rule));
        user.on_box("Installation canceled by operator!").press("OK");
        ASSERT_TRUE(Start());
        HWND frame = install.hwndFrame;
        // Once the main window is there (Start made it), from outside.
        bool repainted = false;
        std::jthread user_acts([&] {
            ASSERT_TRUE(mount->wait_held());
            session.clock().set_stuck(c.stuck);
            OnWindowThread([&] {
                WinInvalidateRect(client(), nullptr, FALSE);
                WinUpdateWindow(client());
                RECTL r;
                repainted = !WinQueryUpdateRect(client(), &r);
                user.press(install.hwndMain, "Cancel");
            });
        });
        // The program's loop, to where main() ends the process with the
        // copy thread still in the mount.
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunInstaller(), c.status);
        EXPECT_EQ(new_files_starred(testing::internal::GetCapturedStderr()),
                  c.left ? "install: could not remove the incomplete file " +
                               (mount->mountpoint() / "ORVMON/.ORVMON.HLP.new-*").string() + ": the drive does not answer\n"
                         : "");
        user_acts.join();
        EXPECT_TRUE(repainted);
        EXPECT_FALSE(WinIsWindow(0, frame));
        EXPECT_EQ(LastBox(), "Installation canceled by operator!");
        fs::path installed = c.source ? Installed("") : InstalledOn();
        // (The removal that waits holds the target folder: it cannot be
        // listed until the drive answers.)
        if (c.source) {
            EXPECT_EQ(FilesUnder(installed), (std::set<std::string>{"ORVMON.EXE"}));
        }
        // Here in the test the threads live on: when the drive answers,
        // they still leave nothing behind.
        ended = true;
        session.clock().set_stuck(0);
        mount->heal();
        WaitForCopyThread();
        EXPECT_EQ(FilesUnder(installed), (std::set<std::string>{"ORVMON.EXE"}));
        mount.reset();
        fs::remove_all(Installed(""));
    }
}

// A display lost inside a window call ends the process there, before
// RunInstaller can end it: the installer's last words for that end still
// wait for the removal so long, and name the file the drive holds.
TEST_F(InstallerFaults, ADisplayLostInsideAWindowCallStillNamesTheFileLeft) {
    ASSERT_NO_FATAL_FAILURE(TargetOnMount());
    ASSERT_TRUE(mount->set("write hang path=/ORVMON/.ORVMON.HLP.new-*"));
    ASSERT_TRUE(Start());
    std::atomic<bool> said{false};
    std::string words;
    std::jthread lost([&] {
        ASSERT_TRUE(mount->wait_held());
        session.clock().set_stuck(2);
        OnWindowThread([&] {
            testing::internal::CaptureStderr();
            EndWithoutDisplay();
            words = testing::internal::GetCapturedStderr();
            said = true;
        });
    });
    session.run_until([&] { return said.load(); });
    lost.join();
    EXPECT_EQ(new_files_starred(words), "install: could not remove the incomplete file " +
                                            (mount->mountpoint() / "ORVMON/.ORVMON.HLP.new-*").string() +
                                            ": the drive does not answer\n");
    // Here the process lives on: once the drive answers, the removal that
    // waited is carried out.
    ended = true;
    session.clock().set_stuck(0);
    mount->heal();
    WaitForCopyThread();
    EXPECT_EQ(FilesUnder(InstalledOn()), (std::set<std::string>{"ORVMON.EXE"}));
}

// A medium that fails, fills up, is cut short or is read-only: the box
// the message table has for it, exit status 1, and no part of a file
// under its final name.
TEST_F(InstallerFaults, AFailingMediumEndsWithItsErrorAndLeavesNoPartOfAFile) {
    struct Case {
        const char* what;
        bool source;
        const char* rule;
        const char* box;
        std::set<std::string> left;  // under the installation path
    } cases[] = {
        {"the distribution disk gives EIO", true, "read eio path=/ORVMON.HLP after=100", "Error copying file.",
         {"ORVMON.EXE"}},
        {"the distribution disk is pulled", true, "read enotconn path=/ORVMON.HLP after=100",
         "Error copying file.", {"ORVMON.EXE"}},
        {"the drive installed to gives EIO", false, "write eio path=/ORVMON/.ORVMON.HLP.new-*", "Error copying file.",
         {"ORVMON.EXE"}},
        {"the drive installed to fills up", false, "write enospc path=/ORVMON/.ORVMON.HLP.new-* after=100",
         "Error copying file.", {"ORVMON.EXE"}},
        {"the drive installed to is read-only", false, "mkdir erofs", "Can't create destination directory", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OnMount(c.source));
        ASSERT_TRUE(mount->set(c.rule));
        user.on_box(c.box).press("OK");
        ASSERT_TRUE(Start());
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(LastBox(), c.box);
        EXPECT_EQ(FilesUnder(c.source ? Installed("") : InstalledOn()), c.left);
        mount->heal();
        mount.reset();
        fs::remove_all(Installed(""));
    }
}

// A source file cut short while it is copied, as a stick pulled or a file
// rewritten under the installer: what was read copies and checks well, so
// only the length the file had when it was opened shows the loss.
TEST_F(InstallerFaults, ASourceCutShortWhileItIsCopiedIsAnError) {
    ASSERT_NO_FATAL_FAILURE(SourceOnMount());
    fs::path source = mount->backing() / "ORVMON.HLP";
    ASSERT_GT(fs::file_size(source), 200u);
    ASSERT_TRUE(mount->set("read hang path=/ORVMON.HLP after=100"));
    std::jthread cut([&] {
        ASSERT_TRUE(mount->wait_held());
        fs::resize_file(source, 150);
        mount->heal();
    });
    user.on_box("Error copying file.").press("OK");
    ASSERT_TRUE(Start());
    EXPECT_EQ(Run(), 1);
    cut.join();
    EXPECT_EQ(LastBox(), "Error copying file.");
    EXPECT_EQ(FilesUnder(Installed("")), (std::set<std::string>{"ORVMON.EXE"}));
}

}  // namespace

namespace {

// Command files no distribution should have: each ends at its first box
// and copies nothing. An empty one lists nothing to do, and so completes.
class InstallerCommandFile : public ProgramTest {};

TEST_F(InstallerCommandFile, ABrokenOneEndsAtItsBoxAndCopiesNothing) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;  // nullptr: none at all
        const char* box;
        int status;
    } cases[] = {
        {"missing", nullptr, "Bad or missing INSTALL.INS file", 1},
        {"empty", [] { return std::string(); }, "Installation complete!", 0},
        {"binary", [] { return Pattern(4096); }, "Error copying file.", 1},
        {"10 MB on one line", [] { return std::string(10 << 20, 'x'); }, "Bad or missing INSTALL.INS file", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseDisk("basic.ins");
        fs::remove(disk / "INSTALL.INS");
        if (c.bytes) WriteFile(disk / "INSTALL.INS", c.bytes());
        ASSERT_TRUE(Start());
        user.on_box(c.box).press("OK");
        EXPECT_EQ(Run(), c.status);
        ASSERT_FALSE(user.boxes().empty());
        EXPECT_EQ(user.boxes().back().text, c.box);
        EXPECT_EQ(user.answers_left(), 0);
        size_t files = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(Installed(""), ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            files += it->is_regular_file();
        EXPECT_EQ(files, 0u);
        fs::remove_all(Installed(""));
    }
}

}  // namespace

namespace {

// 10,000 files through the installer on the virtual clock, twice: every
// one copied, and the second time the program ends holding nothing more
// than the first time.
class InstallerLongRun : public ProgramTest {
protected:
    InstallerLongRun() : ProgramTest({.watchdog_seconds = 1200}) {}
};

TEST_F(InstallerLongRun, TenThousandFilesLeaveNothingBehind) {
    // On a RAM disk where there is one: each copy is synced, which a disk
    // makes slow and what is tested here does not need.
    fs::path ram = "/dev/shm/orvane-install." + std::to_string(getpid());
    std::error_code ec;
    fs::path a = fs::create_directories(ram / "a", ec) ? ram / "a" : disk.path();
    fs::path c = fs::create_directories(ram / "c", ec) ? ram / "c" : drive.path();
    constexpr int files = 10000;
    std::string commands = "#" + std::to_string(files * 16) + "\n";
    for (int n = 0; n < files; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "F%07d.DAT", n);
        WriteFile(a / name, Pattern(16, unsigned(n)));
        commands += std::string(name) + "\n";
    }
    WriteFile(a / "INSTALL.INS", commands);
    std::ofstream(settings / "drives") << "A: dir " << a.string() << "\n";
    platform::dos::configure_drive_map(
        {.map_file = settings / "drives", .mountinfo = settings / "mountinfo", .home = c});

    auto install_all = [&] {
        user.on_box("Installation complete!").press("OK");
        ASSERT_TRUE(Start());
        EXPECT_EQ(Run(), 0);
        WinDestroyWindow(install.hwndFrame);
        session.run_until_idle();
        ResetInstallState();
    };
    // The first run sets how much the queues and the allocator keep for
    // the busiest moment; the second must need nothing more.
    ASSERT_NO_FATAL_FAILURE(install_all());
    Census before = take_census();
    fs::remove_all(c / "ORVMON");
    ASSERT_NO_FATAL_FAILURE(install_all());
    // The copy thread has said it is done, but may still be on its way out
    // (a sanitizer's thread takes a while to end, longer on a busy machine).
    Census after = take_census();
    eventually([&] { return (after = take_census()).threads <= before.threads; }, 60000);

    size_t copied = 0;
    for (const auto& e : fs::directory_iterator(c / "ORVMON", ec)) copied += e.file_size() == 16;
    EXPECT_EQ(copied, size_t(files));
    EXPECT_EQ(ReadFile(c / "ORVMON/F0009999.DAT"), Pattern(16, 9999));
    // A drive worker idle for half a minute of real time ends by itself:
    // fewer threads is not a leak.
    Census same = after;
    same.heap = before.heap;
    same.threads = std::max(after.threads, before.threads);
    EXPECT_EQ(same, before) << "after " << after;
    EXPECT_LE(after.heap, before.heap + 256 * 1024) << "the heap grew from " << before.heap << " to " << after.heap;
    fs::remove_all(ram, ec);
}

}  // namespace
