// The X driver's windows: creating them with what the window manager reads
// (ICCCM and EWMH properties), and applying what the program asks of them
// (placement, state, title, icon, stacking, modality, least size, and the
// moves and sizes handed to the window manager).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/cp437.h"
#include "drivers/hit_area.h"
#include "drivers/xcb/xcb_host.h"

namespace platform::xcb {

namespace {

// ICCCM's WM_NORMAL_HINTS and WM_HINTS flags and states.
enum : uint32_t {
    us_position = 1,
    min_size = 16,
    max_size = 32,
    input_hint = 1,
    state_hint = 2,
    window_group_hint = 64,
    normal_state = 1,
    iconic_state = 3,
};

// The directions of _NET_WM_MOVERESIZE, and "a normal application".
enum : uint32_t {
    size_topleft = 0,
    move_pointer = 8,
    size_keyboard = 9,
    move_keyboard = 10,
    from_application = 1,
};

}  // namespace

// The host counts y down from the top of the screen to the window's top
// edge; the platform counts up from the bottom to the window's bottom edge.
xcb_rectangle_t XcbDriver::to_host(const Rect& r) const {
    int h = screen_->height_in_pixels;
    return {static_cast<int16_t>(r.x0), static_cast<int16_t>(h - r.y1), static_cast<uint16_t>(std::max(1, r.width())),
            static_cast<uint16_t>(std::max(1, r.height()))};
}

Rect XcbDriver::from_host(int x, int y, int w, int h) const {
    int y0 = screen_->height_in_pixels - y - h;
    return {x, y0, x + w, y0 + h};
}

SurfaceId XcbDriver::create_surface(const SurfaceInfo& info) {
    SurfaceId id = ++last_id_;
    if (gone()) return id;
    auto w = std::make_unique<HostWindow>();
    w->id = id;
    w->kind = info.kind;
    w->known = info.desktop;
    w->in_task_list = info.in_task_list && info.kind != SurfaceKind::popup;
    xcb_rectangle_t r = to_host(info.desktop);
    w->width = r.width;
    w->height = r.height;
    w->in_parent_x = r.x;
    w->in_parent_y = r.y;
    w->asked = r;
    w->xid = xcb_generate_id(c_);
    bool popup = info.kind == SurfaceKind::popup;
    // No background: nothing is cleared before our pels come.
    uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
                      XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST, popup ? 1u : 0u, events};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w->xid, root_, r.x, r.y, r.width, r.height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);

    uint32_t protocols[] = {a_.wm_delete_window, a_.net_wm_ping};
    change_property(w->xid, a_.wm_protocols, XCB_ATOM_ATOM, 32, 2, protocols);
    uint32_t pid = static_cast<uint32_t>(getpid());
    change_property(w->xid, a_.net_wm_pid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // _NET_WM_PING is answered only for a client on a machine it can name.
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) == 0)
        change_property(w->xid, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
    // The desktop entry's StartupWMClass: the program's own name.
    std::string cls = std::string(program_invocation_short_name) + '\0' + program_invocation_short_name + '\0';
    change_property(w->xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, cls.size(), cls.data());
    // The platform draws every frame itself.
    uint32_t motif[] = {2, 0, 0, 0, 0};  // decorations given: none
    change_property(w->xid, a_.motif_wm_hints, a_.motif_wm_hints, 32, 5, motif);
    uint32_t type = popup ? a_.net_wm_window_type_popup_menu : a_.net_wm_window_type_normal;
    change_property(w->xid, a_.net_wm_window_type, XCB_ATOM_ATOM, 32, 1, &type);
    if (!w->in_task_list) w->net_state.push_back(a_.net_wm_state_skip_taskbar);
    write_size_hints(*w, w->width, w->height);
    windows_[id] = std::move(w);
    return id;
}

// A window another program destroyed is not asked for anything more.
void XcbDriver::release(HostWindow& w) {
    free_image(w.image);
    if (!w.destroyed && !w.server_lost) xcb_destroy_window(c_, w.xid);
}

