// X events into the platform's HostEvents, waiting for them, and waking the
// wait from other threads.
#include <sys/eventfd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "drivers/host_wait.h"
#include "drivers/xcb/xcb_host.h"
#include "host/printable.h"

namespace platform::xcb {

namespace {
// ICCCM's WM_STATE values.
constexpr uint32_t wm_normal = 1, wm_iconic = 3;

uint32_t platform_mods(uint16_t state) {
    uint32_t m = 0;
    if (state & XCB_MOD_MASK_SHIFT) m |= mod_shift;
    if (state & XCB_MOD_MASK_CONTROL) m |= mod_ctrl;
    if (state & XCB_MOD_MASK_1) m |= mod_alt;
    return m;
}
}  // namespace

void XcbDriver::wake() {
    // One wake-up pending is enough however many threads post.
    if (wake_pending_.exchange(true)) return;
    eventfd_write(wake_fd_, 1);
}

bool XcbDriver::poll_event(HostEvent& e) {
    if (events_.empty()) pump();
    push_due();
    if (events_.empty()) return false;
    e = events_.front();
    events_.pop_front();
    return true;
}

// Presents still waiting for their turn bound the sleep, so nothing drawn
// stays unseen for longer than a refresh. The connection and the wake
// descriptor are waited on together; a connection the server closed is
// seen here.
void XcbDriver::wait(Clock& clock, Millis deadline) {
    push_due();
    if (!events_.empty()) return;
    for (;;) {
        bool lost = gone();
        if (!lost) {
            xcb_flush(c_);
            // Events xcb already read (while a reply was awaited) would not
            // wake the poll.
            if (xcb_generic_event_t* e = deferred_.empty() ? xcb_poll_for_queued_event(c_) : nullptr)
                deferred_.push_back(e);
            if (!deferred_.empty()) {
                pump();
                push_due();
                if (!events_.empty()) return;
                continue;
            }
        }
        Millis now = clock.now();
        if (deadline != forever && now >= deadline) return;
        int timeout = host_wait_timeout(now, deadline, lost ? -1 : ms_to_next_push());
        HostWait woke = wait_on_host(wake_fd_, wake_pending_, lost ? -1 : fd_, timeout);
        if (woke == HostWait::woken || woke == HostWait::failed) return;
        if (woke == HostWait::host) {
            if (gone()) return;
            pump();
            push_due();
            if (!events_.empty()) return;
            continue;
        }
        push_due();
    }
}

xcb_generic_event_t* XcbDriver::next_event() {
    if (!deferred_.empty()) {
        xcb_generic_event_t* e = deferred_.front();
        deferred_.pop_front();
        return e;
    }
    return xcb_poll_for_event(c_);
}

void XcbDriver::pump() {
    if (gone()) return;
    std::vector<xcb_generic_event_t*> batch;
    while (xcb_generic_event_t* e = next_event()) batch.push_back(e);
    see_destroys_ahead(batch);
    for (xcb_generic_event_t* e : batch) {
        translate(e);
        std::free(e);
    }
    report_geometry();
    xcb_flush(c_);
    gone();
}

// A window another program destroyed is gone from the server before the
// events ahead of its DestroyNotify are translated: asked for anything on
// their behalf (its place, for a configure), it would answer with errors
// and nothing else. The platform still hears of the destroy in its turn.
void XcbDriver::see_destroys_ahead(const std::vector<xcb_generic_event_t*>& batch) {
    for (xcb_generic_event_t* e : batch)
        if ((e->response_type & 0x7F) == XCB_DESTROY_NOTIFY)
            if (HostWindow* w = find_x(reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window))
                w->server_lost = true;
}

void XcbDriver::translate(xcb_generic_event_t* ev) {
    uint8_t type = ev->response_type & 0x7F;
    if (type == 0) {
        server_error(*reinterpret_cast<xcb_generic_error_t*>(ev));
        return;
    }
    if (type == xkb_event_base_) {
        xkb_event(ev);
        return;
    }
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        key_event(*reinterpret_cast<xcb_key_press_event_t*>(ev), type == XCB_KEY_PRESS);
        break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        mouse_button(*reinterpret_cast<xcb_button_press_event_t*>(ev), type == XCB_BUTTON_PRESS);
        break;
    case XCB_MOTION_NOTIFY:
        mouse_moved(*reinterpret_cast<xcb_motion_notify_event_t*>(ev));
        break;
    case XCB_EXPOSE: {
        auto& x = *reinterpret_cast<xcb_expose_event_t*>(ev);
        HostWindow* w = find_x(x.window);
        if (!w || !fresh_image(*w)) break;
        add_unpushed(*w, HostRect{x.x, x.y, x.width, x.height});
        if (x.count == 0) push(*w);
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        follow_configure(*reinterpret_cast<xcb_configure_notify_event_t*>(ev));
        break;
    case XCB_REPARENT_NOTIFY:
        follow_reparent(*reinterpret_cast<xcb_reparent_notify_event_t*>(ev));
        break;
    case XCB_MAP_NOTIFY:
        if (HostWindow* w = find_x(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window)) {
            w->mapped = true;
            // Shown, it is where the window manager put it.
            w->geometry_dirty |= w->placing;
            w->placing = false;
        }
        break;
    case XCB_UNMAP_NOTIFY:
        if (HostWindow* w = find_x(reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window)) w->mapped = false;
        break;
    case XCB_DESTROY_NOTIFY:
        destroyed_by_host(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window);
        break;
    case XCB_PROPERTY_NOTIFY:
        property_changed(*reinterpret_cast<xcb_property_notify_event_t*>(ev));
        break;
    case XCB_CLIENT_MESSAGE:
        client_message(*reinterpret_cast<xcb_client_message_event_t*>(ev));
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        focus_changed(*reinterpret_cast<xcb_focus_in_event_t*>(ev), type == XCB_FOCUS_IN);
        break;
    case XCB_SELECTION_REQUEST:
        selection_request(*reinterpret_cast<xcb_selection_request_event_t*>(ev));
        break;
    case XCB_SELECTION_CLEAR: {
        auto& s = *reinterpret_cast<xcb_selection_clear_event_t*>(ev);
        if (Selection* sel = selection(s.selection)) {
            sel->owned = false;
            sel->text.clear();
        }
        break;
    }
    default:
        break;
    }
}

// Nothing more is asked of the window. The platform closes it as a signal
// closes the main frame.
void XcbDriver::destroyed_by_host(xcb_window_t xid) {
    for (auto& [id, w] : windows_) {
        // Its frame gone and the window not: a window manager that ended
        // has put it back on the root.
        if (w->parent == xid) w->parent_placed = false;
        if (w->xid != xid || w->destroyed) continue;
        // Sized or moved in the same breath: the close that follows saves
        // where the host's events put it last.
        report_geometry();
        w->destroyed = true;
        std::fprintf(stderr, "%s: another program destroyed one of its windows; closing it\n",
                     host::printable_program_name().c_str());
        if (last_focus_ == id) last_focus_ = 0;
        if (focus_ == id) focus_ = 0;
        w->unpushed.clear();
        HostEvent e;
        e.type = HostEvent::destroyed;
        e.surface = id;
        emit(e);
    }
}

// A real ConfigureNotify counts from the corner of the window's parent (the
// root, or a window manager's frame), one a window manager sent counts
// from the root's.
void XcbDriver::follow_configure(const xcb_configure_notify_event_t& c) {
    bool synthetic = c.response_type & 0x80;
    for (auto& [id, wp] : windows_) {
        HostWindow& w = *wp;
        if (w.destroyed) continue;
        if (c.window == w.xid) {
            if (synthetic) {
                // The window manager's word on where the window is on the root.
                w.parent_x = c.x + c.border_width - w.in_parent_x;
                w.parent_y = c.y + c.border_width - w.in_parent_y;
                w.parent_placed = true;
            } else {
                w.in_parent_x = c.x + c.border_width;
                w.in_parent_y = c.y + c.border_width;
            }
            if (c.width != w.width || c.height != w.height) {
                w.width = c.width;
                w.height = c.height;
                w.image_stale = true;
            }
        } else if (w.parent && c.window == w.parent) {
            w.parent_x = c.x + c.border_width;
            w.parent_y = c.y + c.border_width;
        } else {
            continue;
        }
        w.geometry_dirty = true;
    }
}

void XcbDriver::follow_reparent(const xcb_reparent_notify_event_t& r) {
    HostWindow* w = find_x(r.window);
    if (!w) return;
    int x = 0, y = 0;
    bool placed = told_position(*w, x, y);
    bool to_root = r.parent == root_;
    w->parent = to_root ? 0 : r.parent;
    w->placing = !to_root;
    w->in_parent_x = r.x;
    w->in_parent_y = r.y;
    w->parent_x = w->parent_y = 0;
    if (!to_root && !follow_frame(r.parent, w->parent_x, w->parent_y)) {
        // A frame that cannot be followed (gone already, or inside another
        // window): the window is taken to be where it was until the window
        // manager says where it is.
        w->parent_x = x - r.x;
        w->parent_y = y - r.y;
        w->parent_placed = placed;
    } else {
        w->parent_placed = true;
    }
    // Not where the window is yet: a window manager puts the frame in its
    // place next, and says so.
}

// So that where a window in a window manager's frame is stays known after
// another program destroys the window, when the server can no longer be
// asked, the frame's moves are followed too.
bool XcbDriver::follow_frame(xcb_window_t frame, int& x, int& y) {
    auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, frame), nullptr);
    if (!tree) return false;
    bool on_root = tree->parent == root_;
    std::free(tree);
    if (!on_root) return false;
    // Asked for before its place, so that no move falls in between.
    uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, frame, XCB_CW_EVENT_MASK, &events);
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, frame), nullptr);
    if (!g) return false;
    x = g->x + g->border_width;
    y = g->y + g->border_width;
    std::free(g);
    return true;
}

