// The monitor's profile as the real program meets it: saves killed half-way,
// a disk that fills up during a save, and a file that is not a profile.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "fault_fs.h"
#include "orvmon_run.h"

using namespace reliability;

namespace {

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

// Runs the saver from `first` on, kills it `after` microseconds after its
// first save (however long it takes to start, as under a sanitizer), and
// returns the last number it reported saved (first - 1 for none).
unsigned long SaveUntilKilled(const fs::path& ini, unsigned long first, int after) {
    int out[2];
    if (pipe(out) != 0) return first - 1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string from = std::to_string(first);
        execl(SETTINGS_SAVER, SETTINGS_SAVER, ini.c_str(), from.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char buf[4096];
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 30000) == 1) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0) said.append(buf, size_t(n));
    }
    usleep(after);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    close(out[0]);
    unsigned long last = first - 1;
    std::istringstream lines(said);
    for (unsigned long n; lines >> n;) last = n;
    return last;
}

// Killed at any moment of a save, the monitor's profile holds the record
// it had or the one being written, whole, and nothing is left beside it
// once the next save is done; the monitor then starts on it as it is.
TEST(MonitorProfile, AKillDuringASaveLeavesTheOldRecordOrTheNew) {
    OrvmonRun run;
    // On a RAM disk where there is one: what is tested is the order of the
    // steps, and the disk's own syncs would only make it slow.
    std::error_code ec;
    fs::path ram = "/dev/shm/orvmon-kill." + std::to_string(getpid());
    if (fs::create_directories(ram, ec)) run.install_in(ram);
    std::mt19937 random(20261222);
    // Anywhere in the next few saves.
    std::uniform_int_distribution<int> moment(0, 300);
    unsigned long next = 1, saves = 0;
    int kills = 0;
    MonitorSettings s{};
    while (saves < 1000) {
        unsigned long last = SaveUntilKilled(run.ini(), next, moment(random));
        ++kills;
        ASSERT_GE(last, next) << "the saver did not save at all";
        ASSERT_TRUE(fs::exists(run.ini()));
        ASSERT_TRUE(run.stored(s)) << "the profile is not readable after kill " << kills << ":\n" << read_bytes(run.ini());
        ULONG saved = s.minimumFreeK[0];
        ASSERT_TRUE(saved == last || saved == last + 1) << "holds " << saved << " after " << last << " was saved";
        for (ULONG k : s.minimumFreeK) ASSERT_EQ(k, saved) << "a record of two saves";
        ASSERT_EQ(s.checkInterval, 1 + saved % 60) << "a record of two saves";
        saves += saved + 1 - next;
        next = saved + 1;
    }
    std::set<std::string> left = names_in(run.ini().parent_path());
    left.erase("orvmon");
    left.erase("ORVMON.INI");
    left.erase("ORVMON.INI.lock");
    size_t unfinished = left.size();
    // A kill between the temporary file and its rename leaves the temporary
    // file; the next save clears what killed saves left.
    run.store(s);
    left = names_in(run.ini().parent_path());
    EXPECT_EQ(left, (std::set<std::string>{"orvmon", "ORVMON.INI", "ORVMON.INI.lock"}))
        << unfinished << " files were left by killed saves";
    ASSERT_TRUE(run.stored(s));
    RecordProperty("kills", kills);
    RecordProperty("unfinished", static_cast<int>(unfinished));

    MonitorSettings before = s;
    run.start(nullptr);
    EXPECT_EQ(run.stop(), 0);
    EXPECT_EQ(run.errors(), "");
    ASSERT_TRUE(run.stored(s));
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "the monitor changed the record it started with";
    fs::remove_all(ram, ec);
}

