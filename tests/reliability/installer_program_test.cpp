// The built installer started as a user starts it, from its distribution,
// on a private X server, answered with xdotool: what each fault gives at
// the process boundary. The exit status, the boxes that open (told by their
// pixels), what it wrote on standard error, and everything left in the home
// it installs to: never a part of a file, under its name or any other.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "fault_fs.h"
#include "installer_run.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

using Files = std::map<std::string, std::string>;

// Ended, and not yet waited for.
bool Zombie(pid_t pid) {
    std::string stat = read_bytes("/proc/" + std::to_string(pid) + "/stat");
    size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end + 1, 2, " Z") == 0;
}

const std::string exe = pattern(1500, 1), hlp = pattern(3000, 2);
const std::string basicCommands = "#4500\nORVMON.EXE\nORVMON.HLP\n";

enum class Mount { none, source, target };
// What happens once the mount holds a read of ORVMON.HLP part-way.
enum class Held { nothing, cut_short, terminated };

struct Case {
    const char* what;
    Mount mount = Mount::none;
    const char* rule = nullptr;  // faultfs's, once the mount is there
    std::optional<std::string> commands = basicCommands;  // nullopt: no INSTALL.INS
    Held held = Held::nothing;
    int status;
    std::vector<std::string> boxes;
    Files left;                     // under the home
    const char* reason = nullptr;   // of the one line on stderr, after the path
};

class InstallerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_TOOLS("Xvfb", "xdotool", "import");
        x = std::make_unique<sdl_test::XServer>();
        ASSERT_TRUE(x->running()) << x->log();
    }

    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        InstallerRun run;
        std::unique_ptr<FaultFs> mount;
        if (c.mount != Mount::none) {
            mount = std::make_unique<FaultFs>(run.dir() / "backing", run.dir() / "mount");
            ASSERT_TRUE(mount->mounted()) << mount->error();
            if (c.mount == Mount::source) run.distribute_from(mount->mountpoint());
            if (c.mount == Mount::target) run.home_on(mount->mountpoint());
        }
        write_bytes(run.dist() / "ORVMON.EXE", exe);
        write_bytes(run.dist() / "ORVMON.HLP", hlp);
        if (c.commands) write_bytes(run.dist() / "INSTALL.INS", *c.commands);
        if (c.rule) {
            ASSERT_TRUE(mount->set(c.rule));
        }

        ASSERT_TRUE(run.start(*x));
        std::jthread meanwhile;
        if (c.held != Held::nothing)
            meanwhile = std::jthread([&, pid = run.pid()] {
                EXPECT_TRUE(mount->wait_held()) << "ORVMON.HLP was never read";
                if (c.held == Held::cut_short) {
                    fs::resize_file(mount->backing() / "ORVMON.HLP", 150);
                } else {
                    kill(pid, SIGTERM);
                    // Held until it has gone: the file it was copying stays
                    // unfinished, for its end to remove.
                    EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 || Zombie(pid); })) << "SIGTERM did not end it";
                }
                mount->heal();
            });
        ASSERT_TRUE(run.accept_destination()) << "no destination dialog\n" << run.errors();
        InstallerRun::Outcome outcome = run.finish();
        if (meanwhile.joinable()) meanwhile.join();
        EXPECT_EQ(outcome.status, c.status) << run.errors();
        EXPECT_EQ(outcome.boxes, c.boxes);
        if (c.reason) {
            std::string said = run.errors(), end = std::string(": ") + c.reason + "\n";
            EXPECT_TRUE(said.starts_with("install: /") && said.ends_with(end) && std::count(said.begin(), said.end(), '\n') == 1)
                << said;
        } else {
            EXPECT_EQ(run.errors(), "");
        }
        if (mount) mount->heal();
        fs::path home = c.mount == Mount::target ? mount->backing() : run.home();
        EXPECT_EQ(files_under(home), c.left);
    }

    std::unique_ptr<sdl_test::XServer> x;
};

const Files installedNothing{}, installedFolder{{"ORVMON/", ""}},
    installedExe{{"ORVMON/", ""}, {"ORVMON/ORVMON.EXE", exe}},
    installedBoth{{"ORVMON/", ""}, {"ORVMON/ORVMON.EXE", exe}, {"ORVMON/ORVMON.HLP", hlp}};

