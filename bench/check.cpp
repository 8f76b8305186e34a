// orvmon --check over 26 drives: the survey in the process, on fake drives
// and on 26 folders of this machine, and the whole program run from a
// script, beside the floor of starting the program at all (--version).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_runs.h"
#include "dos/drive_map.h"
#include "dos/fs_provider.h"
#include "metrics.h"
#include "pmprf.h"

// Times one drive survey at two depths. Check runs ReportDrives and MetricsText inside this
// process, over a fake provider or over real folders, while Program spawns a copy of the
// executable and waits for its exit. AllWatched gives both the same settings: the first takes them
// as a struct, the second has them written to a profile beside the copy by Folders.
extern char** environ;

namespace {

namespace fs = std::filesystem;

MonitorSettings AllWatched() {
    MonitorSettings s{};
    s.driveMask = allDrives;
    for (ULONG& k : s.minimumFreeK) k = 1;
    s.checkInterval = 1;
    return s;
}

// What --check does between reading its settings and printing.
void Check(benchmark::State& state) {
    MonitorSettings settings = AllWatched();
    size_t answered = 0;
    for (auto _ : state) {
        std::vector<DriveReport> reports = ReportDrives(settings, settings.driveMask);
        benchmark::DoNotOptimize(MetricsText(reports, true));
        // Keeps the row count of the last pass, so the counter shows how many drives the timing
        // covers.
        answered = reports.size();
    }
    state.counters["drives"] = static_cast<double>(answered);
}

void BM_CheckFakeDrives(benchmark::State& state) {
    auto drives = std::make_shared<platform::dos::FakeFsProvider>();
    // The figures grow with the letter: A gets 4 GiB and 1 GiB, Z 26 times that, 104 and 26 GiB.
    // The cast comes before the shift because an int cannot be shifted by 32.
    for (char c = 'A'; c <= 'Z'; ++c)
        drives->set(c, {uint64_t(c - 'A' + 1) << 32, uint64_t(c - 'A' + 1) << 30, std::string("DRIVE") + c, true, 0,
                        false, std::string("/mnt/") + c});
    platform::dos::set_fs_provider(drives);
    Check(state);
    // The provider is set for the whole process, so the fake is taken out before the folder
    // benchmark runs.
    platform::dos::set_fs_provider(nullptr);
}
BENCHMARK(BM_CheckFakeDrives)->Unit(benchmark::kMicrosecond);

// A: to Z: each a folder of its own, in a scratch directory.
struct Folders {
    Folders() {
        // mkdtemp writes the final name over the X's, so it needs a modifiable string.
        std::string tmpl = (fs::temp_directory_path() / "orvmon-bench.XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // Stays open until the constructor returns; only then is the whole map sure to be on disk.
        std::ofstream map(dir / "drives");
        for (char c = 'A'; c <= 'Z'; ++c) {
            fs::create_directories(dir / std::string(1, c));
            map << c << ": dir " << (dir / std::string(1, c)).string() << "\n";
        }
        fs::create_directories(dir / "program");
        fs::copy_file(ORVMON, dir / "program/orvmon");
        HINI profile = PrfOpenProfile(0, (dir / "program/ORVMON.INI").c_str());
        MonitorSettings s = AllWatched();
        WriteSettings(profile, s);
        PrfCloseProfile(profile);
    }
    ~Folders() { fs::remove_all(dir); }
    fs::path dir;
};

void BM_CheckFolders(benchmark::State& state) {
    Folders f;
    // Starts from the environment's settings and replaces just the map and the home, here drive C.
    platform::dos::DriveMapSettings settings = platform::dos::settings_from_environment();
    settings.map_file = (f.dir / "drives").string();
    settings.home = (f.dir / "C").string();
    platform::dos::configure_drive_map(settings);
    Check(state);
}
BENCHMARK(BM_CheckFolders)->Unit(benchmark::kMicrosecond);

// Returns the exit code, or -1 if the spawn failed or a signal ended the child: status starts at
// -1, which WIFEXITED does not take for an exit. The pointer arrays borrow from args and env.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&quiet);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program from exec to exit, as cron or the timer starts it.
void Program(benchmark::State& state, const char* option) {
    Folders f;
    std::string program = (f.dir / "program/orvmon").string();
    std::vector<std::string> env = {"HOME=" + (f.dir / "C").string(), "XDG_CONFIG_HOME=" + (f.dir / "config").string(),
                                    "ORVANE_DRIVE_MAP=" + (f.dir / "drives").string(), "PATH=/usr/bin:/bin"};
    // An untimed trial run; if it fails, SkipWithError keeps the loop below from running.
    int status = RunProgram({program, option}, env);
    if (status != 0)
        state.SkipWithError(("orvmon " + std::string(option) + " exited with " + std::to_string(status)).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(RunProgram({program, option}, env));
}

void BM_ProgramCheck(benchmark::State& state) { Program(state, "--check"); }
void BM_ProgramVersion(benchmark::State& state) { Program(state, "--version"); }
BENCHMARK(BM_ProgramCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramVersion)->Unit(benchmark::kMillisecond);

}  // namespace
