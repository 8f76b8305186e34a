// The little the driver needs from X directly: the bell, with its pitch and
// duration, the desktop's Xft.dpi, where a window really is, and the window
// manager's move and size. libX11 is
// loaded when first needed, so the platform links no X library and runs
// where there is none.
#pragma once

#include <SDL2/SDL.h>

#include "core/driver.h"

namespace platform::sdl {

// Rings the X bell at this pitch for this long and returns once it is over;
// false when there is no X display.
bool x11_bell(unsigned hz, unsigned ms);

// The Xft.dpi resource of the display, 0 when it is not set.
double x11_xft_dpi();

// The screen position of the window's top left corner, from the X server.
// SDL 2.26 works it out from configure events, which it can count twice
// when a window manager has just reparented the window (openbox does); the
// server knows. False when the window is not an X window.
bool x11_window_origin(SDL_Window* window, int& x, int& y);

// Asks the window manager to move the window with the pointer while
// button 1 stays down, from where it was pressed (window pels from the top
// left), or to move or size it by keyboard (_NET_WM_MOVERESIZE). For a drag
// our hold on the pointer is let go and the press ended by a release of our
// own, since the window manager gets the real one. False when there is no
// window manager that offers it.
bool x11_move_resize(SDL_Window* window, HostMove how, SDL_Point press);

// Whether the window manager has made the window iconic (WM_STATE), which
// SDL cannot tell from any other unmapping: when the window manager ends
// (at logout, say) the server unmaps every window it had, and SDL reports
// each as minimised. True when the window is not an X window.
bool x11_iconic(SDL_Window* window);

// SDL's own connection to the server, which the driver waits on itself:
// its file descriptor, -1 when the window is not an X window.
int x11_connection_fd(SDL_Window* window);

// Whether Xlib holds events it has read from that connection that SDL has
// not taken yet: waiting on the descriptor would not see them.
bool x11_events_queued(SDL_Window* window);

// When a connection breaks (the server went away) Xlib calls its handler,
// on whichever thread found out, and exits when the handler returns; the
// connection is then marked dead, and the next call that waits for an
// event on it spins for ever. `broken` is called instead and must not
// return. Set before SDL opens its connections.
void x11_on_broken_connection(void (*broken)());

}  // namespace platform::sdl
