/*
 * Draws a fixed pattern with marks on it in a window of its own class, reports the window's
 * messages on stdout and obeys text commands. In run(), a second thread reads stdin and posts each
 * line to the window as UM_COMMAND, so run_command() works on the thread that runs the message
 * loop. The marks hang on the window itself, from WM_CREATE to WM_DESTROY. Output goes through
 * say(), which stays silent until run() turns it on, so a test can use the class and the commands
 * in its own process.
 */
#include "demo.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/driver.h"
#include "core/window.h"
#include "doscalls.h"
#include "pmgpi.h"

namespace sdl_demo {

namespace {

// mp1 carries a std::string from new; the window procedure deletes it once the command has run.
constexpr ULONG UM_COMMAND = WM_USER + 1;

// The centres of the marks, in window coordinates, with y counted up from the bottom.
struct Marks {
    std::vector<POINTL> points;
};

bool talking = false;  // only the real demo prints; the tests' copy is quiet

void say(const char* format, auto... args) {
    if (!talking) return;
    std::printf(format, args...);
    std::printf("\n");
    // Into a pipe stdout is fully buffered, so without the flush a waiting test would not see the
    // line.
    std::fflush(stdout);
}

void fill(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, LONG color) {
    RECTL r{x0, y0, x1, y1};
    WinFillRect(hps, &r, color);
}

// Five pels square around p, as right and top edges are exclusive: (10, 100) gives x 8 to 12 and y
// 98 to 102.
RECTL mark_rect(POINTL p) { return {p.x - 2, p.y - 2, p.x + 3, p.y + 3}; }

// Lopsided on purpose, so a flip or a shift shows.
void paint(HWND hwnd) {
    HPS hps = WinBeginPaint(hwnd, 0, nullptr);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    WinFillRect(hps, &r, CLR_WHITE);
    // Red runs along the bottom, green up the left side above it, and blue sits in the top right
    // corner: in a 320 by 200 window it covers x 280 to 319 and y 160 to 199.
    fill(hps, 0, 0, r.xRight, 20, CLR_RED);
    fill(hps, 0, 20, 20, r.yTop, CLR_GREEN);
    fill(hps, r.xRight - 40, r.yTop - 40, r.xRight, r.yTop, CLR_BLUE);
    fill(hps, 60, 60, 100, 90, CLR_YELLOW);
    // Drawn last, so that marks lie over the pattern.
    if (auto* m = static_cast<Marks*>(WinQueryWindowPtr(hwnd, QWL_USER)))
        for (POINTL p : m->points) {
            RECTL mr = mark_rect(p);
            WinFillRect(hps, &mr, CLR_BLACK);
        }
    WinEndPaint(hps);
}

void report_pos(HWND hwnd) {
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    say("pos %ld %ld %ld %ld %lx", (long)swp.x, (long)swp.y, (long)swp.cx, (long)swp.cy, (unsigned long)swp.fl);
}

}  // namespace

// An unknown verb does nothing and prints nothing. Numbers missing from "place", "marks" or "beep"
// count as zero.
void run_command(HWND hwnd, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "pos") {
        report_pos(hwnd);
    } else if (verb == "place") {
        long x = 0, y = 0, cx = 0, cy = 0;
        in >> x >> y >> cx >> cy;
        WinSetWindowPos(hwnd, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        say("placed");
    } else if (verb == "min" || verb == "max" || verb == "restore") {
        ULONG fl = verb == "min" ? SWP_MINIMIZE : verb == "max" ? SWP_MAXIMIZE : SWP_RESTORE;
        // Without SWP_MOVE and SWP_SIZE the zeros are not taken as a position or size.
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fl);
        say("state");
    } else if (verb == "marks") {
        // Each mark drawn and presented at once, faster than a refresh.
        int n = 0;
        in >> n;
        auto* m = static_cast<Marks*>(WinQueryWindowPtr(hwnd, QWL_USER));
        for (int i = 0; i < n; ++i) {
            // A row of marks 12 pels apart, at x 10, 22, 34 and so on; being 5 wide, they do not
            // touch.
            POINTL p{10 + 12 * i, 100};
            m->points.push_back(p);
            RECTL r = mark_rect(p);
            WinInvalidateRect(hwnd, &r, FALSE);
            // Paints now; otherwise the invalid rectangles would gather into one later paint.
            WinUpdateWindow(hwnd);
        }
        say("marked");
    } else if (verb == "frame") {
        // What a frame would tell the driver: a 4-pel sizing border whose
        // corners reach 20 pels along the edges.
        platform::core::Window* w = platform::core::find_window(hwnd);
        platform::driver()->set_sizing_border(w->top->surface_id, 4, 20);
        say("framed");
    } else if (verb == "icon") {
        // 2 x 2, alpha in the top byte, bottom row first: half-transparent
        // red and transparent, then green and blue.
        static platform::Surface icon;
        // Static, so the pointer given to set_icon stays valid after this function returns.
        icon.resize(2, 2);
        icon.pixels = {0x80FF0000, 0x00FF00FF, 0xFF00FF00, 0xFF0000FF};
        platform::driver()->set_icon(platform::core::find_window(hwnd)->top->surface_id, &icon);
        say("icon");
    } else if (verb == "scale") {
        say("scale %.2f", platform::driver()->scale());
    } else if (verb == "hide" || verb == "show") {
        WinShowWindow(hwnd, verb == "show");
        say("shown");
    } else if (verb == "beep") {
        ULONG hz = 0, ms = 0;
        in >> hz >> ms;
        DosBeep(hz, ms);
        say("beeped");
    } else if (verb == "text") {
        std::string on;
        in >> on;
        platform::driver()->set_text_input(on == "on");
        say("text");
    } else if (verb == "title") {
        // Code page 437 bytes, in hex.
        std::string title;
        // Stops at the first word that is not hexadecimal. "5A 81 72" gives Z, u with umlaut, r; a
        // 00 byte would end the title early, as it is passed on as a C string.
        for (unsigned b; in >> std::hex >> b;) title += static_cast<char>(b);
        WinSetWindowText(hwnd, title.c_str());
        say("titled");
    } else if (verb == "ping") {
        say("pong");
    } else if (verb == "quit") {
        // Makes WinGetMsg return false, which ends the loop in run().
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
    }
}