void XcbDriver::emit_state(HostWindow& w, SurfaceState s) {
    HostEvent e;
    e.type = HostEvent::state;
    e.surface = w.id;
    e.new_state = s;
    emit(e);
    // The platform now places the window where it thinks that state puts
    // it; the host's placement follows, and wins.
    w.known_valid = false;
    w.geometry_dirty = true;
}

// Only a window manager sets WM_STATE: the unmaps of a window manager that
// ends (at logout, say), or of our own hiding, are no minimise.
void XcbDriver::property_changed(const xcb_property_notify_event_t& p) {
    if (p.time) last_time_ = p.time;
    HostWindow* w = find_x(p.window);
    if (!w) {
        incr_progress(p);
        return;
    }
    if (p.atom == a_.wm_state) {
        std::vector<uint32_t> state = get_property32(w->xid, a_.wm_state, a_.wm_state, 2);
        if (state.empty() || !w->visible) return;
        if (state[0] == wm_iconic && w->state != SurfaceState::minimized) {
            w->before_minimized = w->state;
            w->state = SurfaceState::minimized;
            emit_state(*w, w->state);
        } else if (state[0] == wm_normal && w->state == SurfaceState::minimized) {
            w->state = w->before_minimized;
            emit_state(*w, w->state);
        }
    } else if (p.atom == a_.net_wm_state) {
        std::vector<uint32_t> states = get_property32(w->xid, a_.net_wm_state, XCB_ATOM_ATOM, 64);
        auto has = [&](xcb_atom_t a) { return std::find(states.begin(), states.end(), a) != states.end(); };
        bool maximized = has(a_.net_wm_state_max_vert) && has(a_.net_wm_state_max_horz);
        if (maximized && !w->wm_maximized) {
            w->wm_maximized = true;
            if (w->state == SurfaceState::normal) {
                w->state = SurfaceState::maximized;
                emit_state(*w, w->state);
            }
        } else if (!maximized && w->wm_maximized) {
            w->wm_maximized = false;
            if (w->state == SurfaceState::maximized) {
                w->state = SurfaceState::normal;
                emit_state(*w, w->state);
            }
        }
    }
}

