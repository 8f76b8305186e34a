// The X driver's life (the connection, what the server must offer, and the
// end), what it asks of the server in passing (atoms, properties, the
// window manager's support), its errors, and the bell.
#include "drivers/xcb/xcb_driver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "drivers/desktop_scale.h"
#include "drivers/sound/sound.h"
#include "drivers/xcb/xcb_host.h"
#include "host/printable.h"

namespace platform {

std::unique_ptr<Driver> make_xcb_driver(std::string& error) {
    auto d = std::make_unique<xcb::XcbDriver>();
    if (!d->open(error)) return nullptr;
    return d;
}

}  // namespace platform

namespace platform::xcb {

namespace {

template <typename Reply>
struct Freed {
    Reply* r;
    explicit Freed(Reply* reply) : r(reply) {}
    ~Freed() { std::free(r); }
    Reply* operator->() const { return r; }
    explicit operator bool() const { return r != nullptr; }
};

// The names Xlib gives the core protocol's errors.
const char* error_name(uint8_t code) {
    static const char* const names[] = {"",         "BadRequest", "BadValue",    "BadWindow",     "BadPixmap",
                                        "BadAtom",  "BadCursor",  "BadFont",     "BadMatch",      "BadDrawable",
                                        "BadAccess", "BadAlloc",  "BadColor",    "BadGC",         "BadIDChoice",
                                        "BadName",  "BadLength",  "BadImplementation"};
    return code < std::size(names) ? names[code] : "an extension's error";
}

double xft_dpi(xcb_connection_t* c, xcb_window_t root) {
    auto cookie = xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1 << 16);
    Freed reply(xcb_get_property_reply(c, cookie, nullptr));
    if (!reply || reply->format != 8) return 0;
    std::string res(static_cast<const char*>(xcb_get_property_value(reply.r)),
                    static_cast<size_t>(xcb_get_property_value_length(reply.r)));
    for (size_t at = 0; at < res.size();) {
        if (res.compare(at, 8, "Xft.dpi:") == 0) return std::strtod(res.c_str() + at + 8, nullptr);
        size_t nl = res.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return 0;
}

}  // namespace

bool XcbDriver::open(std::string& error) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no display: DISPLAY is not set";
        return false;
    }
    int screen_number = 0;
    c_ = xcb_connect(display, &screen_number);
    if (xcb_connection_has_error(c_)) {
        error = "cannot open the display " + std::string(display);
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c_);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;
    root_ = screen_->root;

    // The pels go to the server as the platform holds them: 32 bits of
    // 0x00RRGGBB in the server's byte order. Other screens SDL converts for.
    bool formats = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24 && f.data->bits_per_pixel == 32) formats = true;
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen_->root_visual) visual = v.data;
    if (!formats || screen_->root_depth != 24 || !visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        error = "the display's pels are not 24-bit true colour";
        return false;
    }

    // Asked for all at once: one wait for the server, not one for each.
    struct Named {
        xcb_atom_t* atom;
        const char* name;
    } const atoms[] = {
        {&a_.wm_protocols, "WM_PROTOCOLS"},
        {&a_.wm_delete_window, "WM_DELETE_WINDOW"},
        {&a_.wm_state, "WM_STATE"},
        {&a_.wm_change_state, "WM_CHANGE_STATE"},
        {&a_.net_wm_ping, "_NET_WM_PING"},
        {&a_.net_wm_pid, "_NET_WM_PID"},
        {&a_.net_wm_user_time, "_NET_WM_USER_TIME"},
        {&a_.net_wm_name, "_NET_WM_NAME"},
        {&a_.net_wm_icon, "_NET_WM_ICON"},
        {&a_.net_wm_state, "_NET_WM_STATE"},
        {&a_.net_wm_state_above, "_NET_WM_STATE_ABOVE"},
        {&a_.net_wm_state_modal, "_NET_WM_STATE_MODAL"},
        {&a_.net_wm_state_skip_taskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
        {&a_.net_wm_state_max_vert, "_NET_WM_STATE_MAXIMIZED_VERT"},
        {&a_.net_wm_state_max_horz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
        {&a_.net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
        {&a_.net_wm_window_type_normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {&a_.net_wm_window_type_popup_menu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
        {&a_.net_wm_moveresize, "_NET_WM_MOVERESIZE"},
        {&a_.net_supported, "_NET_SUPPORTED"},
        {&a_.net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
        {&a_.net_active_window, "_NET_ACTIVE_WINDOW"},
        {&a_.net_workarea, "_NET_WORKAREA"},
        {&a_.motif_wm_hints, "_MOTIF_WM_HINTS"},
        {&a_.utf8_string, "UTF8_STRING"},
        {&a_.clipboard, "CLIPBOARD"},
        {&a_.targets, "TARGETS"},
        {&a_.incr, "INCR"},
        {&a_.text, "TEXT"},
        {&a_.text_plain_utf8, "text/plain;charset=utf-8"},
        {&a_.orvane_selection, "ORVANE_SELECTION"},
    };
    std::vector<xcb_intern_atom_cookie_t> asked;
    for (const Named& n : atoms)
        asked.push_back(xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(n.name)), n.name));
    for (size_t i = 0; i < asked.size(); ++i) {
        Freed reply(xcb_intern_atom_reply(c_, asked[i], nullptr));
        *atoms[i].atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    clipboard_.name = a_.clipboard;
    primary_.name = XCB_ATOM_PRIMARY;

    // Shared memory for the pels, where the server is on this machine and
    // lets us; plain requests otherwise.
    if (const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c_, &xcb_shm_id); shm && shm->present) {
        Freed v(xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr));
        shm_ok_ = static_cast<bool>(v);
    }
    max_request_bytes_ = xcb_get_maximum_request_length(c_) * 4;

    // Unmapped, never shown: owns the selections and reads other owners'.
    keeper_ = xcb_generate_id(c_);
    uint32_t keeper_events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, keeper_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &keeper_events);

    if (!open_keyboard()) {
        error = "the display has no keyboard extension (XKB)";
        return false;
    }

    fd_ = xcb_get_file_descriptor(c_);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }

    double hdpi = screen_->width_in_millimeters > 0
                      ? screen_->width_in_pixels * 25.4 / screen_->width_in_millimeters
                      : 0;
    scale_ = choose_scale(std::getenv("GDK_SCALE"), xft_dpi(c_, root_), hdpi);
    xcb_flush(c_);
    return !xcb_connection_has_error(c_);
}

