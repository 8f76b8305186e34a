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

// Whether events wait on that connection that SDL has not taken yet,
// sending what is buffered first. Waiting on the descriptor would not see
// the ones already read: those Xlib holds, and those libxcb read while a
// reply was awaited (a round trip of ours or SDL's), which only a read of
// the queue moves on to Xlib. Never blocks.
bool x11_events_queued(SDL_Window* window);

// When a connection breaks (the server went away) Xlib calls its handler,
// on whichever thread found out, and exits when the handler returns; the
// connection is then marked dead, and the next call that waits for an
// event on it spins for ever. `broken` is called instead and must not
// return. Set before SDL opens its connections.
void x11_on_broken_connection(void (*broken)());

// Xlib's own handler ends the program at the first error the server
// reports, from inside Xlib, where what exit() then asks of the display
// spins for ever. Errors come from windows that go while we still use
// them: ours destroyed by another program (xdotool windowclose, a window
// manager that crashed), or another program's that asked for our
// selection and went before the answer. All are survived: about a window
// that no longer exists they say nothing (a DestroyNotify tells of ours),
// any other kind is told on one line, once. Set before SDL opens its
// connections: SDL hands the errors it does not expect on to it.
void x11_survive_window_errors();

// Makes the window one of ours, for the above; its X id, 0 when it is not
// an X window.
unsigned long x11_own_window(SDL_Window* window);

// The window a DestroyNotify is about, from SDL's SDL_SYSWMEVENT; 0 for any
// other event.
unsigned long x11_destroyed_window(const SDL_SysWMmsg* msg);

// What an X event said of where a window is, from SDL's SDL_SYSWMEVENT. A
// real ConfigureNotify counts from the corner of the window's parent (the
// root, or a window manager's frame), one a window manager sent counts
// from the root's; a ReparentNotify counts from the new parent's.
struct XPlacement {
    enum Kind { none, configured, reparented } kind = none;
    unsigned long window = 0;
    unsigned long parent = 0;  // reparented: the new parent
    bool to_root = false;      // reparented: the new parent is the root
    bool synthetic = false;
    int x = 0, y = 0, width = 0, height = 0, border = 0;
};
XPlacement x11_placement(const SDL_SysWMmsg* msg);

// Asks the server to tell the moves of a window manager's frame too, and
// where the frame's inside is on the root now: so that where a window in
// it is stays known after another program destroys the window, when the
// server can no longer be asked. False when the frame is gone, or is not
// a child of the root.
bool x11_follow_frame(SDL_Window* window, unsigned long frame, int& x, int& y);

// The window a key press or release was sent to, from SDL's SDL_SYSWMEVENT;
// 0 for any other event.
unsigned long x11_key_window(const SDL_SysWMmsg* msg);

// The window whose WM_STATE (normal, iconic) a window manager has just
// set, from SDL's SDL_SYSWMEVENT; 0 for any other event.
unsigned long x11_wm_state_window(const SDL_SysWMmsg* msg);

}  // namespace platform::sdl