void XcbDriver::destroy_surface(SurfaceId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    std::erase_if(events_, [id](const HostEvent& e) { return e.surface == id; });
    if (last_focus_ == id) last_focus_ = 0;
    if (focus_ == id) {
        // Its FocusOut finds no window: the keys held are told let go here,
        // to nobody, and told pressed where the keyboard goes next.
        focus_ = 0;
        keys_down_.clear();
        pressed_chars_.clear();
    }
    if (!gone()) {
        release(*it->second);
        xcb_flush(c_);
    }
    windows_.erase(it);
}

// Without decorations from the window manager, a window it may size says
// how small it may get; one it may not says its size is the only one.
void XcbDriver::write_size_hints(HostWindow& w, int width, int height) {
    if (w.kind == SurfaceKind::popup) return;
    uint32_t hints[18] = {};
    bool sizeable = w.border > 0;
    hints[0] = us_position | min_size | (sizeable ? 0u : uint32_t{max_size});
    hints[1] = static_cast<uint32_t>(w.in_parent_x);
    hints[2] = static_cast<uint32_t>(w.in_parent_y);
    hints[5] = static_cast<uint32_t>(sizeable ? w.min_width : width);
    hints[6] = static_cast<uint32_t>(sizeable ? w.min_height : height);
    hints[7] = static_cast<uint32_t>(width);
    hints[8] = static_cast<uint32_t>(height);
    change_property(w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

// All the program's windows are one group, led by the window that is never
// shown, as SDL groups its windows: a window manager keeps a group's
// windows together and gives the keyboard on within it.
void XcbDriver::write_wm_hints(HostWindow& w) {
    uint32_t hints[9] = {input_hint | state_hint | window_group_hint, 1,
                         w.state == SurfaceState::minimized ? iconic_state : normal_state};
    hints[8] = keeper_;
    change_property(w.xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
}

// A window that is not mapped yet has its states read when the window
// manager takes it; a mapped one asks the window manager to change them.
void XcbDriver::ask_net_state(HostWindow& w, xcb_atom_t state, bool on) {
    auto at = std::find(w.net_state.begin(), w.net_state.end(), state);
    if (on && at == w.net_state.end()) w.net_state.push_back(state);
    if (!on && at != w.net_state.end()) w.net_state.erase(at);
    if (!w.mapped) change_property(w.xid, a_.net_wm_state, XCB_ATOM_ATOM, 32, w.net_state.size(), w.net_state.data());
    if (w.visible) send_to_root(w.xid, a_.net_wm_state, {on ? 1u : 0u, state, 0, from_application});
}

void XcbDriver::show_surface(SurfaceId id, bool visible) {
    HostWindow* w = find(id);
    if (!w || w->visible == visible) return;
    w->visible = visible;
    if (visible) {
        write_wm_hints(*w);
        change_property(w->xid, a_.net_wm_state, XCB_ATOM_ATOM, 32, w->net_state.size(), w->net_state.data());
        xcb_map_window(c_, w->xid);
        // Without a window manager nobody gives a new window the keyboard.
        // A pull-down never takes it: its keys go to the window it belongs to.
        if (w->kind != SurfaceKind::popup && !window_manager())
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, w->xid, XCB_CURRENT_TIME);
        xcb_flush(c_);
        return;
    }
    // Withdrawn, as ICCCM has it: the window manager is told by a
    // synthetic unmap as well, in case the window was iconic.
    xcb_unmap_window(c_, w->xid);
    xcb_unmap_notify_event_t u{};
    u.response_type = XCB_UNMAP_NOTIFY;
    u.event = root_;
    u.window = w->xid;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&u));
    // Gone from the screen now, even if the program does not wait for
    // events again for a while (a box closed while a drive hangs).
    xcb_flush(c_);
}

