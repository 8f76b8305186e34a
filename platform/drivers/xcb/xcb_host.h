// The X driver: one X window per desktop-level surface, on a connection of
// libxcb's, drawn from the platform's buffers. Its parts live in separate
// files (windows, presenting, events and waiting, keys, selections); this
// is what they share. Everything but wake() and beep() runs on the thread
// that drives the host.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/driver.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace platform::xcb {

// Host pels: x, y from the window's top left corner.
struct HostRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// What the server shows of a window, in the server's own pel layout (32-bit
// 0x00RRGGBB, rows from the top): changes are found by comparing the
// platform's buffer with it. In shared memory where the server allows it.
struct Image {
    uint32_t* pels = nullptr;
    int width = 0, height = 0;
    uint32_t shm_seg = 0;  // 0: plain memory, sent with PutImage
    int shm_id = -1;
    uint32_t* row(int y) const { return pels + static_cast<size_t>(y) * width; }
};

struct HostWindow {
    SurfaceId id = 0;
    xcb_window_t xid = 0;
    SurfaceKind kind = SurfaceKind::frame;
    SurfaceId owner = 0;  // the one it is modal for
    bool in_task_list = true;
    int width = 1, height = 1;  // as the server last said

    // Presenting. `source` is the platform's buffer: it lives as long as
    // the surface does.
    Image image;
    bool image_stale = true;
    const Surface* source = nullptr;
    std::vector<HostRect> unpushed;  // copied into `image`, not yet shown
    std::chrono::steady_clock::time_point next_push{};

    // What the program asked for.
    bool visible = false;
    bool mapped = false;  // the server says so
    SurfaceState state = SurfaceState::normal;
    SurfaceState before_minimized = SurfaceState::normal;
    bool wm_maximized = false;  // maximised by the window manager, not by us
    std::vector<xcb_atom_t> net_state;  // the _NET_WM_STATE we ask for
    bool above = false;
    bool modal = false;
    int border = 0, corner = 0;  // the sizing border, and how far its corners reach
    int min_width = 1, min_height = 1;
    xcb_timestamp_t user_time = 0;  // of the last key or button pressed in it

    // The placement the platform believes; host changes that differ from it
    // go back as events.
    Rect known;
    bool known_valid = true;
    bool geometry_dirty = false;
    // In a window manager's new frame, not yet shown: the frame passes
    // through places (its corner at 0, 0) before the window manager puts it
    // where the window goes, and those are not told.
    bool placing = false;
    // Where we last asked the window to be: until the server has carried
    // that out, it is no reason to leave a later request out.
    xcb_rectangle_t asked{};

    bool destroyed = false;    // by another program: nothing is asked of it any more
    bool server_lost = false;  // the same, seen ahead of the events before it

    // Where the host's own events put the window, followed one by one: once
    // another program has destroyed it the server can no longer be asked.
    // The inside of the parent on the root, and the window's inside in the
    // parent.
    xcb_window_t parent = 0;  // 0: the root
    bool parent_placed = true;
    int parent_x = 0, parent_y = 0;
    int in_parent_x = 0, in_parent_y = 0;
};

// A selection of ours being read by another program a piece at a time.
struct IncrSend {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0, type = 0;
    std::string data;
    size_t sent = 0;
    bool done = false;  // the empty piece that ends it has gone
    std::chrono::steady_clock::time_point last{};
};

struct Atoms {
    xcb_atom_t wm_protocols, wm_delete_window, wm_state, wm_change_state;
    xcb_atom_t net_wm_ping, net_wm_pid, net_wm_user_time, net_wm_name, net_wm_icon, net_wm_state,
        net_wm_state_above, net_wm_state_modal, net_wm_state_skip_taskbar, net_wm_state_max_vert,
        net_wm_state_max_horz, net_wm_window_type, net_wm_window_type_normal, net_wm_window_type_popup_menu,
        net_wm_moveresize, net_supported, net_supporting_wm_check, net_active_window, net_workarea, motif_wm_hints;
    xcb_atom_t utf8_string, clipboard, targets, incr, text, text_plain_utf8, orvane_selection;
};

