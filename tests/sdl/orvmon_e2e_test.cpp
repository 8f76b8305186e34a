// The real orvmon on a private X server with openbox, used the way a user
// would with xdotool: its menu by keyboard and by mouse, closed through the
// window manager and by signals, started again. It watches a drive map of
// the test's own, and keeps its profile beside a copy of the program.
#ifdef ORVMON

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <type_traits>

#include "help/viewer.h"
#include "monitor_resources.h"
#include "monitor_window.h"
#include "pmctl.h"
#include "pmhelp.h"
#include "sdl_fixture.h"
#include "testing/session.h"

namespace sdl_test {
namespace {

namespace fs = std::filesystem;

// An offset from the top-left corner of the frame's X window.
struct Spot {
    LONG x = 0, y = 0;
};

Spot spot_in(HWND frame, HWND hwnd, RECTL r) {
    POINTL c{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwnd, frame, &c, 1);
    RECTL f{};
    WinQueryWindowRect(frame, &f);
    return {c.x, f.yTop - 1 - c.y};
}

// Where the monitor's menu has what the test clicks, from the platform's
// own layout of the same menu headless.
struct MenuLayout {
    Spot options, help;               // on the action bar
    Spot drive_limits, product_info;  // in their pull-downs, once open
};

MenuLayout lay_out_menu() {
    MenuLayout l;
    platform::testing::HeadlessSession session;
    RegisterMonitorResources();
    ULONG flags = monitorFrameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Orvane", 0, 0, ID_MAIN, nullptr);
    session.run_until_idle();
    HWND bar = WinWindowFromID(frame, FID_MENU);
    auto item = [&](HWND menu, USHORT id) {
        RECTL r{};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), &r);
        return std::pair{spot_in(frame, menu, r), r};
    };
    auto open = [&](USHORT id, USHORT inner) {
        auto [spot, r] = item(bar, id);
        session.click(bar, (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
        MENUITEM mi{};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), &mi);
        Spot in = item(mi.hwndSubMenu, inner).first;
        session.press(bar, VK_ESC);
        return std::pair{spot, in};
    };
    std::tie(l.options, l.drive_limits) = open(IDM_OPTIONS, IDM_DRIVELIMITS);
    std::tie(l.help, l.product_info) = open(IDM_HELP, IDM_ABOUT);
    WinDestroyWindow(frame);
    return l;
}

bool eventually(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The words of the profile's PREFERENCE record, or none.
std::vector<uint32_t> stored_record(const fs::path& ini, const char* key) {
    std::ifstream in(ini);
    std::string line, want = std::string(key) + "=hex:";
    std::vector<uint32_t> words;
    while (std::getline(in, line)) {
        if (line.compare(0, want.size(), want) != 0) continue;
        std::string hex = line.substr(want.size());
        for (size_t i = 0; i + 8 <= hex.size(); i += 8) {
            uint32_t w = 0;
            for (int b = 3; b >= 0; --b) w = (w << 8) | std::stoul(hex.substr(i + 2 * b, 2), nullptr, 16);
            words.push_back(w);
        }
    }
    return words;
}

ULONG stored_interval(const fs::path& ini) {
    std::vector<uint32_t> r = stored_record(ini, "PREFERENCE");
    return r.size() >= 28 ? r[27] : 0;  // byte 108
}

// x, y, cx, cy of WINDOWSIZE, y counted from the bottom of the screen.
std::vector<LONG> stored_placement(const fs::path& ini) {
    std::vector<uint32_t> r = stored_record(ini, "WINDOWSIZE");
    if (r.size() < 5) return {};
    return {LONG(r[4]), LONG(r[3]), LONG(r[2]), LONG(r[1])};
}

// A stored record of little-endian words, as the profile's hex: text holds it.
std::string record_hex(const std::vector<uint32_t>& words) {
    std::string hex;
    char byte[3];
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) {
            std::snprintf(byte, sizeof byte, "%02x", (w >> (8 * b)) & 0xFF);
            hex += byte;
        }
    return hex;
}

// A WINDOWSIZE record of x, y, cx, cy as stored_placement gives them.
std::string swp_hex(const std::vector<LONG>& xycxcy) {
    return record_hex({0, uint32_t(xycxcy[3]), uint32_t(xycxcy[2]), uint32_t(xycxcy[1]), uint32_t(xycxcy[0]), 0, 0,
                       0, 0});
}

// MINIMIZED as stored, without its quotes.
std::string stored_minimized(const fs::path& ini) {
    std::ifstream in(ini);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("MINIMIZED=\"", 0) == 0 && line.size() > 12) return line.substr(11, line.size() - 12);
    return "";
}

