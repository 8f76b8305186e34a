// The window tree as the platform's services see it. Programs never include
// this; they use the handles of pmwin.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/geometry.h"
#include "core/surface.h"
#include "pmwin.h"

namespace platform::core {

struct Queue;

struct Window;

struct WindowClass {
    std::string name;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG window_words = 0;
    // Lets a class say what kind of host surface its desktop-level windows
    // are (a dialog, a popup menu) before the surface is made.
    void (*describe_surface)(const Window&, SurfaceInfo&) = nullptr;
};

// Enters a class in the table, in place of any of the same name: the
// platform's own classes at start, a program's through WinRegisterClass.
void register_class(const WindowClass& c);

// What a desktop-level window has besides the window itself.
struct TopLevel {
    Surface surface;
    SurfaceId surface_id = 0;
    Region changed;  // surface pels drawn since the last present
    bool host_lost = true;  // the host has none of the surface's pels
    SurfaceState state = SurfaceState::normal;
    SurfaceKind kind = SurfaceKind::frame;  // as its class described it at creation
    Rect restore;    // normal placement while minimised or maximised
    bool shown_on_host = false;
    // The window inside that had the focus when this one stopped being
    // active, to have it again when it is activated.
    HWND focus_save = 0;
};

struct Window {
    // Read by every thread that posts to the window: on a line of their own,
    // or the owner's changes to the fields below for each message it handles
    // would pull the line away from a poster for each message it posts.
    HWND handle = 0;
    Queue* queue = nullptr;
    alignas(64) const WindowClass* window_class = nullptr;
    PFNWP proc = nullptr;
    ULONG style = 0;
    ULONG id = 0;
    HWND parent = 0;   // HWND_DESKTOP, HWND_OBJECT or a window
    HWND owner = 0;
    std::vector<HWND> children;  // z-order, topmost first
    Rect rect;         // in the parent's coordinates
    std::string text;
    std::vector<uint8_t> words;
    Region update;     // window coordinates
    std::unique_ptr<TopLevel> top;
    int send_depth = 0;
    bool destroying = false;
    // Presentation parameters the platform knows: the font, as "size.Face".
    std::string font;
    // Per-class state of the platform's own controls.
    std::shared_ptr<void> control_data;

    bool visible() const { return style & WS_VISIBLE; }
    bool enabled() const { return !(style & WS_DISABLED); }
    int width() const { return rect.width(); }
    int height() const { return rect.height(); }
};

// The window behind a handle, or nullptr when the handle is not a live
// window. Safe only on the window's own thread, or for reading fields that
// never change after creation.
Window* find_window(HWND hwnd);
bool is_desktop_level(const Window& w);

// Where drawing into a window lands: the buffer of its desktop-level window,
// the window's origin in that buffer, and the visible part of the window
// (clipped by every ancestor; children and siblings cut out as their clip
// styles ask) in buffer pels.
struct PaintTarget {
    Window* top = nullptr;
    Surface* surface = nullptr;
    Point origin;
    Region clip;
};
bool paint_target(HWND hwnd, PaintTarget& out);

// Hands out the window's update region (window coordinates) and validates it.
Region take_update_region(HWND hwnd);

// Drawing changed these buffer pels of a desktop-level window.
void surface_changed(Window& top, const Rect& r);
// The host has none of the window's pels (shown again, or it lost them): the
// next flush gives it all of them.
void present_whole(TopLevel& top);

// Window rectangle in desktop coordinates.
Rect desktop_rect(const Window& w);

// The desktop-level window a window belongs to (itself when it is one).
Window* top_level_of(Window& w);

// Marks a window modal for as long as it lives: a click or activation
// meant for a window it shuts out brings it forward instead. Window thread
// only; the innermost modal window is the one made last.
class ModalWindow {
public:
    explicit ModalWindow(HWND hwnd);
    ~ModalWindow();
    ModalWindow(const ModalWindow&) = delete;
    ModalWindow& operator=(const ModalWindow&) = delete;

private:
    HWND hwnd_;
};

// Takes every move, size and state change the host has told the calling
// thread of, ahead of the input still waiting, so that what a close saves
// is where the window is even when the close came from elsewhere (a
// signal) before the host's word was read.
void take_host_geometry();

}  // namespace platform::core