void XcbDriver::client_message(const xcb_client_message_event_t& m) {
    HostWindow* w = find_x(m.window);
    if (!w || m.type != a_.wm_protocols || m.format != 32) return;
    if (m.data.data32[0] == a_.wm_delete_window) {
        // A move or size the host made just before is told first, so that
        // what the close saves is where the window is.
        report_geometry();
        HostEvent e;
        e.type = HostEvent::close;
        e.surface = w->id;
        emit(e);
    } else if (m.data.data32[0] == a_.net_wm_ping) {
        // Answered in its turn among the other events: a window manager
        // takes a late answer for a program that hangs.
        xcb_client_message_event_t pong = m;
        pong.response_type = XCB_CLIENT_MESSAGE;
        pong.window = root_;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&pong));
    }
}

// The focus a grab moves (a window manager's key, a menu of another
// program's) and the focus between a window and its inside are not the
// keyboard leaving. As the keyboard leaves, every key held is let go; as
// it comes, those held are pressed: told, not pressed or let go now.
void XcbDriver::focus_changed(const xcb_focus_in_event_t& f, bool in) {
    if (f.mode == XCB_NOTIFY_MODE_GRAB || f.mode == XCB_NOTIFY_MODE_UNGRAB) return;
    if (f.detail == XCB_NOTIFY_DETAIL_INFERIOR || f.detail == XCB_NOTIFY_DETAIL_POINTER) return;
    HostWindow* w = find_x(f.event);
    if (!w) return;
    HostEvent e;
    e.type = HostEvent::focus;
    e.surface = w->id;
    e.down = in;
    if (in) {
        focus_ = last_focus_ = w->id;
        emit(e);
        keys_told(w->id, true);
    } else {
        keys_told(w->id, false);
        if (focus_ == w->id) focus_ = 0;
        emit(e);
    }
}