// Usually run by exit(), after the program has ended. The server throws away
// what the connection made.
XcbDriver::~XcbDriver() {
    if (!c_) return;
    bool lost = lost_.load();
    for (auto& [id, w] : windows_) free_image(w->image);
    windows_.clear();
    for (xcb_generic_event_t* e : deferred_) std::free(e);
    xkb_compose_state_unref(compose_);
    xkb_compose_table_unref(compose_table_);
    xkb_state_unref(key_state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(xkb_);
    if (!lost) xcb_disconnect(c_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

bool XcbDriver::gone() {
    if (lost_.load(std::memory_order_relaxed)) return true;
    bool broken = xcb_connection_has_error(c_) != 0;
    if (!broken && fd_ >= 0) {
        pollfd p{fd_, POLLRDHUP, 0};
        broken = poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL));
    }
    if (!broken || lost_.exchange(true)) return broken;
    const char* name = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: lost the connection to the display %s; closing\n",
                 host::printable_program_name().c_str(), host::printable(name ? name : "").c_str());
    host_lost();
    return true;
}

// Errors come from windows that go while we still use them: ours destroyed
// by another program (xdotool windowclose, a window manager that crashed),
// or another program's that asked for our selection and went before the
// answer. A DestroyNotify tells of ours.
void XcbDriver::server_error(const xcb_generic_error_t& e) {
    if (e.error_code == XCB_WINDOW || e.error_code == XCB_DRAWABLE) return;
    // The keyboard given to a window that was unmapped in between.
    if (e.error_code == XCB_MATCH && e.major_code == XCB_SET_INPUT_FOCUS) return;
    unsigned kind = unsigned(e.error_code) << 16 | unsigned(e.major_code) << 8 | e.minor_code;
    if (std::find(errors_told_.begin(), errors_told_.end(), kind) != errors_told_.end()) return;
    errors_told_.push_back(kind);
    bool ours = false;
    for (auto& [id, w] : windows_) ours |= w->xid == e.resource_id;
    std::fprintf(stderr, "%s: the X server refused a request (%s, request %d.%d) for %s 0x%x; going on\n",
                 host::printable_program_name().c_str(), error_name(e.error_code), e.major_code, e.minor_code,
                 ours ? "window" : "resource", e.resource_id);
}