// What the monitor does with a profile that is not one: it starts (with
// the default settings, as on a first run), says so in one line, and its
// first save keeps the file aside where the user can find it; a link that
// leads nowhere is never saved through.
TEST(MonitorProfile, AFileThatIsNotAProfileIsToldOfAndKept) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& ini)> make;
        const char* says;
        bool kept_aside;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& ini) { std::ofstream(ini, std::ios::binary) << "\x7f" "ELF\x02\x01\x01\x00garbage\n"; },
         "is not in the profile format", true},
        {"1 GiB", [](const fs::path& ini) { std::ofstream(ini) << "[Orvane]\n"; fs::resize_file(ini, 1ull << 30); },
         "is over 16 MiB", true},
        {"a dangling link", [](const fs::path& ini) { fs::create_symlink(ini.parent_path() / "kept.ini", ini); },
         "which does not exist", false},
        {"a directory", [](const fs::path& ini) { fs::create_directories(ini / "inside"); }, "is a directory", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvmonRun run;
        c.make(run.ini());
        uintmax_t size = fs::is_regular_file(run.ini()) ? fs::file_size(run.ini()) : 0;
        // Only a small one is compared byte for byte: reading the 1 GiB one
        // into memory takes longer than the monitor's whole run, under a
        // sanitizer many times longer.
        std::string before = fs::is_regular_file(run.ini()) && size < 4096 ? read_bytes(run.ini()) : "";
        run.start(nullptr);
        EXPECT_EQ(run.stop(), 0);
        std::string errors = run.errors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(run.ini().string()), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        MonitorSettings s;
        EXPECT_FALSE(run.stored(s)) << "defaults are not saved until the user saves them";
        if (c.kept_aside) {
            fs::path bad = run.ini().string() + ".bad";
            ASSERT_TRUE(fs::exists(bad));
            EXPECT_EQ(fs::file_size(bad), size);
            if (size < 4096) {
                EXPECT_EQ(read_bytes(bad), before);
            }
            EXPECT_TRUE(fs::is_regular_file(run.ini())) << "the window's placement was not saved";
        }
        if (fs::is_symlink(run.ini())) {
            EXPECT_FALSE(fs::exists(run.ini())) << "the close created the file the link names";
        }
    }
}

// The profile on a disk that fills up part-way through a save: Yes to
// "Save current settings?" brings a box instead of silence, the old
// record stays whole and no piece of the new one is left; once there is
// room again the same dialog saves.
TEST(MonitorProfile, ADiskFullDuringASaveKeepsTheOldRecordAndSaysSo) {
    SKIP_WITHOUT_FUSE();
    SKIP_WITHOUT_TOOLS("Xvfb", "xdotool", "import");
    OrvmonRun run;
    FaultFs disk(run.dir() / "disk-backing", run.dir() / "disk");
    ASSERT_TRUE(disk.mounted()) << disk.error();
    run.install_in(disk.mountpoint() / "orvane");
    std::ofstream(run.drive_map()) << "";
    run.store(OrvmonRun::Watching(1u << 2));
    std::string record = read_bytes(run.ini());
    sdl_test::XServer x;
    ASSERT_TRUE(x.running()) << x.log();
    run.start(&x);
    std::string window = find_window(x, "Orvane");
    ASSERT_FALSE(window.empty()) << run.errors();
    auto keys = [&](const std::string& k) { type_keys(x, window, k); };
    auto boxes = [&] {
        std::istringstream ids(x.run("xdotool search --onlyvisible --name '^Orvane$'"));
        int n = 0;
        for (std::string id; std::getline(ids, id);) n += id != window;
        return n;
    };
    auto save_interval = [&](const char* interval) {
        keys("alt+o p");
        ASSERT_FALSE(find_window(x, "Preferences").empty());
        x.run(std::string("xdotool key --delay 40 shift+End ") + interval + " Return");
        ASSERT_TRUE(eventually([&] { return boxes() == 1; })) << "no question whether to save";
        x.run("xdotool key Return");
    };

    ASSERT_TRUE(disk.set("write enospc after=16"));
    save_interval("7");
    EXPECT_TRUE(eventually([&] { return boxes() == 1; })) << "the failed save was not told";
    EXPECT_GT(disk.count("write"), 0);
    EXPECT_EQ(read_bytes(run.ini()), record);
    EXPECT_EQ(names_in(run.ini().parent_path()), (std::set<std::string>{"orvmon", "ORVMON.INI", "ORVMON.INI.lock"}));
    x.run("xdotool key Return");
    EXPECT_TRUE(eventually([&] { return boxes() == 0; }));

    disk.heal();
    save_interval("8");
    EXPECT_TRUE(eventually([&] {
        MonitorSettings s;
        return run.stored(s) && s.checkInterval == 8;
    }));
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(run.stop(), 0);
    EXPECT_EQ(run.errors(), "");
}

}  // namespace