class OrvmonTest : public DemoUnderOpenbox {
protected:
    void SetUp() override {
        static const MenuLayout laid_out = lay_out_menu();  // before any fork
        menu = &laid_out;
        ASSERT_NO_FATAL_FAILURE(DemoUnderOpenbox::SetUp());
        if (IsSkipped()) return;
        dir = fs::temp_directory_path() / ("orvmon-e2e-" + std::to_string(getpid()));
        fs::remove_all(dir);
        for (const char* d : {"program", "home", "d", "e", "elsewhere"}) fs::create_directories(dir / d);
        // A copy of the program, so its profile lands here; started through
        // a link from elsewhere, so only its own path finds it.
        fs::copy_file(ORVMON, dir / "program/orvmon");
        fs::copy_file(ORVMON_HLP, dir / "program/ORVMON.HLP");
        fs::create_symlink(dir / "program/orvmon", dir / "elsewhere/orvmon");
        std::ofstream(dir / "drives") << "D: dir " << (dir / "d").string() << "\nE: dir " << (dir / "e").string()
                                      << "\n";
        std::ofstream(dir / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n";
    }
    void TearDown() override {
        if (demo && demo->pid() > 0) kill(demo->pid(), SIGTERM);
        demo.reset();
        fs::remove_all(dir);
    }

    fs::path ini() const { return dir / "program/ORVMON.INI"; }

    // Its home, drive map and mount table the test's own.
    DemoProcess::Env env() const {
        return {{"HOME", (dir / "home").string()},
                {"XDG_CONFIG_HOME", (dir / "home/.config").string()},
                {"ORVANE_DRIVE_MAP", (dir / "drives").string()},
                {"ORVANE_MOUNTINFO", (dir / "mountinfo").string()}};
    }
    std::string program() const { return (dir / "elsewhere/orvmon").string(); }

    void start() {
        demo = std::make_unique<DemoProcess>(*x, program(), env());
        window.clear();  // the X server may give the new window the old one's id
        // The first window the monitor made, which has the lowest id: an
        // alarm at the first tick, named the same, may be up as soon.
        eventually([&] {
            for (const std::string& w : visible("Orvane"))
                if (window.empty() || std::stoul(w) < std::stoul(window)) window = w;
            return !window.empty();
        });
        ASSERT_FALSE(window.empty()) << "no window called Orvane\n" << demo->errors();
        focus();
    }
    // Ends as the window manager or the signal made it end: its status.
    int ended() {
        int status = demo->finish(10000);
        EXPECT_EQ(demo->errors(), "");
        return status;
    }

    std::vector<std::string> visible(const std::string& name) const {
        std::istringstream ids(xdotool("search --onlyvisible --name '^" + name + "$'"));
        std::vector<std::string> out;
        for (std::string id; std::getline(ids, id);) out.push_back(id);
        return out;
    }
    std::string appears(const std::string& name) const {
        std::string id;
        eventually([&] {
            for (const std::string& w : visible(name))
                if (w != window) id = w;
            return !id.empty();
        });
        return id;
    }
    bool disappears(const std::string& name) const {
        return eventually([&] {
            for (const std::string& w : visible(name))
                if (w != window) return false;
            return true;
        });
    }
    // The window WM_TRANSIENT_FOR names, as xdotool gives ids; "" when none.
    std::string transient_for(const std::string& id) const {
        std::string hint = x->run("xprop -id " + id + " WM_TRANSIENT_FOR");
        size_t at = hint.find("# 0x");
        return at == std::string::npos ? "" : std::to_string(std::stoul(hint.substr(at + 2), nullptr, 16));
    }
    void keys(const std::string& k) const { xdotool("key --delay 40 " + k); }
    void click(Spot s) const {
        xdotool("mousemove --window " + window + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " click 1");
    }
    // Bands of rows of the window that show red: one a gauge.
    int gauge_rows() const {
        platform::Surface s = screenshot();
        int bands = 0;
        bool in_band = false;
        for (int y = s.height - 1; y >= 0; --y) {
            bool red = false;
            for (int px = 0; px < s.width && !red; ++px) red = s.at(px, y) == 0xFF0000;
            if (red && !in_band) ++bands;
            in_band = red;
        }
        return bands;
    }

    const MenuLayout* menu = nullptr;
    fs::path dir;
};

TEST_F(OrvmonTest, ShowsItsDrivesAndKeepsItsSettingsAndPlacementForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(eventually([&] { return gauge_rows() == 3; })) << "C:, D: and E: each a row";

    // The interval by keyboard, saved with Yes.
    keys("alt+o p");
    ASSERT_FALSE(appears("Preferences").empty());
    keys("shift+End 7 Return");
    ASSERT_FALSE(appears("Orvane").empty()) << "no question whether to save";
    keys("Return");
    EXPECT_TRUE(disappears("Preferences"));
    EXPECT_TRUE(eventually([&] { return stored_interval(ini()) == 7; }));

    // The other two dialogs by mouse, left with Esc.
    focus();
    click(menu->options);
    click(menu->drive_limits);
    ASSERT_FALSE(appears("Drive limits").empty());
    keys("Escape");
    EXPECT_TRUE(disappears("Drive limits"));
    focus();
    click(menu->help);
    click(menu->product_info);
    ASSERT_FALSE(appears("About").empty());
    keys("Escape");
    EXPECT_TRUE(disappears("About"));

    // Placed by the window manager, then closed by it.
    xdotool("windowmove --sync " + window + " 150 100");
    xdotool("windowsize --sync " + window + " 520 230");
    XGeometry placed = geometry_until({150, 100, 520, 230});
    ASSERT_EQ(placed, (XGeometry{150, 100, 520, 230}));
    focus();
    keys("alt+F4");
    EXPECT_EQ(ended(), 0);
    EXPECT_EQ(stored_placement(ini()), (std::vector<LONG>{150, x->height() - 100 - 230, 520, 230}));

    // Started again: the same place and size, and the interval it stored,
    // which OK and Yes in Preferences now write back unchanged.
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(geometry_until(placed), placed);
    keys("alt+o p");
    ASSERT_FALSE(appears("Preferences").empty());
    fs::remove(ini());
    keys("Return");
    ASSERT_FALSE(appears("Orvane").empty());
    keys("Return");
    EXPECT_TRUE(eventually([&] { return stored_interval(ini()) == 7; }));
    kill(demo->pid(), SIGTERM);
    EXPECT_EQ(ended(), 0);
}

// Keys typed while the monitor is too busy to read them (stopped here) are
// all kept, in order: each goes to what the keys before it have opened.
TEST_F(OrvmonTest, KeysTypedWhileItIsBusyGoWhereTheKeysBeforeThemLed) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto typed_while_stopped = [&](const std::string& k) {
        focus();
        kill(demo->pid(), SIGSTOP);
        keys(k);
        kill(demo->pid(), SIGCONT);
    };
    struct Case {
        const char* keys;
        const char* opens;
    } cases[] = {
        {"alt+o p", "Preferences"},
        {"alt+o d", "Drive limits"},
        {"F10 Down Return", "Drive limits"},
        {"alt+h p", "About"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        typed_while_stopped(c.keys);
        ASSERT_FALSE(appears(c.opens).empty());
        keys("Escape");
        EXPECT_TRUE(disappears(c.opens));
    }
    // The system menu takes the letter typed after the key that opens it.
    XGeometry normal = geometry();
    typed_while_stopped("shift+Escape x");
    EXPECT_TRUE(eventually([&] { return geometry().width == x->width(); })) << geometry();
    typed_while_stopped("shift+Escape r");
    EXPECT_EQ(geometry_until(normal), normal);
}

TEST_F(OrvmonTest, ASignalClosesItAsTheWindowManagerWouldAndThePlacementIsKept) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove(ini());
        ASSERT_NO_FATAL_FAILURE(start());
        xdotool("windowmove --sync " + window + " 60 80");
        xdotool("windowsize --sync " + window + " 400 200");
        ASSERT_EQ(geometry_until({60, 80, 400, 200}), (XGeometry{60, 80, 400, 200}));
        kill(demo->pid(), sig);
        EXPECT_EQ(ended(), 0);
        EXPECT_EQ(stored_placement(ini()), (std::vector<LONG>{60, x->height() - 80 - 200, 400, 200}));
    }
}

