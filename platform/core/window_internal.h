// Seams between the files of the core.
#pragma once

#include "core/queue.h"
#include "core/window.h"

namespace platform::core {

// Visible itself and every ancestor up to the desktop.
bool is_showing(const Window& w);

MRESULT call_window_proc(Window& w, ULONG msg, MPARAM mp1, MPARAM mp2);

// The first thread with a queue drives the host: it pumps the driver's
// events and waits in the driver.
bool claim_host(Queue& q);
void release_host(Queue& q);
// Reads everything the host has told into the queue's host events.
void pump_host_events(Queue& q);
// Makes the oldest host event into what it stands for (input messages,
// a move, an activation); false when there is none.
bool take_host_event(Queue& q);

// Presents what changed in the queue's desktop-level windows.
void flush_surfaces(Queue& q);

void destroy_windows_of(Queue& q);

// Shows or hides a desktop-level window's host surface as the window is.
void sync_surface_visibility(Window& w);

// Whole-window invalidation that also reaches children, used after a size
// change and when a window is shown.
void invalidate_all(Window& w);

void forget_focus_of(HWND hwnd);

// Two presses of a button this close in time (ms) and place (pels) make a
// double-click.
constexpr Millis double_click_ms = 500;
constexpr int double_click_distance = 4;

// The z-ordered list a window with this parent lives in, topmost first.
std::vector<HWND>* sibling_list(HWND parent);

bool set_window_pos(Window& w, HWND behind, Rect wanted, ULONG fl, bool from_host);

}  // namespace platform::core
