// A large help library, half the largest allowed: 62,000 panels of four
// index entries each, about 4 MB. Creating the help instance with it (goal:
// within 100 ms, since the program's window waits for it), the first search
// (goal: within 200 ms) and a later one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "help/help_library.h"
#include "help/search.h"
#include "pmhelp.h"
#include "testing/session.h"

namespace {

constexpr int panel_count = 62000;

// Every panel shares three of its index entries with all the others, as
// generated topics do; its number makes it its own.
const std::string& library_text() {
    static const std::string text = [] {
        std::string t;
        for (int p = 1; p <= panel_count; ++p) {
            std::string n = std::to_string(p);
            t += ":h" + std::string(p == 1 ? "1" : "2") + " res=" + n + ".Topic " + n + "\n";
            t += ":i1.gauge\n:i1.alarm\n:i1.drive " + n + "\n:i1.limit\n";
        }
        return t;
    }();
    return text;
}

struct LibraryFile {
    LibraryFile() { std::ofstream(path) << library_text(); }
    ~LibraryFile() { std::filesystem::remove(path); }
    std::string path =
        (std::filesystem::temp_directory_path() / ("bench-search-" + std::to_string(getpid()) + ".HLP")).string();
};

void CreateInstance(benchmark::State& state) {
    platform::testing::HeadlessSession session{{.watchdog_seconds = 3600}};
    LibraryFile file;
    HELPINIT init{};
    init.cb = sizeof init;
    init.pszHelpWindowTitle = const_cast<PSZ>("Bench Help");
    init.pszHelpLibraryName = file.path.data();
    for (auto _ : state) {
        HWND help = WinCreateHelpInstance(session.hab(), &init);
        if (!help) {
            state.SkipWithError("no help instance");
            return;
        }
        state.PauseTiming();
        WinDestroyHelpInstance(help);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(library_text().size() >> 10) + " KiB read; goal within 100 ms");
}
BENCHMARK(CreateInstance)->Unit(benchmark::kMillisecond);

// The index is made for the first search, so that one pays for it.
void FirstSearch(benchmark::State& state, const char* query) {
    platform::help::Library lib = *platform::help::parse_library(library_text()).library;
    std::optional<platform::help::SearchIndex> index;
    size_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        index.reset();
        state.ResumeTiming();
        index.emplace(lib);
        hits = index->find(query).size();
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetLabel("goal within 200 ms");
}
BENCHMARK_CAPTURE(FirstSearch, every_panel, "alarm")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstSearch, few_panels, "topic 4711")->Unit(benchmark::kMillisecond);

void LaterSearch(benchmark::State& state, const char* query) {
    platform::help::Library lib = *platform::help::parse_library(library_text()).library;
    platform::help::SearchIndex index(lib);
    index.find("drive");
    size_t hits = 0;
    for (auto _ : state) hits = index.find(query).size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK_CAPTURE(LaterSearch, every_panel, "gauge limit")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LaterSearch, few_panels, "drive 4711")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LaterSearch, prefixes, "ala 471")->Unit(benchmark::kMillisecond);

}  // namespace
