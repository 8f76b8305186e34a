// The SDL driver: one borderless SDL window per desktop-level surface, drawn
// from the platform's buffers. Its parts live in separate files (windows,
// presenting, events and waiting, keys); this is what they share.
// Everything but wake() and beep() runs on the thread that drives the host.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/driver.h"

namespace platform::sdl {

struct XPlacement;

struct HostWindow {
    SurfaceId id = 0;
    SDL_Window* window = nullptr;
    SurfaceKind kind = SurfaceKind::frame;

    // Presenting. The window surface is SDL's; it is fetched again after a
    // size change. It holds what the host shows, so changes are found by
    // comparing with it. `source` is the platform's buffer: it lives as long
    // as the surface does.
    SDL_Surface* pixels = nullptr;
    bool surface_stale = true;
    const Surface* source = nullptr;
    std::vector<SDL_Rect> unpushed;  // copied into `pixels`, not yet shown
    uint64_t next_push = 0;          // SDL ticks

    // What the program asked for. SDL's own flags cannot be trusted for
    // these: hiding a window reports it minimised, and without a window
    // manager nothing changes at all.
    bool visible = false;
    SurfaceState state = SurfaceState::normal;
    SurfaceState before_minimized = SurfaceState::normal;
    bool wm_maximized = false;  // maximised by the window manager, not by us
    bool ignore_shown = false;     // SDL's report of our own show
    bool ignore_minimize = false;  // the minimise SDL reports for our own hide
    // Unmapped, but not yet said to be iconic: a window manager unmaps a
    // window it minimises before it says so in WM_STATE.
    bool minimize_pending = false;

    // The placement the platform believes; host changes that differ from it
    // go back as events.
    Rect known;
    bool known_valid = true;
    bool geometry_dirty = false;

    int border = 0;  // the sizing border, and how far its corners reach
    int corner = 0;

    unsigned long xid = 0;   // on X
    bool destroyed = false;  // by another program: nothing is asked of it any more
    bool server_lost = false;  // the same, seen ahead of the events before it

    // Where the host's own events put the window, followed one by one: once
    // another program has destroyed it the server can no longer be asked,
    // and SDL's idea is wrong then (it could not turn the last positions
    // relative to the frame into screen ones). The inside of the parent on
    // the root, and the window's inside in the parent.
    unsigned long parent = 0;  // 0: the root
    bool parent_placed = true;
    SDL_Point parent_at{0, 0};
    SDL_Point in_parent{0, 0};
};

class SdlDriver : public Driver {
public:
    SdlDriver() = default;
    ~SdlDriver() override;
    bool open(std::string& error);

    const char* name() const override { return "sdl"; }
    Rect desktop() const override;
    double scale() const override { return scale_; }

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

    void present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) override;

    bool poll_event(HostEvent& e) override;
    void wait(Clock& clock, Millis deadline) override;
    void wake() override;
    void set_text_input(bool on) override;

    // sdl_clipboard.cpp.
    void set_clipboard_text(std::string_view utf8) override;
    std::string clipboard_text() override;
    void set_primary_selection(std::string_view utf8) override;

    // Through the platform's sound, else the X bell; silent, taking its
    // time, when neither can sound.
    void beep(unsigned hz, unsigned ms) override;
    void alarm(AlarmKind kind) override;

private:
    // Neither finds a window another program destroyed.
    HostWindow* find(SurfaceId id);
    HostWindow* find_sdl(Uint32 window_id);
    // The window whose X window that is, unless another program destroyed it.
    HostWindow* find_x(unsigned long xid);
    void destroyed_by_host(unsigned long xid);
    void see_destroys_ahead();
    void follow(const XPlacement& p);
    // The window manager set WM_STATE: a minimise that was waiting for it
    // is told now.
    void wm_state_set(unsigned long xid);
    void release(HostWindow& w);

    // Host coordinates count from the top of the union of the displays.
    SDL_Rect screen_bounds() const;
    SDL_Rect to_host(const Rect& r) const;
    Rect from_host(int x, int y, int w, int h) const;
    void place(HostWindow& w, const Rect& r);
    void host_position(HostWindow& w, int& x, int& y);
    bool told_position(const HostWindow& w, int& x, int& y) const;
    void correct_sdl_position(HostWindow& w);
    void place_maximized(HostWindow& w);

    // Presenting (sdl_present.cpp).
    bool fresh_surface(HostWindow& w);
    void copy_rect(HostWindow& w, const Rect& r);
    void copy_changes(HostWindow& w, const Rect& r);
    void push(HostWindow& w);
    void push_due();
    int ms_to_next_push() const;  // -1: nothing waits

    // The X server gone (sdl_driver.cpp): from then on nothing more is asked
    // of SDL or Xlib, since any call could spin for ever or end the process.
    // Notices a connection the server closed, so that usually no call ever
    // finds out the hard way.
    bool gone();

    // Events (sdl_events.cpp, typing in sdl_typing.cpp).
    void wait_in_sdl(Clock& clock, Millis deadline);
    void pump();
    void translate(const SDL_Event& ev);
    void window_event(HostWindow& w, const SDL_WindowEvent& ev);
    void mouse_event(const SDL_Event& ev);
    void key_event(const SDL_KeyboardEvent& ev, bool pressed_now);
    void text_event(const SDL_TextInputEvent& ev);
    void flush_held_key();
    void report_geometry();
    void emit(const HostEvent& e) { events_.push_back(e); }
    void emit_state(HostWindow& w, SurfaceState s);
    void minimized_by_host(HostWindow& w);
    SurfaceId surface_for(Uint32 window_id);

    std::map<SurfaceId, std::unique_ptr<HostWindow>> windows_;
    std::map<Uint32, SurfaceId> by_sdl_id_;
    SDL_Window* keeper_ = nullptr;  // hidden: with no window at all SDL waits by polling every millisecond
    bool video_ready_ = false;
    bool windows_left_ = false;  // by release(): SDL must not be ended
    // On X the driver waits on SDL's connection and on wake_fd_ itself, so
    // that waking it never talks to the server. Elsewhere SDL waits, and a
    // wake is an SDL event. -1 when not on X.
    int x_fd_ = -1;
    int wake_fd_ = -1;
    Uint32 wake_event_ = 0;
    std::atomic<bool> wake_pending_{false};
    std::deque<HostEvent> events_;
    std::optional<HostEvent> held_key_;  // a key press whose typed text may follow
    SDL_Scancode held_scancode_ = SDL_SCANCODE_UNKNOWN;
    std::map<SDL_Scancode, uint8_t> pressed_chars_;
    SurfaceId last_focus_ = 0;
    unsigned long key_xid_ = 0;  // the X window the last key was sent to
    // Whether the event SDL made last came from a key event of the X
    // server's; without X nothing tells, and every key is taken as pressed.
    bool server_key_ = false;
    bool server_events_ = false;
    uint32_t buttons_down_ = 0;
    SDL_Point press_at_{0, 0};  // of the last press of button 1, in its window
    bool text_input_ = false;
    int push_interval_ms_ = 16;
    double scale_ = 1.0;
};

}  // namespace platform::sdl