// The help window of the monitor's own library, laid out headless on a
// screen of the same size and brought by the same steps to the same page:
// what the real one must show, pel for pel.
using HelpSteps = std::function<void(platform::testing::HeadlessSession&, HWND instance)>;

platform::Surface HelpAsLaidOut(int screen_width, int screen_height, int cx, int cy, const HelpSteps& steps) {
    platform::testing::HeadlessSession session({screen_width, screen_height});
    RegisterMonitorResources();
    ULONG flags = monitorFrameFlags;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, nullptr, "Orvane", 0, 0, ID_MAIN, nullptr);
    HELPINIT init{};
    init.cb = sizeof init;
    init.phtHelpTable = reinterpret_cast<PHELPTABLE>(MAKELONG(150, 0xFFFF));
    init.pszHelpWindowTitle = const_cast<PSZ>("Orvane Help");
    init.pszHelpLibraryName = const_cast<PSZ>(ORVMON_HLP);
    HWND instance = WinCreateHelpInstance(session.hab(), &init);
    WinAssociateHelpInstance(instance, frame);
    WinSendMsg(instance, HM_DISPLAY_HELP, MPFROMSHORT(2000), MPFROMSHORT(HM_RESOURCEID));
    session.run_until_idle();
    HWND viewer = platform::help::viewer_state(instance).frame;
    WinSetWindowPos(viewer, HWND_TOP, 0, 0, cx, cy, SWP_SIZE);
    session.run_until_idle();
    steps(session, instance);
    session.run_until_idle();
    platform::Surface s = session.capture(viewer);
    WinDestroyHelpInstance(instance);
    WinDestroyWindow(frame);
    return s;
}

