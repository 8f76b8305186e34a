// The installer's verified copy against the standard tools doing the same
// work (cp && sync && cmp: copy, make durable, read both back), side by side
// on one 1 GiB file in the page cache. Each iteration times both, the copy
// with a window thread taking every per-KiB post as the main window does,
// and reports the ratio of throughputs; it also times the copy without a
// window and the CRC alone over the bytes the copy checks, for their shares.
// VERIFIED_COPY_MIB and VERIFIED_COPY_DIR change the size and the place.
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

struct Files {
    fs::path dir, source, copy;
    uint64_t size;
    Files() {
        const char* mib = std::getenv("VERIFIED_COPY_MIB");
        const char* where = std::getenv("VERIFIED_COPY_DIR");
        size = (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
        dir = fs::path(where ? where : fs::temp_directory_path().c_str()) / "verified_copy_bench";
        fs::create_directories(dir);
        source = dir / "source.bin";
        copy = dir / "copy.bin";
        if (fs::exists(source) && fs::file_size(source) == size) return;
        std::ofstream out(source, std::ios::binary);
        std::vector<uint64_t> block(1 << 19);
        std::mt19937_64 rng(1);
        for (uint64_t done = 0; done < size; done += block.size() * 8) {
            for (auto& w : block) w = rng();
            out.write(reinterpret_cast<const char*>(block.data()), long(std::min<uint64_t>(size - done, block.size() * 8)));
        }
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
    std::string command = "cp '" + f.source.string() + "' '" + f.copy.string() + "' && sync && cmp '" +
                          f.source.string() + "' '" + f.copy.string() + "'";
    auto start = Clock::now();
    int rc = std::system(command.c_str());
    double t = Seconds(Clock::now() - start);
    if (rc != 0) state.SkipWithError("cp && sync && cmp failed");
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
    fs::remove(files.copy);
}
BENCHMARK(BM_VerifiedCopyAgainstStandardTools)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