// Text for the readers that know no UTF-8: what Latin-1 lacks is '?'.
std::string latin1_from_utf8(std::string_view utf8);

class XcbDriver : public Driver {
public:
    XcbDriver() = default;
    ~XcbDriver() override;
    bool open(std::string& error);

    const char* name() const override { return "xcb"; }
    Rect desktop() const override { return {0, 0, screen_->width_in_pixels, screen_->height_in_pixels}; }
    double scale() const override { return scale_; }

    // xcb_windows.cpp.
    SurfaceId create_surface(const SurfaceInfo& info) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view cp437) override;
    void set_icon(SurfaceId id, const Surface* image) override;
    void set_geometry(SurfaceId id, const Rect& desktop) override;
    void set_state(SurfaceId id, SurfaceState s) override;
    void raise(SurfaceId id) override;
    void set_modal(SurfaceId id, SurfaceId owner, bool system_modal) override;
    void set_sizing_border(SurfaceId id, int border, int corner) override;
    void set_minimum_size(SurfaceId id, int width, int height) override;
    void set_above(SurfaceId id, bool above) override;
    bool host_move(SurfaceId id, HostMove how) override;

    // xcb_present.cpp.
    void present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) override;

    // xcb_events.cpp.
    bool poll_event(HostEvent& e) override;
    void wait(Clock& clock, Millis deadline) override;
    void wake() override;
    void set_text_input(bool on) override { text_input_ = on; }

    // xcb_selection.cpp.
    void set_clipboard_text(std::string_view utf8) override;
    std::string clipboard_text() override;
    void set_primary_selection(std::string_view utf8) override;

    void beep(unsigned hz, unsigned ms) override;
    void alarm(AlarmKind kind) override;