// F1 in the low-space alarm, a box kept above every window, opens the help
// above it, where it can be read; closing the help gives the box the
// keyboard back.
TEST_F(OrvmonTest, HelpAskedForInTheAlarmIsReadAboveIt) {
    struct statvfs fs_of_d {};
    ASSERT_EQ(statvfs((dir / "d").c_str(), &fs_of_d), 0);
    uint32_t total_k = uint32_t(std::min<unsigned long long>(
        (unsigned long long)fs_of_d.f_blocks * fs_of_d.f_frsize / 1024, 0xFFFFFFFFull));
    // D: watched, its minimum its whole size: the alarm at the first tick.
    std::vector<uint32_t> record(34, 0);
    record[0] = 1u << 3;
    for (int n = 0; n < 26; ++n) record[1 + n] = 1024;
    record[1 + 3] = total_k;
    record[27] = 1;  // interval
    record[28] = 1;  // repeat
    record[29] = 1;  // letters
    std::ofstream(ini()) << "[Orvane]\nPREFERENCE=hex:" << record_hex(record) << "\n";
    ASSERT_NO_FATAL_FAILURE(start());
    // The box has the main window's title and may be mapped before start()
    // looks, so either may be the one it found: the box is the one transient
    // for the other.
    std::string box;
    ASSERT_TRUE(eventually([&] {
        for (const std::string& w : visible("Orvane")) {
            if (std::string owner = transient_for(w); !owner.empty()) {
                window = owner;
                box = w;
            }
        }
        return !box.empty();
    })) << "no alarm\n" << demo->errors();
    xdotool("windowfocus --sync " + box);
    keys("F1");
    std::string help = appears("Orvane Help");
    ASSERT_FALSE(help.empty()) << "F1 opened no help window\n" << demo->errors();
    auto above = [&](const std::string& upper, const std::string& lower) {
        std::string stack = x->run("xprop -root _NET_CLIENT_LIST_STACKING");
        auto at = [&](const std::string& id) {
            char hex_id[32];
            std::snprintf(hex_id, sizeof hex_id, "0x%lx", std::stoul(id));
            return stack.find(hex_id);
        };
        return at(upper) != std::string::npos && at(lower) != std::string::npos && at(upper) > at(lower);
    };
    EXPECT_TRUE(eventually([&] { return above(help, box); })) << x->run("xprop -root _NET_CLIENT_LIST_STACKING");
    xdotool("windowfocus --sync " + help);
    keys("alt+F4");
    EXPECT_TRUE(eventually([&] { return xdotool("getactivewindow") == box + "\n"; })) << "the box lost the keyboard";
    keys("Return");
    EXPECT_TRUE(disappears("Orvane"));
    kill(demo->pid(), SIGTERM);
    EXPECT_EQ(ended(), 0);
}

// F1 in the real monitor opens its help on the overview; the contents and a
// search by keyboard show what they show headless.
TEST_F(OrvmonTest, F1OpensItsHelpOnTheOverviewAndContentsAndSearchWork) {
    ASSERT_NO_FATAL_FAILURE(start());
    keys("F1");
    std::string help = appears("Orvane Help");
    ASSERT_FALSE(help.empty()) << "F1 opened no help window\n" << demo->errors();
    XGeometry g;
    ASSERT_TRUE(eventually([&] { return (g = geometry(help)).width > 0; }));
    auto shows = [&](const HelpSteps& steps) {
        platform::Surface want = HelpAsLaidOut(x->width(), x->height(), g.width, g.height, steps);
        std::string diff;
        eventually([&] { return (diff = first_difference(want, screenshot(help))).empty(); });
        return diff;
    };
    auto contents = [](platform::testing::HeadlessSession& s, HWND in) {
        s.chord(platform::help::viewer_state(in).view, 'c', platform::mod_alt);
    };
    auto search = [&](platform::testing::HeadlessSession& s, HWND in) {
        contents(s, in);
        HWND view = platform::help::viewer_state(in).view;
        s.chord(view, 's', platform::mod_alt);
        s.type(view, "repeat alarms");
        s.press(view, VK_ENTER);
    };
    EXPECT_EQ(shows([](auto&, HWND) {}), "") << "not the overview";
    keys("alt+c");
    EXPECT_EQ(shows(contents), "") << "not the contents";
    keys("alt+s");
    xdotool("type --delay 40 'repeat alarms'");
    keys("Return");
    EXPECT_EQ(shows(search), "") << "not what the search found first";

    keys("Escape");
    EXPECT_TRUE(disappears("Orvane Help"));
    kill(demo->pid(), SIGTERM);
    EXPECT_EQ(ended(), 0);
}

