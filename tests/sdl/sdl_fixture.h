// The demo program on a private X server, driven the way a user would be
// (xdotool) and looked at the way a user would (the X server's own idea of
// the window and its pixels).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/surface.h"
#include "demo_process.h"
#include "x_server.h"

namespace sdl_test {

struct Pos {
    long x = 0, y = 0, cx = 0, cy = 0;
    unsigned long fl = 0;
    bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Pos& p);

// What the X server says of a window: its top-left corner and size.
struct XGeometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const XGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const XGeometry& g);

class DemoTest : public ::testing::Test {
protected:
    explicit DemoTest(bool window_manager = false) : window_manager_(window_manager) {}
    void SetUp() override;

    // Starts the demo and finds its window.
    void launch(const DemoProcess::Env& env = {}, const std::vector<std::string>& args = {});
    std::string xdotool(const std::string& args) const { return x->run("xdotool " + args); }
    void focus() const { xdotool("windowfocus --sync " + window); }

    // Asks the demo where its window is until `done` holds or a few seconds
    // pass; the last answer.
    Pos pos_until(const std::function<bool(const Pos&)>& done);
    XGeometry geometry() const;
    XGeometry geometry(const std::string& x_window) const;
    XGeometry geometry_until(const XGeometry& wanted) const;
    // The window's pixels as the X server has them, row 0 at the bottom as
    // the platform's buffers are.
    platform::Surface screenshot() const { return screenshot(window); }
    platform::Surface screenshot(const std::string& x_window) const;

    bool window_manager_;
    std::unique_ptr<XServer> x;
    std::unique_ptr<DemoProcess> demo;
    std::string window;  // X window id
};

class DemoUnderOpenbox : public DemoTest {
protected:
    DemoUnderOpenbox() : DemoTest(true) {}
};

// Whether the programs started run on the SDL driver (ORVANE_DRIVER=sdl,
// as CTest sets it for the desktop-sdl tests); the X driver is the default.
bool on_sdl_driver();

// A window's pixels as the X server has them, row 0 at the bottom.
platform::Surface screenshot(const XServer& x, const std::string& x_window);
// "" when equal, else where the first difference is.
std::string first_difference(const platform::Surface& want, const platform::Surface& got);

}  // namespace sdl_test
