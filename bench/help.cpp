// Help: opening a panel in the help window, laid out and painted (goal:
// under 5 ms), reading a whole library, and a search as the user types.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "help/help_library.h"
#include "help/search.h"
#include "pmctl.h"
#include "pmhelp.h"
#include "testing/session.h"

namespace {

// About the size of the monitor's help: sixteen panels of paragraphs,
// lists and links, with index entries.
std::string library_text() {
    std::string t;
    for (int p = 0; p < 16; ++p) {
        // Ids run from 2000 to 2015. Panels 0, 3, 6, 9, 12 and 15 get a level 1 heading, the
        // others level 2.
        t += ":h" + std::to_string(p % 3 ? 2 : 1) + " res=" + std::to_string(2000 + p) + ".Topic number " +
             std::to_string(p) + "\n:i1.topic " + std::to_string(p) + "\n:i1.alarm " + std::to_string(p) + "\n";
        // The modulo in the link wraps panel 15 round to 2000, so each link points to a panel that
        // exists.
        for (int para = 0; para < 8; ++para)
            t += ":p.The monitor draws one gauge row for each watched drive, with the used space in "
                 ":hp2.red:ehp2. and the free space in :hp2.green:ehp2.; see "
                 ":link reftype=hd res=" + std::to_string(2000 + (p + 1) % 16) + ".the next topic:elink. for the "
                 "low-space alarm and how it repeats while a drive stays below its minimum.\n";
        t += ":ul.\n:li.The first point of the list.\n:li.The second point, a little longer than the first.\n:eul.\n";
    }
    return t;
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

void OpenPanel(benchmark::State& state) {
    platform::testing::HeadlessSession session{{.watchdog_seconds = 3600}};
    // The process id keeps two runs at the same time from writing the same file.
    std::string path = (std::filesystem::temp_directory_path() / ("bench-" + std::to_string(getpid()) + ".HLP")).string();
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the help instance is made from it.
    std::ofstream(path) << library_text();
    WinRegisterClass(session.hab(), "Bench", ClientProc, 0, 0);
    HELPINIT init{};
    init.cb = sizeof init;
    init.pszHelpWindowTitle = const_cast<PSZ>("Bench Help");
    init.pszHelpLibraryName = path.data();
    HWND help = WinCreateHelpInstance(session.hab(), &init);
    // Removed before the check, so a failed start leaves no file either. The panels shown below
    // must come from what the instance has already read.
    std::filesystem::remove(path);
    if (!help) {
        state.SkipWithError("no help instance");
        return;
    }
    USHORT panel = 2000;
    for (auto _ : state) {
        // Flips before sending, so the first request is 2001 and the next 2000: a message never
        // asks for the panel requested just before it.
        panel = panel == 2000 ? 2001 : 2000;
        WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
        // Kept inside the timed loop, so that work the message leaves queued, such as painting,
        // counts towards the result.
        session.run_until_idle();
    }
    WinDestroyHelpInstance(help);
    state.SetLabel("laid out and painted; goal under 5 ms");
}
BENCHMARK(OpenPanel)->Unit(benchmark::kMillisecond);

#ifdef ORVMON_HLP
// The monitor's own library: its overview and the Drive limits topic, the
// two longest, in turn.
void OpenMonitorPanel(benchmark::State& state) {
    platform::testing::HeadlessSession session{{.watchdog_seconds = 3600}};
    HELPINIT init{};
    init.cb = sizeof init;
    init.pszHelpWindowTitle = const_cast<PSZ>("Orvane Help");
    init.pszHelpLibraryName = const_cast<PSZ>(ORVMON_HLP);
    HWND help = WinCreateHelpInstance(session.hab(), &init);
    if (!help) {
        state.SkipWithError("no help instance");
        return;
    }
    USHORT panel = 2000;
    for (auto _ : state) {
        panel = panel == 2000 ? 2003 : 2000;
        WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
        session.run_until_idle();
    }
    WinDestroyHelpInstance(help);
    state.SetLabel("ORVMON.HLP; goal under 5 ms");
}
BENCHMARK(OpenMonitorPanel)->Unit(benchmark::kMillisecond);
#endif

void ReadLibrary(benchmark::State& state) {
    std::string text = library_text();
    for (auto _ : state) benchmark::DoNotOptimize(platform::help::parse_library(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadLibrary)->Unit(benchmark::kMicrosecond);

void SearchAsTyped(benchmark::State& state) {
    // Copies the library out, as the parse result is a temporary that ends with this statement.
    // lib is declared before index and so outlives it.
    platform::help::Library lib = *platform::help::parse_library(library_text()).library;
    platform::help::SearchIndex index(lib);
    // The index is built once, and only the lookup is timed. The query ends in a part word: "rep"
    // begins "repeats", which follows "alarm" in the generated paragraphs.
    for (auto _ : state) benchmark::DoNotOptimize(index.find("alarm rep"));
    state.SetLabel("one key typed into Search");
}
BENCHMARK(SearchAsTyped)->Unit(benchmark::kMicrosecond);

}  // namespace