void XcbDriver::set_title(SurfaceId id, std::string_view cp437) {
    HostWindow* w = find(id);
    if (!w) return;
    std::string utf8 = cp437_to_utf8(cp437);
    change_property(w->xid, a_.net_wm_name, a_.utf8_string, 8, utf8.size(), utf8.data());
    // For the older readers of WM_NAME.
    std::string old = latin1_from_utf8(utf8);
    change_property(w->xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, old.size(), old.data());
}

// Icons come as pointer_argb gives them, alpha in the top byte: already
// the ARGB that _NET_WM_ICON holds, only the rows are the other way up.
void XcbDriver::set_icon(SurfaceId id, const Surface* image) {
    HostWindow* w = find(id);
    if (!w || !image || image->width <= 0 || image->height <= 0) return;
    std::vector<uint32_t> icon{static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height)};
    for (int y = image->height - 1; y >= 0; --y) icon.insert(icon.end(), image->row(y), image->row(y) + image->width);
    change_property(w->xid, a_.net_wm_icon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
}

// Where the events read so far put the window: what the server says now
// can be ahead of them, a place the window only passes through. The server
// is asked when they cannot tell.
void XcbDriver::host_position(HostWindow& w, int& x, int& y) {
    if (told_position(w, x, y)) return;
    if (!w.server_lost) {
        auto cookie = xcb_translate_coordinates(c_, w.xid, root_, 0, 0);
        if (auto* r = xcb_translate_coordinates_reply(c_, cookie, nullptr)) {
            x = r->dst_x;
            y = r->dst_y;
            std::free(r);
            return;
        }
    }
    x = w.in_parent_x, y = w.in_parent_y;
}

bool XcbDriver::told_position(const HostWindow& w, int& x, int& y) const {
    if (!w.parent_placed) return false;
    x = w.parent_x + w.in_parent_x;
    y = w.parent_y + w.in_parent_y;
    return true;
}

// A request is left out only when the window is there by the host's events
// and by what we asked last: the platform may ask for a place on its way
// (a size whose move is still to come) and for the right one right after,
// before the server or a window manager has carried the first one out.
void XcbDriver::place(HostWindow& w, const Rect& r) {
    xcb_rectangle_t h = to_host(r);
    uint16_t mask = 0;
    uint32_t values[4];
    int n = 0;
    int x = 0, y = 0;
    host_position(w, x, y);
    if (x != h.x || y != h.y || w.asked.x != h.x || w.asked.y != h.y) {
        mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        values[n++] = static_cast<uint32_t>(h.x);
        values[n++] = static_cast<uint32_t>(h.y);
    }
    if (w.width != h.width || w.height != h.height || w.asked.width != h.width || w.asked.height != h.height) {
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        values[n++] = h.width;
        values[n++] = h.height;
        // A window the window manager may not size would keep its old size.
        if (w.border <= 0) write_size_hints(w, h.width, h.height);
    }
    w.asked = h;
    if (!mask) return;
    xcb_configure_window(c_, w.xid, mask, values);
    settle(w);
}

// A window manager carries a move or size out a little later, and the
// events it makes on the way would come back as the user's: they are
// awaited, briefly, so that afterwards the events have the window where it
// ended up.
void XcbDriver::settle(HostWindow& w) {
    using steady = std::chrono::steady_clock;
    SurfaceId id = w.id;
    auto there = [&](HostWindow& v) {
        int x = 0, y = 0;
        return told_position(v, x, y) && x == v.asked.x && y == v.asked.y && v.width == v.asked.width &&
               v.height == v.asked.height;
    };
    auto end = steady::now() + std::chrono::milliseconds(100);
    xcb_flush(c_);
    for (;;) {
        while (xcb_generic_event_t* e = next_event()) {
            translate(e);
            std::free(e);
            HostWindow* now = find(id);
            if (!now || there(*now)) return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady::now()).count();
        if (left <= 0 || gone()) return;
        pollfd p{fd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(left));
    }
}

