// The demo program the SDL tests start under a virtual X server (and
// `make run` shows before the real programs exist): one desktop-level
// window drawing a fixed pattern, a black mark at every click, and a line
// on stdout for every message a test looks for. Commands come on stdin,
// read by a second thread that posts them to the window.
#pragma once

#include <string>

#include "pmwin.h"

namespace sdl_demo {

constexpr int default_x = 100, default_y = 100, default_cx = 320, default_cy = 200;

// The window class; the headless tests register it too, to draw the same
// state the real program shows.
void register_class(HAB hab);
HWND create_window(int x = default_x, int y = default_y, int cx = default_cx, int cy = default_cy);
// What a line on stdin makes the demo do.
void run_command(HWND hwnd, const std::string& line);

// `sdl_tests --demo [x y cx cy]`.
int run(int argc, char** argv);

}  // namespace sdl_demo