namespace {

void report_button(const char* what, MPARAM mp1) {
    // The halves come out unsigned; the cast to SHORT brings back negative positions, so 0xFFFB
    // prints as -5.
    say("%s %d %d", what, (int)(SHORT)SHORT1FROMMP(mp1), (int)(SHORT)SHORT2FROMMP(mp1));
}

MRESULT DemoWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // The window owns its marks; the null result lets the creation go on.
        WinSetWindowPtr(hwnd, QWL_USER, new Marks);
        return nullptr;
    case WM_DESTROY:
        delete static_cast<Marks*>(WinQueryWindowPtr(hwnd, QWL_USER));
        return nullptr;
    case WM_PAINT:
        paint(hwnd);
        return nullptr;
    case WM_BUTTON1DOWN: {
        POINTL p{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
        static_cast<Marks*>(WinQueryWindowPtr(hwnd, QWL_USER))->points.push_back(p);
        RECTL r = mark_rect(p);
        // Only the mark's own rectangle is made invalid; the black square appears with the next
        // WM_PAINT.
        WinInvalidateRect(hwnd, &r, FALSE);
        report_button("button1down", mp1);
        return (MRESULT)TRUE;
    }
    case WM_BUTTON1UP: report_button("button1up", mp1); return (MRESULT)TRUE;
    case WM_BUTTON2DOWN: report_button("button2down", mp1); return (MRESULT)TRUE;
    case WM_BUTTON3DOWN: report_button("button3down", mp1); return (MRESULT)TRUE;
    case WM_MOUSEWHEEL:
        say("wheel %d %d %d", (int)(SHORT)SHORT1FROMMP(mp1), (int)(SHORT)SHORT2FROMMP(mp1),
            (int)(SHORT)SHORT1FROMMP(mp2));
        return (MRESULT)TRUE;
    case WM_CHAR: {
        USHORT fl = SHORT1FROMMP(mp1);
        // Flags in hexadecimal, then the character code and the virtual key in decimal.
        say("%s %x %u %u", (fl & KC_KEYUP) ? "charup" : "chardown", (unsigned)fl, (unsigned)SHORT1FROMMP(mp2),
            (unsigned)SHORT2FROMMP(mp2));
        return (MRESULT)TRUE;
    }
    case WM_SIZE:
        say("size %d %d", (int)SHORT1FROMMP(mp2), (int)SHORT2FROMMP(mp2));
        return nullptr;
    case WM_CLOSE:
        say("close");
        // Ends the loop but leaves the window standing; run() destroys it afterwards.
        WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
        return nullptr;
    case UM_COMMAND: {
        auto* line = static_cast<std::string*>(PVOIDFROMMP(mp1));
        run_command(hwnd, *line);
        delete line;
        return nullptr;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// The extra bytes hold the Marks pointer at QWL_USER. CS_SIZEREDRAW repaints the whole window on a
// new size, which the blue corner needs because it moves with the top right.
void register_class(HAB hab) { WinRegisterClass(hab, "SdlDemo", DemoWndProc, CS_SIZEREDRAW, sizeof(PVOID)); }

// Made empty, then placed and shown, as a program makes its frame.
HWND create_window(int x, int y, int cx, int cy) {
    HWND h = WinCreateWindow(HWND_DESKTOP, "SdlDemo", "sdl demo", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
    WinSetWindowPos(h, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    return h;
}

int run(int argc, char** argv) {
    talking = true;
    int x = default_x, y = default_y, cx = default_cx, cy = default_cy;
    // All four numbers or none: with fewer, the defaults stand.
    if (argc >= 5) x = std::atoi(argv[1]), y = std::atoi(argv[2]), cx = std::atoi(argv[3]), cy = std::atoi(argv[4]);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    register_class(hab);
    HWND hwnd = create_window(x, y, cx, cy);
    // Painted before "ready" is printed, so a test that waits for that line finds the pattern
    // drawn.
    WinUpdateWindow(hwnd);
    say("ready");

    // Reads commands until stdin ends, which ends the program. Once the
    // loop is over it posts nothing more: the window and the platform are
    // going away under it.
    static std::mutex posting;
    // Static like the mutex, because the detached thread may still sit in getline after run() has
    // returned.
    static bool running = true;
    std::thread([hwnd] {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Held over both the check and the post, so running cannot turn false between them.
            std::lock_guard lock(posting);
            if (!running) return;
            WinPostMsg(hwnd, UM_COMMAND, new std::string(line), nullptr);
        }
        std::lock_guard lock(posting);
        // Queued behind the commands already posted, so those run first.
        if (running) WinPostMsg(hwnd, UM_COMMAND, new std::string("quit"), nullptr);
    }).detach();

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
    {
        // The lock is released before the window is destroyed; from here on the reader posts
        // nothing.
        std::lock_guard lock(posting);
        running = false;
    }
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

}  // namespace sdl_demo