// Where each ending test puts the window, and what it must find stored.
// Placements no screen can show, as a profile may hold them: the window
// comes up on the screen, no smaller than it can be used at and no larger
// than the screen, tells the window manager how small it may go, and a
// signal ends it as usual with that placement kept. Sized smaller by the
// window manager, it stops at its least size.
TEST_F(OrvmonTest, APlacementThatCannotWorkComesUpOnTheScreenAndItStopsAtItsLeastSize) {
    const std::vector<LONG> worst[] = {{10, 10, 0x7fffffff, 0x7fffffff}, {10, 10, 32768, 32768}, {10, 10, 0, 0},
                                       {-90000, 90000, 400, 200}};
    for (const auto& stored : worst) {
        SCOPED_TRACE(testing::Message() << stored[0] << "," << stored[1] << " " << stored[2] << "x" << stored[3]);
        std::ofstream(ini()) << "[Orvane]\nWINDOWSIZE=hex:" << swp_hex(stored) << "\n";
        ASSERT_NO_FATAL_FAILURE(start());
        std::string hints = x->run("xprop -id " + window + " WM_NORMAL_HINTS");
        int least_cx = 0, least_cy = 0;
        size_t at = hints.find("minimum size: ");
        ASSERT_NE(at, std::string::npos) << hints;
        std::sscanf(hints.c_str() + at, "minimum size: %d by %d", &least_cx, &least_cy);
        EXPECT_GE(least_cx, 100);
        EXPECT_GE(least_cy, 40);
        XGeometry g;
        ASSERT_TRUE(eventually([&] {
            g = geometry();
            return g.width >= least_cx && g.height >= least_cy;
        })) << g;
        EXPECT_LE(g.width, x->width());
        EXPECT_LE(g.height, x->height());
        EXPECT_GE(g.x, 0) << "the whole window is on the screen";
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, x->width());
        EXPECT_LE(g.y + g.height, x->height());
        EXPECT_TRUE(eventually([&] { return gauge_rows() >= 1; })) << "no gauge row shows";

        xdotool("windowsize --sync " + window + " 12 7");
        EXPECT_TRUE(eventually([&] {
            g = geometry();
            return g.width == least_cx && g.height == least_cy;
        })) << g;
        kill(demo->pid(), SIGTERM);
        EXPECT_EQ(ended(), 0);
        std::vector<LONG> saved = stored_placement(ini());
        ASSERT_EQ(saved.size(), 4u);
        EXPECT_EQ(saved[2], least_cx);
        EXPECT_EQ(saved[3], least_cy);
        fs::remove(ini());
    }
}

const XGeometry placed_at{60, 80, 400, 200};

// At logout the X server goes, SIGTERM comes, or both at about the same
// moment in either order. Each twenty times: the monitor ends by itself
// (within a second as a rule; only a hang fails here) with no crash, with
// one line and status 1 when the display went first, and always with the
// placement its window had, not minimised: the window manager's end unmaps
// every window, which must not pass for the user minimising it. The
// profile it starts from has no MINIMIZED: one stored shows that it saved.
struct Ending {
    const char* name;
    bool server_ends;
    bool sigterm;
};

class OrvmonAtLogout : public OrvmonTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(OrvmonAtLogout, EndsBySelfAndKeepsThePlacement) {
    const Ending& ending = GetParam();
    const std::vector<LONG> stored{placed_at.x, x->height() - placed_at.y - placed_at.height, placed_at.width,
                                   placed_at.height};
    std::chrono::milliseconds worst{0};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        if (round > 0 && ending.server_ends) {
            x.reset();
            x = std::make_unique<XServer>(true);
            ASSERT_TRUE(x->running()) << x->log();
        }
        // Placed by the program itself, from its profile: a placement made
        // from outside could still be on its way to it when the server goes.
        std::ofstream(ini()) << "[Orvane]\nWINDOWSIZE=hex:" << swp_hex(stored) << "\n";
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(geometry_until(placed_at), placed_at);

        auto began = std::chrono::steady_clock::now();
        bool server_first = round % 2 == 0;
        if (ending.server_ends && server_first) x->end();
        if (ending.sigterm) kill(demo->pid(), SIGTERM);
        if (ending.server_ends && !server_first) x->end();
        int status = demo->finish(5000);
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        worst = std::max(worst, took);

        std::string errors = demo->errors();
        ASSERT_NE(status, -1) << "still running five seconds later\n" << errors;
        ASSERT_LT(status, 128) << "ended by signal " << status - 128 << "\n" << errors;
        if (!ending.server_ends)
            EXPECT_EQ(status, 0) << errors;
        else if (!ending.sigterm)
            EXPECT_EQ(status, 1) << errors;
        else  // 0: its close was over before the display went
            EXPECT_TRUE(status == 0 || status == 1) << status << "\n" << errors;
        EXPECT_EQ(errors, status == 1 ? "orvmon: lost the connection to the display " + x->name() + "; closing\n" : "");
        EXPECT_EQ(stored_placement(ini()), stored);
        EXPECT_EQ(stored_minimized(ini()), "0");
    }
    RecordProperty("worst_ms", static_cast<int>(worst.count()));
    std::printf("%s: the slowest end took %lld ms\n", ending.name, static_cast<long long>(worst.count()));
}

