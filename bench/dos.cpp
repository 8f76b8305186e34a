// The installer's copy paths through the C-runtime streams, and the cost of
// the drive queries, on a drive of the benchmark's own under the temp
// directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crt.h"
#include "doscalls.h"
#include "dos/dos_path.h"
#include "dos/drive_map.h"
#include "dos/timed_probe.h"

namespace fs = std::filesystem;
using namespace platform::dos;

namespace {

constexpr size_t file_size = 64 << 20;

struct Drive {
    fs::path root;
    Drive() {
        std::string tmpl = (fs::temp_directory_path() / "bench_dos.XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root / "c/ORVMON");
        // The host's own mount table, so queries take the path they take in
        // the programs: the kernel's table is only read again when it changes.
        configure_drive_map({.map_file = (root / "drives").string(), .home = (root / "c").string()});
        std::vector<char> data(file_size);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131);
        std::ofstream(root / "c/source.bin", std::ios::binary).write(data.data(), data.size());
    }
    ~Drive() { fs::remove_all(root); }
};

Drive& drive() {
    static Drive d;
    return d;
}

void BM_BlockCopy(benchmark::State& state) {
    drive();
    std::vector<char> block(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CRT_FILE* in = crt_fopen("C:\\SOURCE.BIN", "rb");
        CRT_FILE* out = crt_fopen("C:\\ORVMON\\COPY.BIN", "wb");
        for (size_t n; (n = crt_fread(block.data(), block.size(), in)) > 0;) crt_fwrite(block.data(), n, out);
        crt_fclose(in);
        crt_fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size));
}
BENCHMARK(BM_BlockCopy)->Arg(4 << 10)->Arg(64 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

// What the verified copy does when it moves one byte at a time.
void BM_ByteCopy(benchmark::State& state) {
    drive();
    for (auto _ : state) {
        CRT_FILE* in = crt_fopen("C:\\SOURCE.BIN", "rb");
        CRT_FILE* out = crt_fopen("C:\\ORVMON\\COPY.BIN", "wb");
        for (int c; (c = crt_fgetc(in)) != CRT_EOF;) crt_fputc(c, out);
        crt_fclose(in);
        crt_fclose(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size));
}
BENCHMARK(BM_ByteCopy)->Unit(benchmark::kMillisecond);

// A survey row's two queries: a worker thread measures the drive, and the
// label comes from the drive map and the label cache.
void BM_QueryAllocation(benchmark::State& state) {
    drive();
    FSALLOCATE a;
    for (auto _ : state) benchmark::DoNotOptimize(DosQueryFSInfo(3, FSIL_ALLOC, &a, sizeof a));
}
BENCHMARK(BM_QueryAllocation)->Unit(benchmark::kMicrosecond);

void BM_QueryLabel(benchmark::State& state) {
    drive();
    FSINFO info;
    for (auto _ : state) benchmark::DoNotOptimize(DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info));
}
BENCHMARK(BM_QueryLabel)->Unit(benchmark::kMicrosecond);

// Once a survey: which drives are there, and the current one.
void BM_QueryCurrentDisk(benchmark::State& state) {
    drive();
    ULONG current, logical;
    for (auto _ : state) benchmark::DoNotOptimize(DosQueryCurrentDisk(&current, &logical));
}
BENCHMARK(BM_QueryCurrentDisk)->Unit(benchmark::kMicrosecond);

// Handing a query that costs nothing to a worker and taking its answer: what
// every drive query pays on top of its statvfs.
void BM_ProbeRoundTrip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(run_probe("bench", [] { return FsAnswer{}; }, platform::clock().now() + 250));
}
BENCHMARK(BM_ProbeRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_TranslatePath(benchmark::State& state) {
    drive();
    for (auto _ : state) benchmark::DoNotOptimize(host_path("C:\\ORVMON\\COPY.BIN"));
}
BENCHMARK(BM_TranslatePath)->Unit(benchmark::kMicrosecond);

// A folder of the argument's number of files, C:\FOLDER<n>.
std::string folder_of(int64_t files) {
    std::string name = "FOLDER" + std::to_string(files);
    fs::path dir = drive().root / "c" / name;
    if (fs::create_directory(dir))
        for (int64_t n = 0; n < files; ++n) std::ofstream(dir / ("f" + std::to_string(n) + ".dat"));
    return "C:\\" + name + "\\";
}

// A name the folder does not hold in any case, as every new file of an
// installation is looked for: the cost must not grow with the folder.
void BM_TranslateNewName(benchmark::State& state) {
    std::string path = folder_of(state.range(0)) + "NEW.DAT";
    for (auto _ : state) benchmark::DoNotOptimize(host_path(path));
}
BENCHMARK(BM_TranslateNewName)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A name held in another case, as a command file in capitals finds the
// files of a distribution in small letters.
void BM_TranslateOtherCase(benchmark::State& state) {
    std::string path = folder_of(state.range(0)) + "F0.DAT";
    for (auto _ : state) benchmark::DoNotOptimize(host_path(path));
}
BENCHMARK(BM_TranslateOtherCase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A file created through the streams and removed again, so the folder keeps
// its size; each change is reported back to the names kept.
void BM_CreateInFolder(benchmark::State& state) {
    std::string path = folder_of(state.range(0)) + "NEW.DAT";
    for (auto _ : state) {
        crt_fclose(crt_fopen(path.c_str(), "wb"));
        crt_remove(path.c_str());
    }
}
BENCHMARK(BM_CreateInFolder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
