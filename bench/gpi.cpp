// Drawing speed: filled boxes and short strings into a 640 x 480 window,
// and the monitor's gauge rows (one, and a whole 26-row redraw, whose goal
// is under 1 ms on one core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "pmgpi.h"
#include "testing/session.h"

namespace {

// Measures drawing calls on a presentation space held open for a whole run. Screen builds the
// window, lets its start-up messages finish and then takes the space the loops draw into. GaugeRow
// combines the text, box and line calls of one row; the last two benchmarks call it for a single
// row or for 26 from the top down. Coordinates grow upwards, so a lower row has a smaller y.
MRESULT BenchWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

struct Screen {
    // Declared first, so it is destroyed last: the session still exists when the destructor
    // releases hps.
    platform::testing::HeadlessSession session{{.watchdog_seconds = 3600}};
    HWND w = 0;
    HPS hps = 0;
    Screen() {
        WinRegisterClass(session.hab(), "Bench", BenchWndProc, 0, 0);
        w = WinCreateWindow(HWND_DESKTOP, "Bench", "bench", WS_VISIBLE, 0, 0, 640, 480, 0, HWND_TOP, 1, nullptr,
                            nullptr);
        session.run_until_idle();
        hps = WinGetPS(w);
    }
    ~Screen() { WinReleasePS(hps); }
};

void FilledBoxes(benchmark::State& state) {
    Screen s;
    LONG i = 0;
    for (auto _ : state) {
        // Positions vary but stay inside the window: x is at most 539 and y at most 459, so the
        // far corner reaches 638, 478 at most.
        POINTL a{(i * 37) % 540, (i * 23) % 460}, b{a.x + 99, a.y + 19};
        GpiSetColor(s.hps, (i & 1) ? CLR_RED : CLR_GREEN);
        GpiSetCurrentPosition(s.hps, &a);
        GpiBox(s.hps, DRO_OUTLINEFILL, &b, 0, 0);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("100 x 20 pels");
}
BENCHMARK(FilledBoxes);

void ShortStrings(benchmark::State& state) {
    Screen s;
    GpiSetBackMix(s.hps, BM_OVERPAINT);
    const char text[] = "C:  SYSTEM 123456K";
    LONG i = 0;
    for (auto _ : state) {
        POINTL at{(i * 37) % 500, (i * 23) % 460};
        GpiCharStringAt(s.hps, &at, sizeof text - 1, text);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("18 characters, cells overpainted");
}
BENCHMARK(ShortStrings);

LONG TextWidth(HPS hps, const char* s) {
    LONG widths[256];
    GpiQueryWidthTable(hps, 0, 256, widths);
    LONG w = 0;
    for (; *s; ++s) w += widths[static_cast<unsigned char>(*s)];
    return w;
}

// One row as the monitor draws it, queries included.
void GaugeRow(HPS hps, LONG y, LONG width, int n) {
    LONG wNum = TextWidth(hps, "2222222222K"), wLetter = TextWidth(hps, "C: "),
         wLabel = TextWidth(hps, "  VOLUMEMMMM");
    FONTMETRICS fm;
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG h = fm.lMaxBaselineExt, x = 10;
    char text[32];
    std::snprintf(text, sizeof text, "%c:  VOLUME%04d ", 'A' + n % 26, n);
    GpiSetColor(hps, CLR_BLACK);
    POINTL at{x, y};
    GpiCharStringAt(hps, &at, LONG(std::strlen(text)), text);
    // The bar takes what the texts leave. The sums cancel to xR = width - wNum, which keeps room
    // for the number at the right edge whatever the label's width.
    LONG bw = width - 10 - (wNum + wLetter + wLabel), xL = x + wLetter + wLabel, xR = xL + bw;
    // Multiplies before dividing, as these are integers: with bw 300 and n 3, xU is xL + 90 and xT
    // is xR - 101.
    LONG xU = xL + bw * (n % 10) / 10, xT = xR - bw / 3 - 1;
    POINTL p{xL, y}, q{xU, y + h / 2};
    GpiSetColor(hps, CLR_RED);
    GpiSetCurrentPosition(hps, &p);
    GpiBox(hps, DRO_OUTLINEFILL, &q, 0, 0);
    POINTL r{xU, y + h / 2}, s{xR, y};
    GpiSetColor(hps, CLR_GREEN);
    GpiSetCurrentPosition(hps, &r);
    GpiBox(hps, DRO_OUTLINEFILL, &s, 0, 0);
    POINTL t0{xT, y}, t1{xT, y + h / 2};
    GpiSetColor(hps, CLR_BLACK);
    GpiSetCurrentPosition(hps, &t0);
    GpiLine(hps, &t1);
    // The white box runs from the bar's end to the right edge, so it must come before the number,
    // which is drawn on top of it.
    POINTL c0{xR, y}, c1{width, y + h - 1};
    GpiSetColor(hps, CLR_WHITE);
    GpiSetCurrentPosition(hps, &c0);
    GpiBox(hps, DRO_OUTLINEFILL, &c1, 0, 0);
    POINTL k{xR + 10, y};
    GpiSetColor(hps, CLR_BLACK);
    GpiCharStringAt(hps, &k, 8, "1234567K");
}

void OneGaugeRow(benchmark::State& state) {
    Screen s;
    GpiSetBackMix(s.hps, BM_OVERPAINT);
    for (auto _ : state) GaugeRow(s.hps, 400, 640, 3);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OneGaugeRow);

void WholeGaugeRedraw(benchmark::State& state) {
    Screen s;
    FONTMETRICS fm;
    GpiQueryFontMetrics(s.hps, sizeof fm, &fm);
    for (auto _ : state) {
        GpiSetBackMix(s.hps, BM_OVERPAINT);
        LONG y = 480 - fm.lMaxBaselineExt;
        for (int n = 0; n < 26; ++n, y -= fm.lMaxBaselineExt) GaugeRow(s.hps, y, 640, n);
        // The loop leaves y one row below the last one drawn: with 16-pel rows it starts at 464
        // and ends at 48. The box clears from there down to 0.
        POINTL e0{0, y + fm.lMaxAscender - fm.lUnderscorePosition}, e1{640, 0};
        GpiSetColor(s.hps, CLR_WHITE);
        GpiSetCurrentPosition(s.hps, &e0);
        GpiBox(s.hps, DRO_OUTLINEFILL, &e1, 0, 0);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("26 rows and the erase below");
}
BENCHMARK(WholeGaugeRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