const Ending endings[] = {
    {"TheServerEnds", true, false},
    {"Sigterm", false, true},
    {"TheServerEndsWithSigterm", true, true},
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

INSTANTIATE_TEST_SUITE_P(Orvmon, OrvmonAtLogout, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending>& p) { return p.param.name; });

// Another program destroying the main window (xdotool windowclose, a
// crashing window manager) closes the monitor as the window manager's
// Close would, also under the About box; a destroyed box only closes.
TEST_F(OrvmonTest, AWindowDestroyedByAnotherProgramIsClosed) {
    const std::string destroyed = "orvmon: another program destroyed one of its windows; closing it\n";
    const std::vector<LONG> stored{placed_at.x, x->height() - placed_at.y - placed_at.height, placed_at.width,
                                   placed_at.height};
    enum Target { main_window, main_window_under_about, about_box };
    for (Target target : {main_window, main_window_under_about, about_box}) {
        SCOPED_TRACE(target == main_window ? "the main window" : target == about_box ? "the About box" : "under About");
        fs::remove(ini());
        ASSERT_NO_FATAL_FAILURE(start());
        xdotool("windowmove --sync " + window + " " + std::to_string(placed_at.x) + " " + std::to_string(placed_at.y));
        xdotool("windowsize --sync " + window + " " + std::to_string(placed_at.width) + " " +
                std::to_string(placed_at.height));
        ASSERT_EQ(geometry_until(placed_at), placed_at);
        std::string about;
        if (target != main_window) {
            keys("alt+h p");
            about = appears("About");
            ASSERT_FALSE(about.empty());
        }
        xdotool("windowclose " + (target == about_box ? about : window));
        if (target == about_box) {
            EXPECT_TRUE(disappears("About"));
            // Still there, and the box opens again.
            focus();
            keys("alt+h p");
            EXPECT_FALSE(appears("About").empty());
            keys("Escape");
            EXPECT_TRUE(disappears("About"));
            focus();
            keys("alt+F4");
        }
        int status = demo->finish(5000);
        EXPECT_EQ(status, 0) << demo->errors();
        EXPECT_EQ(demo->errors(), destroyed);
        EXPECT_EQ(stored_placement(ini()), stored);
    }
}