// Maximised is the usable part of the screen (without panels), which is
// smaller than the desktop the platform maximises to; the difference goes
// back to the platform as a move and a size.
void XcbDriver::place_maximized(HostWindow& w) {
    std::vector<uint32_t> area = get_property32(root_, a_.net_workarea, XCB_ATOM_CARDINAL, 4);
    if (area.size() < 4 || area[2] == 0 || area[3] == 0)
        area = {0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
    place(w, from_host(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                       static_cast<int>(area[3])));
    w.geometry_dirty = true;
}

void XcbDriver::set_geometry(SurfaceId id, const Rect& desktop) {
    HostWindow* w = find(id);
    if (!w) return;
    w->known = desktop;
    w->known_valid = true;
    if (w->state == SurfaceState::maximized)
        place_maximized(*w);
    else
        place(*w, desktop);
}

// ICCCM's iconify: the window manager is asked, never told.
void XcbDriver::minimize(HostWindow& w) { send_to_root(w.xid, a_.wm_change_state, {iconic_state}); }

void XcbDriver::set_state(SurfaceId id, SurfaceState s) {
    HostWindow* w = find(id);
    if (!w || w->state == s) return;
    if (s == SurfaceState::minimized) {
        w->before_minimized = w->state;
        w->state = s;
        if (w->visible) minimize(*w);
        return;
    }
    bool was_minimized = w->state == SurfaceState::minimized;
    w->state = s;
    if (w->wm_maximized) {
        w->wm_maximized = false;
        ask_net_state(*w, a_.net_wm_state_max_vert, false);
        ask_net_state(*w, a_.net_wm_state_max_horz, false);
    }
    if (was_minimized && w->visible) {
        // Mapped again, an iconic window is the window manager's to bring back.
        xcb_map_window(c_, w->xid);
        activate(*w);
    }
    if (s == SurfaceState::maximized) place_maximized(*w);
    // Restored: the platform places the window next.
}

// A window manager that keeps windows from taking the focus from the user
// weighs the request by the time of the last key or button pressed in the
// window (_NET_WM_USER_TIME), as SDL tells it.
void XcbDriver::activate(HostWindow& w) {
    send_to_root(w.xid, a_.net_active_window, {from_application, w.user_time, 0});
}

void XcbDriver::user_acted(xcb_window_t in, xcb_timestamp_t time) {
    last_time_ = time;
    HostWindow* w = find_x(in);
    if (!w || w->user_time == time) return;
    w->user_time = time;
    change_property(w->xid, a_.net_wm_user_time, XCB_ATOM_CARDINAL, 32, 1, &time);
}

// The keyboard goes along when it was in a window of ours that has just
// been hidden (a box that closed): without a window manager nobody else
// would give it on, and with one it might go to any window.
void XcbDriver::raise(SurfaceId id) {
    HostWindow* w = find(id);
    if (!w) return;
    uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, w->xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    if (w->mapped && w->kind != SurfaceKind::popup) activate(*w);
    // The window that had the keyboard last, hidden since; the keyboard
    // not in another one of ours meanwhile.
    auto had = windows_.find(last_focus_);
    if (had == windows_.end() || had->second.get() == w || had->second->visible || !w->visible ||
        w->kind == SurfaceKind::popup || (focus_ && focus_ != last_focus_))
        return;
    auto cookie = xcb_get_window_attributes(c_, w->xid);
    if (auto* a = xcb_get_window_attributes_reply(c_, cookie, nullptr)) {
        if (a->map_state == XCB_MAP_STATE_VIEWABLE)
            xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w->xid, last_time_);
        std::free(a);
    }
}

// Only hints to the window manager: the platform itself refuses input to
// the windows a modal one disables. An owned window that is not modal (the
// help read over a box) is no transient of its owner: a window manager
// would give the owner the keyboard when it closes, where the platform
// gives it on itself.
void XcbDriver::set_modal(SurfaceId id, SurfaceId owner, bool system_modal) {
    HostWindow* w = find(id);
    if (!w) return;
    if (HostWindow* o = find(owner); o && w->owner != owner) {
        w->owner = owner;
        change_property(w->xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &o->xid);
    }
    if (!w->modal) {
        w->modal = true;
        ask_net_state(*w, a_.net_wm_state_modal, true);
    }
    if (system_modal) set_above(id, true);
    raise(id);
}