void XcbDriver::change_property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format, size_t count,
                                const void* data) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, property, type, static_cast<uint8_t>(format),
                        static_cast<uint32_t>(count), data);
}

std::vector<uint32_t> XcbDriver::get_property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                                uint32_t longs) {
    auto cookie = xcb_get_property(c_, 0, w, property, type, 0, longs);
    Freed reply(xcb_get_property_reply(c_, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.r));
    return {v, v + xcb_get_property_value_length(reply.r) / 4};
}

void XcbDriver::send_to_root(xcb_window_t about, xcb_atom_t type, std::initializer_list<uint32_t> data) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = about;
    m.type = type;
    std::copy(data.begin(), data.end(), m.data.data32);
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

// Whether a window manager runs, as EWMH has it say: the root names a
// window of its own that names itself too.
bool XcbDriver::window_manager() {
    std::vector<uint32_t> check = get_property32(root_, a_.net_supporting_wm_check, XCB_ATOM_WINDOW, 1);
    if (check.empty()) return false;
    std::vector<uint32_t> self = get_property32(check[0], a_.net_supporting_wm_check, XCB_ATOM_WINDOW, 1);
    return !self.empty() && self[0] == check[0];
}

// Whether the running window manager lists the atom in _NET_SUPPORTED.
bool XcbDriver::wm_supports(xcb_atom_t wanted) {
    std::vector<uint32_t> supported = get_property32(root_, a_.net_supported, XCB_ATOM_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), wanted) != supported.end();
}

// Through the sound server or card when there is one; else the bell, whose
// pitch and length are the whole server's: set for the beep, then put back.
// xcb's connection may be used from any thread.
void XcbDriver::beep(unsigned hz, unsigned ms) {
    if (ms == 0 || sound::play_tone(hz, ms)) return;
    std::lock_guard lock(bell_lock_);
    if (!lost_.load() && !xcb_connection_has_error(c_)) {
        Freed old(xcb_get_keyboard_control_reply(c_, xcb_get_keyboard_control(c_), nullptr));
        // Events that came while this thread waited for the answer are in
        // xcb's queue now, where the waiting thread does not see them.
        wake();
        uint32_t set[] = {hz, ms};
        xcb_change_keyboard_control(c_, XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, set);
        xcb_bell(c_, 0);
        xcb_flush(c_);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (old) {
            uint32_t back[] = {old->bell_pitch, old->bell_duration};
            xcb_change_keyboard_control(c_, XCB_KB_BELL_PITCH | XCB_KB_BELL_DURATION, back);
            xcb_flush(c_);
        }
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void XcbDriver::alarm(AlarmKind kind) {
    for (const sound::Tone& t : sound::alarm_tones(kind)) beep(t.hz, t.ms);
}

HostWindow* XcbDriver::find(SurfaceId id) {
    if (gone()) return nullptr;
    auto it = windows_.find(id);
    return it == windows_.end() || it->second->destroyed ? nullptr : it->second.get();
}

HostWindow* XcbDriver::find_x(xcb_window_t xid) {
    if (!xid) return nullptr;
    for (auto& [id, w] : windows_)
        if (w->xid == xid && !w->destroyed) return w.get();
    return nullptr;
}

}  // namespace platform::xcb