// Another program's requests that xdotool cannot make, through Xlib itself
// on a connection of its own.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& display) {
        lib_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib_) return;
        auto bind = [&](auto& f, const char* name) {
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib_, name));
            return f != nullptr;
        };
        if (bind(open_, "XOpenDisplay") && bind(close_, "XCloseDisplay") && bind(root_, "XDefaultRootWindow") &&
            bind(atom_, "XInternAtom") && bind(select_, "XSelectInput") && bind(send_, "XSendEvent") &&
            bind(move_resize_, "XMoveResizeWindow") && bind(flush_, "XFlush") && bind(pending_, "XPending") &&
            bind(next_, "XNextEvent") && bind(fd_, "XConnectionNumber"))
            display_ = open_(display.c_str());
    }
    ~OtherProgram() {
        if (display_) close_(display_);
        if (lib_) dlclose(lib_);
    }
    bool ready() const { return display_; }

    // A move and a size in one request.
    void move_and_size(const std::string& window, const XGeometry& g) {
        move_resize_(display_, std::stoul(window), g.x, g.y, unsigned(g.width), unsigned(g.height));
        flush_(display_);
    }

    // Whether the program has read every X event sent to the window until
    // now: it answers a window manager's _NET_WM_PING in its turn among
    // them, to the root window.
    bool answers_ping(const std::string& window) {
        unsigned long id = std::stoul(window), root = root_(display_);
        unsigned long protocols = atom_(display_, "WM_PROTOCOLS", 0), ping = atom_(display_, "_NET_WM_PING", 0);
        select_(display_, root, substructure_notify);
        Event e{};
        e.client = {client_message, 0, 0, display_, id, protocols, 32, {long(ping), 0, long(id), 0, 0}};
        send_(display_, id, 0, 0, &e);
        flush_(display_);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (pending_(display_) == 0) {
                pollfd p{fd_(display_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            next_(display_, &e);
            if (e.type == client_message && e.client.message_type == protocols && e.client.l[0] == long(ping) &&
                e.client.l[2] == long(id))
                return true;
        }
        return false;
    }

private:
    using Display = void;
    struct ClientMessage {
        int type;
        unsigned long serial;
        int send_event;
        Display* display;
        unsigned long window, message_type;
        int format;
        long l[5];
    };
    union Event {
        int type;
        ClientMessage client;
        long pad[24];
    };
    static constexpr int client_message = 33;
    static constexpr long substructure_notify = 1L << 19;

    void* lib_ = nullptr;
    Display* display_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    unsigned long (*root_)(Display*) = nullptr;
    unsigned long (*atom_)(Display*, const char*, int) = nullptr;
    int (*select_)(Display*, unsigned long, long) = nullptr;
    int (*send_)(Display*, unsigned long, int, long, Event*) = nullptr;
    int (*move_resize_)(Display*, unsigned long, int, int, unsigned, unsigned) = nullptr;
    int (*flush_)(Display*) = nullptr;
    int (*pending_)(Display*) = nullptr;
    int (*next_)(Display*, Event*) = nullptr;
    int (*fd_)(Display*) = nullptr;
};

// Moves and sizes made while the monitor cannot look (stopped), then it is
// closed or its window destroyed, and all of it is read at once when it
// goes on: it saves where the last of them put the window, in whatever
// order they came and however it was closed. Under openbox a move comes as
// the window manager's word, a size relative to the frame, and a move and
// size in one request only as the frame's own move; without a window
// manager every one is relative to the root.
TEST_F(OrvmonTest, ThePlacementMadeJustBeforeItClosesIsWhatItSaves) {
    // A step's x < 0 keeps the place, its width < 0 the size.
    struct Placing {
        const char* name;
        std::vector<XGeometry> steps;
    };
    const XGeometry move{60, 80, -1, -1}, size{-1, -1, 400, 200};
    const Placing placings[] = {
        {"a move", {move}},
        {"a size", {size}},
        {"a move, then a size", {move, size}},
        {"a size, then a move", {size, move}},
        {"a move and a size in one", {{200, 150, 300, 250}}},
    };
    enum Closing { destroyed, by_window_manager, by_alt_f4, by_sigterm };
    const char* closing_names[] = {"the window destroyed", "closed by the window manager", "Alt+F4 typed to it",
                                   "SIGTERM"};
    auto run = [&](const Placing& placing, Closing closing) {
        SCOPED_TRACE(std::string(placing.name) + ", " + closing_names[closing]);
        fs::remove(ini());
        ASSERT_NO_FATAL_FAILURE(start());
        OtherProgram other(x->name());
        ASSERT_TRUE(other.ready()) << "no Xlib to ask with";
        // What it is told from here on is read late; what came before, the
        // window manager taking the window into its frame, is read in time.
        ASSERT_TRUE(other.answers_ping(window)) << demo->errors();
        XGeometry want = geometry();
        ASSERT_GT(want.width, 0);
        pid_t pid = demo->pid();
        kill(pid, SIGSTOP);
        struct GoesOn {
            DemoProcess& monitor;
            ~GoesOn() {
                if (monitor.pid() > 0) kill(monitor.pid(), SIGCONT);
            }
        } goes_on{*demo};
        for (const XGeometry& step : placing.steps) {
            if (step.x >= 0 && step.width >= 0) {
                other.move_and_size(window, step);
                want = step;
            } else if (step.x >= 0) {
                xdotool("windowmove --sync " + window + " " + std::to_string(step.x) + " " + std::to_string(step.y));
                want.x = step.x, want.y = step.y;
            } else {
                xdotool("windowsize --sync " + window + " " + std::to_string(step.width) + " " +
                        std::to_string(step.height));
                want.width = step.width, want.height = step.height;
            }
        }
        ASSERT_EQ(geometry_until(want), want) << "the X server did not place it so";
        switch (closing) {
        case destroyed: xdotool("windowclose " + window); break;
        case by_window_manager: xdotool("key alt+F4"); break;  // openbox's, sent as WM_DELETE_WINDOW
        case by_alt_f4: xdotool("key --window " + window + " alt+F4"); break;  // past openbox's, to the window
        case by_sigterm: kill(pid, SIGTERM); break;
        }
        kill(pid, SIGCONT);
        EXPECT_EQ(demo->finish(10000), 0) << demo->errors();
        EXPECT_EQ(demo->errors(),
                  closing == destroyed ? "orvmon: another program destroyed one of its windows; closing it\n" : "");
        EXPECT_EQ(stored_placement(ini()),
                  (std::vector<LONG>{want.x, x->height() - want.y - want.height, want.width, want.height}));
    };
    for (const Placing& placing : placings)
        for (Closing closing : {destroyed, by_window_manager, by_alt_f4, by_sigterm}) run(placing, closing);

    // Without a window manager only a destroyed window cannot be asked.
    x = std::make_unique<XServer>(false);
    ASSERT_TRUE(x->running()) << x->log();
    SCOPED_TRACE("no window manager");
    for (const Placing& placing : placings) run(placing, destroyed);
}

// Sized and destroyed at once, with no window manager in between: both
// reach the program in one read of its events, and what it saves is the
// new size, not the one before.
TEST_F(OrvmonTest, ASizeJustBeforeTheWindowIsDestroyedIsWhatItSaves) {
    XServer bare;
    ASSERT_TRUE(bare.running()) << bare.log();
    DemoProcess monitor(bare, program(), env());
    std::string id;
    ASSERT_TRUE(eventually([&] {
        id = bare.run("xdotool search --onlyvisible --name '^Orvane$'");
        return !id.empty();
    })) << monitor.errors();
    id = id.substr(0, id.find('\n'));
    bare.run("xdotool windowsize " + id + " 400 200 windowclose " + id);
    EXPECT_EQ(monitor.finish(10000), 0) << monitor.errors();
    std::vector<LONG> placed = stored_placement(ini());
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[2], 400);
    EXPECT_EQ(placed[3], 200);
}

