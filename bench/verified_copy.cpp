// The installer's verified copy against the standard tools doing the same
// work: cp && sync && dd iflag=direct | cmp, which copies, makes the copy
// durable and compares it as the device gives it back, not as the page cache
// holds it, as the copy's own check does. Where the file system refuses
// O_DIRECT the tools drop the copy's cached pages first (dd iflag=nocache
// count=0) and read it normally; peer_direct says which ran. The source is
// one 1 GiB file, in the page cache and on the device before timing, so
// neither side's sync writes it. Each iteration times both, the copy with a
// window thread taking every per-KiB post as the main window does, and
// reports the ratio of throughputs; it also times the copy without a window
// and the CRC alone over the bytes the copy checks, for their shares.
// VERIFIED_COPY_MIB and VERIFIED_COPY_DIR change the size and the place. The
// place is otherwise the temp directory, or where that is held in memory
// (tmpfs), /var/tmp or the benchmark's own directory: in memory a read-back
// reaches no device, and the figure would not mean what it says; on_disk
// is 0 when no such place was found.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "core/driver.h"
#include "crc16.h"
#include "drivers/headless/headless_driver.h"
#include "install_messages.h"
#include "install_state.h"
#include "verified_copy.h"
#include "window_handlers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr ULONG UM_COPYDONE = WM_USER + 100;
std::atomic<bool> copyDone{false};

MRESULT MainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case UM_BYTESCOPIED: AddBytesCopied(LONGFROMMP(mp1)); return nullptr;
    case UM_COPYDONE: copyDone = true; return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Appended: "'" + string draws a false -Wrestrict warning at -O3.
