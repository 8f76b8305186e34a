/*
 * Runs a demo program on an X server of its own and reads back positions, geometry and pixels for
 * tests to compare. SetUp makes the server; launch starts the demo on it and stores the id in
 * `window`, which the later queries hand to xdotool and import, so launch has to come first.
 * Because the window system answers late, the waiting methods poll and return the last value seen,
 * leaving the caller's assertion to show a mismatch.
 */
#include "sdl_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace sdl_test {

namespace {
void pause_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
constexpr int tries = 150;  // of 20 ms: three seconds
}  // namespace

bool on_sdl_driver() {
    const char* d = std::getenv("ORVANE_DRIVER");
    return d && std::string(d) == "sdl";
}

std::ostream& operator<<(std::ostream& o, const Pos& p) {
    // Flags print in hex; std::dec follows because std::hex would otherwise stick to whatever the
    // caller prints next.
    return o << "{" << p.x << "," << p.y << " " << p.cx << "x" << p.cy << " fl=" << std::hex << p.fl << std::dec
             << "}";
}

std::ostream& operator<<(std::ostream& o, const XGeometry& g) {
    return o << "{" << g.x << "," << g.y << " " << g.width << "x" << g.height << "}";
}

void DemoTest::SetUp() {
    // A skip returns from SetUp before a server is made, so a machine lacking a tool reports
    // skipped, not failed.
    for (const char* tool : {"Xvfb", "xdotool", "xprop", "import"})
        if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed";
    if (window_manager_ && !on_path("openbox")) GTEST_SKIP() << "openbox is not installed";
    x = std::make_unique<XServer>(window_manager_);
    ASSERT_TRUE(x->running()) << "the X server did not start:\n" << x->log();
}

void DemoTest::launch(const DemoProcess::Env& env, const std::vector<std::string>& args) {
    demo = std::make_unique<DemoProcess>(*x, env, args);
    ASSERT_EQ(demo->next("ready", 10000), "") << demo->errors();
    for (int i = 0; i < tries && window.empty(); ++i) {
        std::istringstream ids(xdotool("search --name '^sdl demo$'"));
        // The search may print several ids, one a line: the first is kept, and empty output leaves
        // `window` empty so the loop goes on.
        std::getline(ids, window);
        if (window.empty()) pause_a_little();
    }
    ASSERT_FALSE(window.empty()) << "no X window is called \"sdl demo\"";
}

Pos DemoTest::pos_until(const std::function<bool(const Pos&)>& done) {
    Pos p;
    for (int i = 0; i < tries; ++i) {
        demo->send("pos");
        std::istringstream in(demo->next("pos"));
        in >> p.x >> p.y >> p.cx >> p.cy >> std::hex >> p.fl;
        if (done(p)) break;
        pause_a_little();
    }
    return p;
}

XGeometry DemoTest::geometry() const { return geometry(window); }

XGeometry DemoTest::geometry(const std::string& x_window) const {
    // Fields whose key does not turn up stay -1, so a failed query cannot equal a real window's
    // size.
    XGeometry g;
    std::istringstream in(xdotool("getwindowgeometry --shell " + x_window));
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string k = line.substr(0, eq);
        int v = std::atoi(line.c_str() + eq + 1);
        if (k == "X") g.x = v;
        if (k == "Y") g.y = v;
        if (k == "WIDTH") g.width = v;
        if (k == "HEIGHT") g.height = v;
    }
    return g;
}

XGeometry DemoTest::geometry_until(const XGeometry& wanted) const {
    XGeometry g;
    for (int i = 0; i < tries && (g = geometry()) != wanted; ++i) pause_a_little();
    return g;
}

platform::Surface DemoTest::screenshot(const std::string& x_window) const { return sdl_test::screenshot(*x, x_window); }

platform::Surface screenshot(const XServer& x, const std::string& x_window) {
    platform::Surface s;
    std::string ppm = x.run("import -window " + x_window + " -depth 8 ppm:-");
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Eats the single whitespace byte after the maximum; without this `at` would be one too low
    // and the colour bytes would shift.
    in.get();
    if (magic != "P6" || max != 255 || w <= 0 || h <= 0) return s;
    size_t at = static_cast<size_t>(in.tellg());
    if (ppm.size() < at + static_cast<size_t>(w) * h * 3) return s;
    s.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x0 = 0; x0 < w; ++x0) {
            const auto* p = reinterpret_cast<const unsigned char*>(ppm.data() + at + (static_cast<size_t>(y) * w + x0) * 3);
            // PPM rows run from the top down, the Surface's from the bottom up: with h = 200, y =
            // 0 lands in row 199.
            s.row(h - 1 - y)[x0] = (p[0] << 16) | (p[1] << 8) | p[2];
        }
    return s;
}

std::string first_difference(const platform::Surface& want, const platform::Surface& got) {
    char buf[160];
    if (want.width != got.width || want.height != got.height) {
        std::snprintf(buf, sizeof buf, "size %dx%d, wanted %dx%d", got.width, got.height, want.width, want.height);
        return buf;
    }
    int count = 0, fx = -1, fy = -1;
    // Sizes are equal by now, so both reads stay in range. count++ runs only for pels that differ,
    // so fx and fy keep the first one.
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (want.at(x, y) != got.at(x, y) && count++ == 0) fx = x, fy = y;
    if (!count) return "";
    std::snprintf(buf, sizeof buf, "%d pels differ; first at (%d,%d) from the bottom: %06x, wanted %06x", count, fx, fy,
                  got.at(fx, fy), want.at(fx, fy));
    return buf;
}

}  // namespace sdl_test