// The command file as it ships, as it should never ship, and the
// installation it gives.
TEST_F(InstallerProgram, EachCommandFileEndsWithItsBoxAndStatus) {
    const Case cases[] = {
        {.what = "a good one", .status = 0, .boxes = {"Installation complete!"}, .left = installedBoth},
        {.what = "missing", .commands = std::nullopt, .status = 1, .boxes = {"Bad or missing INSTALL.INS file"},
         .left = installedNothing},
        {.what = "empty", .commands = "", .status = 0, .boxes = {"Installation complete!"}, .left = installedFolder},
        {.what = "binary", .commands = pattern(4096), .status = 1, .boxes = {"Error copying file."},
         .left = installedFolder, .reason = "No such file or directory"},
        {.what = "10 MB on one line", .commands = std::string(10 << 20, 'x'), .status = 1,
         .boxes = {"Bad or missing INSTALL.INS file"}, .left = installedFolder},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(Check(c));
}

// The distribution disk or the drive installed to failing under it.
TEST_F(InstallerProgram, AFailingMediumEndsWithItsBoxAndStatusAndNoPartOfAFile) {
    SKIP_WITHOUT_FUSE();
    const Case cases[] = {
        {.what = "the distribution disk gives EIO", .mount = Mount::source,
         .rule = "read eio path=/ORVMON.HLP after=100", .status = 1, .boxes = {"Error copying file."},
         .left = installedExe, .reason = "Input/output error"},
        {.what = "the distribution disk is pulled", .mount = Mount::source,
         .rule = "read enotconn path=/ORVMON.HLP after=100", .status = 1, .boxes = {"Error copying file."},
         .left = installedExe, .reason = "Transport endpoint is not connected"},
        {.what = "a file on the distribution disk is cut short while it is copied", .mount = Mount::source,
         .rule = "read hang path=/ORVMON.HLP after=100", .held = Held::cut_short, .status = 1,
         .boxes = {"Error copying file."}, .left = installedExe, .reason = "it ended before all of it was read"},
        // As the session ending closes it, with the copy thread stuck.
        {.what = "SIGTERM while a file is copied", .mount = Mount::source,
         .rule = "read hang path=/ORVMON.HLP after=100", .held = Held::terminated, .status = 0, .boxes = {},
         .left = installedExe},
        {.what = "the drive installed to gives EIO", .mount = Mount::target,
         .rule = "write eio path=/ORVMON/.ORVMON.HLP.new-*", .status = 1, .boxes = {"Error copying file."},
         .left = installedExe, .reason = "Input/output error"},
        {.what = "the drive installed to fills up", .mount = Mount::target,
         .rule = "write enospc path=/ORVMON/.ORVMON.HLP.new-* after=100", .status = 1, .boxes = {"Error copying file."},
         .left = installedExe, .reason = "No space left on device"},
        {.what = "the drive installed to is read-only", .mount = Mount::target, .rule = "mkdir erofs", .status = 1,
         .boxes = {"Can't create destination directory"}, .left = installedNothing, .reason = "Read-only file system"},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(Check(c));
}

}  // namespace

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool sanitized = false;
#endif

std::string Name(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.DAT", n);
    return name;
}

// 1,000 files and then 10,000, in real time on a RAM disk where there is
// one (each copy is synced, which a disk makes slow), all in one folder:
// every file copied, and the longer run needs no more memory at its
// busiest than the shorter.
TEST_F(InstallerProgram, TenThousandFilesAreEachCopiedAndMemoryStaysFlat) {
    InstallerRun run;
    fs::path ram = "/dev/shm/orvane-install-run." + std::to_string(getpid());
    std::error_code ec;
    fs::path where = fs::create_directories(ram, ec) ? ram : run.dir();
    run.distribute_from(where / "dist");
    run.home_on(where / "home");
    constexpr int most = 10000;
    for (int n = 0; n < most; ++n) write_bytes(run.dist() / Name(n), pattern(16, unsigned(n)));

    auto install = [&](int files) {
        std::string commands = "#" + std::to_string(files * 16) + "\n~FILES\n";
        Files want{{"ORVMON/", ""}, {"ORVMON/FILES/", ""}};
        for (int n = 0; n < files; ++n) {
            commands += Name(n) + "\n";
            want["ORVMON/FILES/" + Name(n)] = pattern(16, unsigned(n));
        }
        write_bytes(run.dist() / "INSTALL.INS", commands);
        fs::remove_all(run.home() / "ORVMON");
        long peak = -1;
        EXPECT_TRUE(run.start(*x));
        EXPECT_TRUE(run.accept_destination()) << "no destination dialog\n" << run.errors();
        // Read while the last box is open: the copy is over, the process not.
        // Generous: a sanitizer on a busy machine makes it many times slower.
        InstallerRun::Outcome outcome = run.finish(600000, [&](const std::string&) { peak = run.peak_rss_kib(); });
        EXPECT_EQ(outcome.status, 0) << run.errors();
        EXPECT_EQ(outcome.boxes, std::vector<std::string>{"Installation complete!"});
        EXPECT_EQ(run.errors(), "");
        Files got = files_under(run.home());
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "the files installed differ from the distribution's";
        return peak;
    };
    long shorter = install(most / 10);
    long longer = install(most);
    fs::remove_all(ram, ec);
    std::printf("peak RSS %ld KiB for %d files, %ld KiB for %d\n", shorter, most / 10, longer, most);
    ASSERT_GT(shorter, 0);
    // A sanitizer holds on to what is freed, so there the peak grows with
    // the work whatever the program does.
    if (!sanitized) {
        EXPECT_LE(longer, shorter + 1024) << "KiB at the busiest moment";
    }
}

}  // namespace