void XcbDriver::set_above(SurfaceId id, bool above) {
    HostWindow* w = find(id);
    if (!w || w->above == above) return;
    w->above = above;
    ask_net_state(*w, a_.net_wm_state_above, above);
}

void XcbDriver::set_minimum_size(SurfaceId id, int width, int height) {
    HostWindow* w = find(id);
    if (!w || w->kind == SurfaceKind::popup) return;
    width = std::max(1, width), height = std::max(1, height);
    if (w->min_width == width && w->min_height == height) return;
    w->min_width = width;
    w->min_height = height;
    write_size_hints(*w, w->asked.width, w->asked.height);
}

void XcbDriver::set_sizing_border(SurfaceId id, int border, int corner) {
    HostWindow* w = find(id);
    if (!w || w->kind == SurfaceKind::popup) return;
    bool was = w->border > 0;
    w->border = border;
    w->corner = corner;
    // A window manager sizes only windows that say they can be sized.
    if (was != (border > 0)) write_size_hints(*w, w->asked.width, w->asked.height);
}

// Our hold on the pointer (the press's own) is let go so that the window
// manager can take it.
bool XcbDriver::host_move(SurfaceId id, HostMove how) {
    HostWindow* w = find(id);
    if (!w || !wm_supports(a_.net_wm_moveresize)) return false;
    auto cookie = xcb_query_pointer(c_, w->xid);
    auto* p = xcb_query_pointer_reply(c_, cookie, nullptr);
    if (!p) return false;
    int root_x = p->root_x, root_y = p->root_y, x = p->win_x, y = p->win_y;
    std::free(p);
    bool drag = how == HostMove::drag;
    if (drag) {
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
        // A drag starts where the press was, so the pels pressed on stay
        // under the pointer, which has moved on a little since.
        root_x += press_x_ - x;
        root_y += press_y_ - y;
    }
    uint32_t direction = drag ? move_pointer : how == HostMove::keyboard_move ? move_keyboard : size_keyboard;
    send_to_root(w->xid, a_.net_wm_moveresize, {static_cast<uint32_t>(root_x), static_cast<uint32_t>(root_y),
                                                 direction, drag ? 1u : 0u, from_application});
    xcb_flush(c_);
    if (drag && (buttons_down_ & 2u)) {
        // The real release goes to the window manager.
        buttons_down_ &= ~2u;
        HostEvent e;
        e.type = HostEvent::mouse_button;
        e.surface = id;
        e.button = 1;
        e.down = false;
        e.x = press_x_;
        e.y = w->height - 1 - press_y_;
        emit(e);
    }
    return true;
}

// A press on the sizing border sizes the window through the window manager.
bool XcbDriver::start_host_size(HostWindow& w, int x, int y) {
    static const HitArea order[] = {HitArea::top_left,     HitArea::top,         HitArea::top_right,
                                    HitArea::right,        HitArea::bottom_right, HitArea::bottom,
                                    HitArea::bottom_left,  HitArea::left};
    if (w.kind == SurfaceKind::popup || w.border <= 0) return false;
    HitArea area = hit_area(w.border, w.corner, w.width, w.height, x, w.height - 1 - y);
    if (area == HitArea::client) return false;
    if (wm_supports(a_.net_wm_moveresize)) {
        auto cookie = xcb_query_pointer(c_, w.xid);
        if (auto* p = xcb_query_pointer_reply(c_, cookie, nullptr)) {
            uint32_t direction = size_topleft + static_cast<uint32_t>(std::find(std::begin(order), std::end(order), area) -
                                                                      std::begin(order));
            xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
            send_to_root(w.xid, a_.net_wm_moveresize, {static_cast<uint32_t>(p->root_x),
                                                       static_cast<uint32_t>(p->root_y), direction, 1,
                                                       from_application});
            std::free(p);
        }
    }
    return true;
}

}  // namespace platform::xcb