void XcbDriver::mouse_button(const xcb_button_press_event_t& b, bool down) {
    if (down)
        user_acted(b.event, b.time);
    else
        last_time_ = b.time;
    HostWindow* w = find_x(b.event);
    if (!w) return;
    HostEvent e;
    e.surface = w->id;
    e.mods = platform_mods(b.state);
    e.x = b.event_x;
    e.y = w->height - 1 - b.event_y;
    // The wheel is buttons 4 (away from the user) and 5.
    if (b.detail == 4 || b.detail == 5) {
        if (!down) return;
        e.type = HostEvent::mouse_wheel;
        e.wheel = b.detail == 4 ? 1 : -1;
        emit(e);
        return;
    }
    // Left, right, middle are the platform's buttons 1, 2, 3.
    int button = b.detail == 1 ? 1 : b.detail == 3 ? 2 : b.detail == 2 ? 3 : 0;
    if (!button) return;
    uint32_t bit = 1u << button;
    if (down && button == 1 && start_host_size(*w, b.event_x, b.event_y)) return;
    if (down) {
        if (button == 1) press_x_ = b.event_x, press_y_ = b.event_y;
        buttons_down_ |= bit;
    } else {
        // Its press went to the window manager (a drag it took).
        if (!(buttons_down_ & bit)) return;
        buttons_down_ &= ~bit;
    }
    e.type = HostEvent::mouse_button;
    e.button = button;
    e.down = down;
    emit(e);
}

void XcbDriver::mouse_moved(const xcb_motion_notify_event_t& m) {
    HostWindow* w = find_x(m.event);
    if (!w) return;
    HostEvent e;
    e.type = HostEvent::mouse_move;
    e.surface = w->id;
    e.mods = platform_mods(m.state);
    e.x = m.event_x;
    e.y = w->height - 1 - m.event_y;
    // Only the latest position of a run of moves matters.
    if (!events_.empty() && events_.back().type == HostEvent::mouse_move && events_.back().surface == e.surface)
        events_.back() = e;
    else
        emit(e);
}

// Many host moves and sizes (a drag, a configure burst) come out as one
// move and one size, of where the window ended up.
void XcbDriver::report_geometry() {
    for (auto& [id, wp] : windows_) {
        HostWindow& w = *wp;
        if (!w.geometry_dirty || w.destroyed || w.placing) continue;
        w.geometry_dirty = false;
        int x = 0, y = 0;
        host_position(w, x, y);
        xcb_rectangle_t expect = to_host(w.known);
        if (w.known_valid && x == expect.x && y == expect.y && w.width == expect.width && w.height == expect.height)
            continue;
        // Compared in the platform's terms: a host window that grows down
        // keeps its top, but its bottom edge moves.
        Rect now = from_host(x, y, w.width, w.height);
        bool sized = !w.known_valid || w.width != expect.width || w.height != expect.height;
        bool moved = !w.known_valid || now.x0 != w.known.x0 || now.y0 != w.known.y0;
        HostEvent e;
        e.surface = id;
        if (sized) {
            e.type = HostEvent::resized;
            e.width = w.width;
            e.height = w.height;
            emit(e);
        }
        if (moved) {
            e.type = HostEvent::moved;
            e.x = now.x0;
            e.y = now.y0;
            emit(e);
        }
        w.known = now;
        w.known_valid = true;
    }
}

}  // namespace platform::xcb