std::string Quoted(const fs::path& p) {
    std::string quoted(1, '\'');
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

bool InMemory(const fs::path& p) {
    struct statfs s;
    return statfs(p.c_str(), &s) == 0 && (s.f_type == TMPFS_MAGIC || s.f_type == RAMFS_MAGIC);
}

fs::path Place(bool& onDisk) {
    if (const char* where = std::getenv("VERIFIED_COPY_DIR")) {
        onDisk = !InMemory(where);
        return where;
    }
    std::error_code ec;
    fs::path candidates[] = {fs::temp_directory_path(ec), "/var/tmp",
                             fs::read_symlink("/proc/self/exe", ec).parent_path()};
    for (const fs::path& c : candidates) {
        if (!c.empty() && fs::is_directory(c, ec) && access(c.c_str(), W_OK) == 0 && !InMemory(c)) {
            onDisk = true;
            return c;
        }
    }
    onDisk = false;
    return candidates[0].empty() ? fs::path("/tmp") : candidates[0];
}

struct Files {
    fs::path dir, source, copy;
    uint64_t size;
    bool onDisk = false, direct = false;
    Files() {
        const char* mib = std::getenv("VERIFIED_COPY_MIB");
        size = (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
        dir = Place(onDisk) / "verified_copy_bench";
        fs::create_directories(dir);
        source = dir / "source.bin";
        copy = dir / "copy.bin";
        if (!fs::exists(source) || fs::file_size(source) != size) {
            std::ofstream out(source, std::ios::binary);
            std::vector<uint64_t> block(1 << 19);
            std::mt19937_64 rng(1);
            for (uint64_t done = 0; done < size; done += block.size() * 8) {
                for (auto& w : block) w = rng();
                out.write(reinterpret_cast<const char*>(block.data()),
                          long(std::min<uint64_t>(size - done, block.size() * 8)));
            }
        }
        // Written back now, or the first sync of the tools would write it
        // for them; read once, so both sides find it cached.
        if (int fd = open(source.c_str(), O_RDONLY); fd >= 0) {
            std::vector<char> block(1 << 20);
            while (read(fd, block.data(), block.size()) > 0) {
            }
            fsync(fd);
            close(fd);
        }
        // tmpfs before Linux 6.6, and some others, refuse O_DIRECT.
        std::string probe =
            "dd if=" + Quoted(source) + " of=/dev/null iflag=direct bs=1M count=1 status=none 2>/dev/null";
        direct = std::system(probe.c_str()) == 0;
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct Windows {
    HAB hab;
    HMQ hmq;
    Windows() {
        if (!platform::driver()) platform::set_driver(std::make_unique<platform::HeadlessDriver>());
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchMain", MainWndProc, 0, 0);
        WinRegisterClass(hab, "BenchProgress", WinDefWindowProc, 0, 0);
        install.hwndMain = WinCreateWindow(HWND_OBJECT, "BenchMain", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
        install.hwndProgress =
            WinCreateWindow(HWND_OBJECT, "BenchProgress", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 2, nullptr, nullptr);
    }
    ~Windows() {
        WinDestroyWindow(install.hwndMain);
        WinDestroyWindow(install.hwndProgress);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CopyFileVerified on a copy thread while this thread runs the message loop.
double TimeVerifiedCopy(const Files& f, Windows& w, bool notify, benchmark::State& state) {
    fs::remove(f.copy);
    ResetInstallState();
    install.byteTotal = static_cast<long long>(f.size);
    copyDone = false;
    std::atomic<BOOL> ok{FALSE};
    auto start = Clock::now();
    std::thread copier([&] {
        ok = CopyFileVerified(f.source.c_str(), f.copy.c_str(), notify ? install.hwndMain : NULLHANDLE);
        while (!WinPostMsg(install.hwndMain, UM_COPYDONE, nullptr, nullptr)) std::this_thread::yield();
    });
    QMSG m;
    while (!copyDone && WinGetMsg(w.hab, &m, 0, 0, 0)) WinDispatchMsg(w.hab, &m);
    copier.join();
    double t = Seconds(Clock::now() - start);
    if (!ok || (notify && install.bytesDone != static_cast<long long>(f.size))) state.SkipWithError("the copy failed");
    return t;
}

double TimeStandardTools(const Files& f, benchmark::State& state) {
    fs::remove(f.copy);
    std::string src = Quoted(f.source), dst = Quoted(f.copy);
    std::string readBack = f.direct ? "dd if=" + dst + " iflag=direct bs=1M status=none | cmp - " + src
                                    : "dd if=" + dst + " iflag=nocache count=0 status=none && cmp " + dst + " " + src;
    std::string command = "cp " + src + " " + dst + " && sync && " + readBack;
    auto start = Clock::now();
    int rc = std::system(command.c_str());
    double t = Seconds(Clock::now() - start);
    if (rc != 0) state.SkipWithError("cp && sync && dd | cmp failed");
    return t;
}

// The CRC over both passes' bytes, as the copy computes it: 256 KiB blocks.
double TimeCrc(uint64_t size) {
    std::vector<unsigned char> block(256 * 1024, 0x5a);
    auto start = Clock::now();
    for (int pass = 0; pass < 2; ++pass) {
        CrcReset();
        for (uint64_t done = 0; done < size; done += block.size()) CrcAddBlock(block.data(), block.size());
        benchmark::DoNotOptimize(CrcFinish());
    }
    return Seconds(Clock::now() - start);
}

void BM_VerifiedCopyAgainstStandardTools(benchmark::State& state) {
    static Files files;
    Windows windows;
    double ours = 0, tools = 0, quiet = 0, crc = 0;
    for (auto _ : state) {
        double t = TimeStandardTools(files, state);
        double o = TimeVerifiedCopy(files, windows, true, state);
        state.SetIterationTime(o);
        tools += t;
        ours += o;
        quiet += TimeVerifiedCopy(files, windows, false, state);
        crc += TimeCrc(files.size);
    }
    double n = double(state.iterations()), gb = double(files.size) / 1e9;
    state.counters["GB/s"] = gb * n / ours;
    state.counters["tools_GB/s"] = gb * n / tools;
    state.counters["ratio"] = tools / ours;
    state.counters["posts_share"] = (ours - quiet) / ours;
    state.counters["crc_share"] = crc / ours;
    state.counters["peer_direct"] = files.direct;
    state.counters["on_disk"] = files.onDisk;
    fs::remove(files.copy);
}
BENCHMARK(BM_VerifiedCopyAgainstStandardTools)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