namespace {

// A directory whose host path would read as another as a DOS path, or
// leaves no room for its command file's name: it is named and refused
// before anything is read, and the decoy beside it is never opened.
TEST_F(InstallerProgram, ADirectoryItCannotRunFromIsNamedAndRefused) {
    InstallerRun run;
    std::string deep = "d";
    while (deep.size() < 300) deep += "/" + std::string(60, 'x');
    struct Case {
        std::string dir, why;
    } cases[] = {
        {"a\\..\\other", "its path holds a backslash, which would be read as a separator"},
        {deep, "its path is too long for the name of its INSTALL.INS (259 characters at most)"},
    };
    fs::create_directories(run.dir() / "other");
    write_bytes(run.dir() / "other/INSTALL.INS", "DECOY\n");
    for (const Case& c : cases) {
        fs::path dir = run.dir() / c.dir;
        fs::create_directories(dir);
        fs::copy_file(INSTALLER, dir / "install", fs::copy_options::overwrite_existing);
        write_bytes(dir / "INSTALL.INS", "ORVMON.EXE\n");
        sdl_test::DemoProcess installer(*x, (dir / "install").string(), {{"HOME", run.home().string()}});
        EXPECT_EQ(installer.finish(10000), 1) << c.dir;
        EXPECT_EQ(installer.errors(), "install: cannot run from " + dir.string() + ": " + c.why + "\n");
    }
    EXPECT_EQ(files_under(run.home()), Files{});
}

}  // namespace

namespace {

// Cancel half-way through a large file stops its copy while the box that
// says so is still open: the part written is removed, no box after it says
// the installation completed, and the status is the user's own choice, 0.
TEST_F(InstallerProgram, CancelHalfWayThroughALargeFileStopsItsCopy) {
    SKIP_WITHOUT_FUSE();
    InstallerRun run;
    FaultFs mount(run.dir() / "backing", run.dir() / "mount");
    ASSERT_TRUE(mount.mounted()) << mount.error();
    run.distribute_from(mount.mountpoint());
    const size_t size = 64 << 20;
    write_bytes(run.dist() / "BIG.DAT", std::string(size, 'x'));
    write_bytes(run.dist() / "INSTALL.INS", "#" + std::to_string(size) + "\nBIG.DAT\n");
    ASSERT_TRUE(mount.set("read slow 10 path=/BIG.DAT"));
    ASSERT_TRUE(run.start(*x));
    ASSERT_TRUE(run.accept_destination()) << run.errors();
    fs::path installed = run.home() / "ORVMON";
    auto written = [&] {
        std::error_code ec;
        uintmax_t most = 0;
        for (const auto& e : fs::directory_iterator(installed, ec)) most = std::max(most, e.file_size(ec));
        return most;
    };
    ASSERT_TRUE(eventually([&] { return written() >= size / 4; }, 60000)) << "the copy did not get under way";
    std::vector<std::string> mains = windows_titled(*x, "install");
    ASSERT_FALSE(mains.empty());
    x->run("xdotool windowfocus --sync " + mains.front() + " key Escape");
    bool stopped = false;
    InstallerRun::Outcome outcome = run.finish(60000, [&](const std::string&) {
        stopped = eventually([&] { return fs::is_empty(installed); });
    });
    mount.heal();
    EXPECT_TRUE(stopped) << "the copy ran on behind the box";
    EXPECT_EQ(outcome.status, 0) << run.errors();
    EXPECT_EQ(outcome.boxes, (std::vector<std::string>{"Installation canceled by operator!"}));
    EXPECT_EQ(files_under(installed), Files{}) << "what it left";
    EXPECT_EQ(run.errors(), "");
}

}  // namespace