// Another program that asks for the monitor's selection and goes before
// the answer (a clipboard manager ending, a program killed): the answer
// meets a window that is gone, which is no reason for the monitor to end.
// The asking is done here through Xlib itself, so that the window is surely
// gone by then.
class SelectionAsker {
public:
    explicit SelectionAsker(const std::string& display) {
        lib_ = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (!lib_) return;
        auto bind = [&](auto& f, const char* name) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(lib_, name)); };
        bind(open_, "XOpenDisplay");
        bind(close_, "XCloseDisplay");
        bind(root_, "XDefaultRootWindow");
        bind(create_, "XCreateSimpleWindow");
        bind(destroy_, "XDestroyWindow");
        bind(atom_, "XInternAtom");
        bind(owner_, "XGetSelectionOwner");
        bind(convert_, "XConvertSelection");
        if (open_ && close_ && root_ && create_ && destroy_ && atom_ && owner_ && convert_)
            display_ = open_(display.c_str());
    }
    ~SelectionAsker() {
        if (display_) close_(display_);
        if (lib_) dlclose(lib_);
    }
    bool ready() const { return display_; }
    bool owned(const char* selection) { return owner_(display_, atom_(display_, selection, 0)) != 0; }
    void ask_and_go(const char* selection) {
        unsigned long w = create_(display_, root_(display_), 0, 0, 1, 1, 0, 0, 0);
        convert_(display_, atom_(display_, selection, 0), atom_(display_, "UTF8_STRING", 0),
                 atom_(display_, "ASKED", 0), w, 0);
        destroy_(display_, w);
        close_(display_);  // sends both, and the window is gone before the owner can answer
        display_ = nullptr;
    }

private:
    using Display = void;
    void* lib_ = nullptr;
    Display* display_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    unsigned long (*root_)(Display*) = nullptr;
    unsigned long (*create_)(Display*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long,
                             unsigned long) = nullptr;
    int (*destroy_)(Display*, unsigned long) = nullptr;
    unsigned long (*atom_)(Display*, const char*, int) = nullptr;
    unsigned long (*owner_)(Display*, unsigned long) = nullptr;
    int (*convert_)(Display*, unsigned long, unsigned long, unsigned long, unsigned long, unsigned long) = nullptr;
};

TEST_F(OrvmonTest, AProgramThatAsksForTheSelectionAndGoesDoesNoHarm) {
    ASSERT_NO_FATAL_FAILURE(start());
    keys("alt+o p");
    std::string preferences = appears("Preferences");
    ASSERT_FALSE(preferences.empty());
    keys("End shift+Home");  // the interval selected: the PRIMARY selection is ours
    for (const char* selection : {"PRIMARY", "CLIPBOARD"}) {
        SCOPED_TRACE(selection);
        if (selection == std::string("CLIPBOARD")) keys("ctrl+c");
        SelectionAsker asker(x->name());
        ASSERT_TRUE(asker.ready()) << "no Xlib to ask with";
        ASSERT_TRUE(eventually([&] { return asker.owned(selection); })) << "the monitor does not own it";
        asker.ask_and_go(selection);
    }
    // Still there and answering.
    keys("Escape");
    EXPECT_TRUE(disappears("Preferences"));
    focus();
    keys("alt+F4");
    EXPECT_EQ(ended(), 0);
}

// What a user sees on a terminal: a short text and status 0 for --help and
// --version, no window; without a display, or without its font, one line
// saying why, and not 0.
TEST(Orvmon, CommandLine) {
    // Of this run alone: the same test may run on another driver meanwhile.
    std::string no_fonts = ::testing::TempDir() + "orvmon-no-fonts-" + std::to_string(getpid()) + ".conf";
    std::ofstream(no_fonts) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << no_fonts
                            << ".cache</cachedir></fontconfig>\n";
    struct Case {
        const char* args;
        std::string env;
        const char* says;
        bool ok;
    };
    const Case cases[] = {
        {"--help", "", "Usage: orvmon", true},
        {"--version", "", "orvmon (Orvane) " ORVANE_VERSION "\n", true},
        {"", "", "cannot open a window", false},
        {"", "ORVANE_DRIVER=headless FONTCONFIG_FILE=" + no_fonts, "install the package fonts-dejavu-core", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + (" " + c.env));
        // A program that gives up at start leaves what it made to exit, as
        // X and SDL do: in a sanitizer build that is not a leak to report.
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u ORVANE_DRIVER ASAN_OPTIONS=detect_leaks=0 " + c.env +
                              " " + ORVMON + " " + c.args + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        int status = pclose(p);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.ok) << status;
        if (!c.ok) {
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        }
    }
    fs::remove(no_fonts);
    fs::remove_all(no_fonts + ".cache");
}

}  // namespace
}  // namespace sdl_test

#endif
