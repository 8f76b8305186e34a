// The host driver: what the platform needs from the machine it shows its
// windows on. Every operation has a harmless default, so a driver implements
// only what its host can do. Drivers never own the loop: the platform pumps
// them from WinGetMsg.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/geometry.h"
#include "core/surface.h"

namespace platform {

using SurfaceId = uint32_t;

enum class SurfaceState { normal, minimized, maximized };

enum class SurfaceKind {
    frame,     // a main window: in the task list, decorated by us
    dialog,    // a dialog or message box: modal for its owner
    popup,     // a pull-down menu: no task-list entry, no focus stealing
};

struct SurfaceInfo {
    SurfaceKind kind = SurfaceKind::frame;
    Rect desktop;             // position on the desktop, origin lower left
    SurfaceId owner = 0;      // 0: none
    bool in_task_list = true;
};

// Modifier bits of key and mouse events.
enum : uint32_t {
    mod_shift = 1,
    mod_ctrl = 2,
    mod_alt = 4,
};

struct HostEvent {
    enum Type {
        none,
        mouse_button,  // button 1..3, down or up, at x, y of the surface
        mouse_move,
        mouse_wheel,   // wheel > 0: away from the user
        key,           // virtual key (VK_*) or 0, character (code page 437) or 0
        close,         // the user asked the host to close the window
        moved,         // the host moved it: desktop x, y (lower left)
        resized,       // the host sized it: width, height
        state,         // minimised, maximised or restored by the host
        expose,        // the host lost its pixels: present all again
        focus,         // the window gained (down) or lost the keyboard
        destroyed,     // another program destroyed the host window
    };
    Type type = none;
    SurfaceId surface = 0;
    int x = 0, y = 0;          // surface pels, origin lower left
    int width = 0, height = 0;
    int button = 0;
    bool down = false;
    int wheel = 0;
    uint32_t vk = 0;           // VK_* of the platform, 0 when none
    uint8_t ch = 0;            // code page 437 character, 0 when none
    bool repeat = false;       // key: a press of a key already down, or a
                               // press or release told, not made now
    uint32_t mods = 0;
    SurfaceState new_state = SurfaceState::normal;
};

// What the host's window manager is asked to do for a window.
enum class HostMove {
    drag,           // move it with the pointer while button 1 stays down
    keyboard_move,  // move it with the arrow keys until Enter or Esc
    keyboard_size,  // size it with the arrow keys until Enter or Esc
};

// Alarm kinds, as WinAlarm's WA_* values.
enum class AlarmKind { warning, note, error };

class Driver {
public:
    virtual ~Driver() = default;
    virtual const char* name() const = 0;

    virtual Rect desktop() const { return {0, 0, 1024, 768}; }

    virtual SurfaceId create_surface(const SurfaceInfo& info) { return ++last_id_; }
    virtual void destroy_surface(SurfaceId) {}
    virtual void show_surface(SurfaceId, bool visible) {}
    virtual void set_title(SurfaceId, std::string_view cp437) {}
    virtual void set_icon(SurfaceId, const Surface* image) {}
    virtual void set_geometry(SurfaceId, const Rect& desktop) {}
    virtual void set_state(SurfaceId, SurfaceState) {}
    virtual void raise(SurfaceId) {}
    virtual void set_modal(SurfaceId, SurfaceId owner, bool system_modal) {}
    // How wide the sizing border of the frame drawn into the surface is
    // (0: not sizeable) and how far its corners reach along each edge, in
    // pels, so that a host window manager can size the window for us.
    virtual void set_sizing_border(SurfaceId, int border, int corner) {}
    // Kept above other windows (a system-modal box, help read over one).
    virtual void set_above(SurfaceId, bool above) {}
    // The least size the host's window manager may give the window.
    virtual void set_minimum_size(SurfaceId, int width, int height) {}
    // Hands a move or size of the surface to the host's window manager;
    // false when there is none to take it. A drag it takes ends the press
    // for us: button 1 comes back as released.
    virtual bool host_move(SurfaceId, HostMove) { return false; }

    // The surface's buffer was drawn inside `changed` (surface pels), where
    // many pels may be as they were: the driver gives the host those that
    // differ from what it has (host_copy.h). `lost`: the host has none of
    // them (shown again, exposed), so all of `changed` goes.
    virtual void present(SurfaceId, const Surface&, std::span<const Rect> changed, bool lost) {}

    virtual bool poll_event(HostEvent&) { return false; }
    // Blocks until an event may be there, wake() was called, or the deadline
    // of the platform clock passed.
    virtual void wait(Clock& clock, Millis deadline) = 0;
    // Any thread.
    virtual void wake() = 0;

    virtual void set_text_input(bool on) {}

    // The desktop's clipboard, and the primary selection (what X pastes on
    // a middle click) where the host has one. Text is the host's own,
    // UTF-8; without a host clipboard nothing is kept and nothing comes back.
    virtual void set_clipboard_text(std::string_view utf8) {}
    virtual std::string clipboard_text() { return {}; }
    virtual void set_primary_selection(std::string_view utf8) {}

    // Both return once the sound is over.
    virtual void beep(unsigned hz, unsigned ms) {}
    virtual void alarm(AlarmKind) {}

    // Desktop scale for the default font size (1.0 = 96 dpi).
    virtual double scale() const { return 1.0; }

protected:
    SurfaceId last_id_ = 0;
};

// The driver the platform uses. Installed by the program's start-up
// (choose_driver) or the test harness before WinInitialize.
Driver* driver();
void set_driver(std::unique_ptr<Driver> d);

// A driver whose host is gone for good (its X server went away) says so
// once, from whichever thread found out, and from then on shows nothing,
// reports no input and only waits. The platform then closes the program's
// main frame, as at the end of a session, and ends the process with status
// 1 once the program has finished.
//
// On the thread that drives the host, inside a host call that must never be
// returned to, the driver calls host_lost_here() instead: the close runs as
// far as it can without waiting, then the program's last words, and the
// process ends there.
void host_lost();
[[noreturn]] void host_lost_here();

// What host_lost() and host_lost_here() do (`can_return` tells which), set
// by the part of the platform that knows the main frame. Without one, the
// process ends at once with status 1.
using HostLostHandler = void (*)(bool can_return);
void set_host_lost_handler(HostLostHandler handler);

// What the program must still do when host_lost_here() ends the process
// under it (crt_at_display_lost): run once, after the handler, on that
// thread, just before the end.
using LastWords = void (*)();
void set_host_lost_last_words(LastWords last);

}  // namespace platform