private:
    // Neither finds a window another program destroyed.
    HostWindow* find(SurfaceId id);
    HostWindow* find_x(xcb_window_t xid);

    // The connection gone (xcb_driver.cpp): from then on nothing more is
    // asked of the server. Says so once, and has the platform close.
    bool gone();
    // An error the server sent: about a window already gone nothing is
    // said, any other kind is told on one line, once.
    void server_error(const xcb_generic_error_t& e);
    bool wm_supports(xcb_atom_t atom);
    bool window_manager();
    void change_property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format, size_t count,
                         const void* data);
    std::vector<uint32_t> get_property32(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t longs);
    void send_to_root(xcb_window_t about, xcb_atom_t type, std::initializer_list<uint32_t> data);

    // Windows (xcb_windows.cpp). Host coordinates count from the top.
    xcb_rectangle_t to_host(const Rect& r) const;
    Rect from_host(int x, int y, int w, int h) const;
    void place(HostWindow& w, const Rect& r);
    void settle(HostWindow& w);
    void place_maximized(HostWindow& w);
    void host_position(HostWindow& w, int& x, int& y);
    bool told_position(const HostWindow& w, int& x, int& y) const;
    void write_size_hints(HostWindow& w, int width, int height);
    void write_wm_hints(HostWindow& w);
    void ask_net_state(HostWindow& w, xcb_atom_t state, bool on);
    void release(HostWindow& w);
    bool start_host_size(HostWindow& w, int x, int y);
    void minimize(HostWindow& w);
    void activate(HostWindow& w);
    void user_acted(xcb_window_t in, xcb_timestamp_t time);

    // Presenting (xcb_present.cpp).
    bool fresh_image(HostWindow& w);
    void free_image(Image& image);
    void copy_rect(HostWindow& w, const Rect& r);
    void copy_changes(HostWindow& w, const Rect& r);
    void push(HostWindow& w);
    void push_due();
    int ms_to_next_push() const;  // -1: nothing waits
    void add_unpushed(HostWindow& w, const HostRect& r);

    // Events (xcb_events.cpp).
    void pump();
    xcb_generic_event_t* next_event();
    void see_destroys_ahead(const std::vector<xcb_generic_event_t*>& batch);
    void translate(xcb_generic_event_t* ev);
    void follow_configure(const xcb_configure_notify_event_t& c);
    void follow_reparent(const xcb_reparent_notify_event_t& r);
    bool follow_frame(xcb_window_t frame, int& x, int& y);
    void destroyed_by_host(xcb_window_t xid);
    void property_changed(const xcb_property_notify_event_t& p);
    void client_message(const xcb_client_message_event_t& m);
    void focus_changed(const xcb_focus_in_event_t& f, bool in);
    void mouse_button(const xcb_button_press_event_t& b, bool down);
    void mouse_moved(const xcb_motion_notify_event_t& m);
    void report_geometry();
    void emit(const HostEvent& e) { events_.push_back(e); }
    void emit_state(HostWindow& w, SurfaceState s);

    // Keys (xcb_typing.cpp).
    bool open_keyboard();
    void load_keymap();
    void key_event(const xcb_key_press_event_t& k, bool down);
    void keys_told(SurfaceId to, bool down);
    void xkb_event(xcb_generic_event_t* ev);
    std::u32string composed(uint32_t keysym, bool& swallowed);
    SurfaceId key_surface(xcb_window_t to);

    // Selections (xcb_selection.cpp).
    struct Selection {
        xcb_atom_t name = 0;
        std::string text;
        bool owned = false;
    };
    Selection* selection(xcb_atom_t name);
    void own(Selection& s, std::string_view utf8);
    void selection_request(const xcb_selection_request_event_t& r);
    bool answer(const xcb_selection_request_event_t& r, xcb_atom_t target, xcb_atom_t property, Selection& s);
    void incr_progress(const xcb_property_notify_event_t& p);
    // Waits for the event `match` picks, keeping every other one for the
    // loop; nullptr once `ms` pass without it.
    template <typename Match>
    xcb_generic_event_t* await(int ms, Match match);
    std::string read_selection(xcb_atom_t selection, xcb_atom_t target, bool& refused);

    xcb_connection_t* c_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t keeper_ = 0;  // unmapped: owns the selections
    Atoms a_{};
    int fd_ = -1;
    int wake_fd_ = -1;
    std::atomic<bool> wake_pending_{false};
    std::atomic<bool> lost_{false};
    uint8_t shm_opcode_ = 0;
    bool shm_ok_ = false;
    uint32_t max_request_bytes_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_timestamp_t last_time_ = XCB_CURRENT_TIME;
    std::deque<xcb_generic_event_t*> deferred_;  // read while waiting for something else
    std::vector<unsigned> errors_told_;          // code, request and minor code of each kind told

    std::map<SurfaceId, std::unique_ptr<HostWindow>> windows_;
    std::deque<HostEvent> events_;
    SurfaceId last_focus_ = 0;
    SurfaceId focus_ = 0;  // the window that has the keyboard now
    uint32_t buttons_down_ = 0;
    int press_x_ = 0, press_y_ = 0;  // of the last press of button 1, in its window
    bool text_input_ = false;
    int push_interval_ms_ = 16;
    double scale_ = 1.0;

    // Keys.
    uint8_t xkb_event_base_ = 0;
    int32_t keyboard_id_ = -1;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* key_state_ = nullptr;
    xkb_compose_table* compose_table_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
    bool compose_tried_ = false;
    std::map<uint8_t, uint8_t> pressed_chars_;  // keycode: what its press typed
    std::vector<uint8_t> keys_down_;            // as told to the platform
    xcb_window_t key_xid_ = 0;                  // the X window the last key was sent to

    Selection clipboard_, primary_;
    std::vector<IncrSend> incr_;

    std::mutex bell_lock_;  // beeps come from any thread, one after the other
};

}  // namespace platform::xcb
