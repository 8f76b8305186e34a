// The SDL driver's windows: creating them, and applying what the program
// asks of them (placement, state, title, icon, stacking, modality, the
// border the window manager sizes them by, and the moves and sizes handed
// to it).
#include <algorithm>

#include "drivers/hit_area.h"
#include "drivers/sdl/sdl_host.h"
#include "drivers/sdl/sdl_text.h"
#include "drivers/sdl/x11_host.h"

namespace platform::sdl {

namespace {

SDL_HitTestResult hit_test(SDL_Window* window, const SDL_Point* p, void* data) {
    const HostWindow& w = *static_cast<const HostWindow*>(data);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    switch (hit_area(w.border, w.corner, width, height, p->x, height - 1 - p->y)) {
    case HitArea::client: return SDL_HITTEST_NORMAL;
    case HitArea::left: return SDL_HITTEST_RESIZE_LEFT;
    case HitArea::right: return SDL_HITTEST_RESIZE_RIGHT;
    case HitArea::top: return SDL_HITTEST_RESIZE_TOP;
    case HitArea::bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case HitArea::top_left: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HitArea::top_right: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HitArea::bottom_left: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HitArea::bottom_right: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    }
    return SDL_HITTEST_NORMAL;
}

}  // namespace

SurfaceId SdlDriver::create_surface(const SurfaceInfo& info) {
    SurfaceId id = ++last_id_;
    if (gone()) return id;
    auto w = std::make_unique<HostWindow>();
    w->id = id;
    w->kind = info.kind;
    w->known = info.desktop;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (info.kind == SurfaceKind::popup)
        flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    else if (!info.in_task_list)
        flags |= SDL_WINDOW_SKIP_TASKBAR;
    SDL_Rect r = to_host(info.desktop);
    w->window = SDL_CreateWindow("", r.x, r.y, r.w, r.h, flags);
    if (!w->window) return id;  // the platform's window lives on, unseen
    if (info.kind != SurfaceKind::popup) SDL_SetWindowHitTest(w->window, hit_test, w.get());
    w->xid = x11_own_window(w->window);
    w->in_parent = {r.x, r.y};
    by_sdl_id_[SDL_GetWindowID(w->window)] = id;
    windows_[id] = std::move(w);
    return id;
}

void SdlDriver::destroy_surface(SurfaceId id) {
    auto it = windows_.find(id);
    if (gone() || it == windows_.end()) return;
    HostWindow* w = it->second.get();
    std::erase_if(events_, [id](const HostEvent& e) { return e.surface == id; });
    if (held_key_ && held_key_->surface == id) held_key_.reset();
    if (last_focus_ == id) last_focus_ = 0;
    by_sdl_id_.erase(SDL_GetWindowID(w->window));
    release(*w);
    windows_.erase(it);
}

// SDL reports hiding a window as minimising it, and showing it as bringing
// it back; the flags say which of those events are only our own doing.
void SdlDriver::show_surface(SurfaceId id, bool visible) {
    HostWindow* w = find(id);
    if (!w) return;
    w->visible = visible;
    w->minimize_pending = false;
    bool mapped = SDL_GetWindowFlags(w->window) & SDL_WINDOW_SHOWN;
    if (visible && !mapped) {
        w->ignore_shown = true;
        SDL_ShowWindow(w->window);
        if (w->state == SurfaceState::minimized) SDL_MinimizeWindow(w->window);
    } else if (!visible && mapped) {
        w->ignore_minimize = true;
        SDL_HideWindow(w->window);
    }
}

void SdlDriver::set_title(SurfaceId id, std::string_view cp437) {
    if (HostWindow* w = find(id)) SDL_SetWindowTitle(w->window, cp437_to_utf8(cp437).c_str());
}

// Icons come as pointer_argb gives them, alpha in the top byte: already
// the ARGB that _NET_WM_ICON holds, only the rows are the other way up.
void SdlDriver::set_icon(SurfaceId id, const Surface* image) {
    HostWindow* w = find(id);
    if (!w || !image || image->width <= 0 || image->height <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < image->height; ++y) {
        const Pixel* src = image->row(image->height - 1 - y);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
        std::copy(src, src + image->width, dst);
    }
    SDL_SetWindowIcon(w->window, icon);
    SDL_FreeSurface(icon);
}

// Where the server has the window; once another program has destroyed it,
// where the events it had put it last.
void SdlDriver::host_position(HostWindow& w, int& x, int& y) {
    if ((!w.server_lost && x11_window_origin(w.window, x, y)) || told_position(w, x, y)) return;
    SDL_GetWindowPosition(w.window, &x, &y);
}

// SDL moves a window to where it believes it is when the window is made
// sizeable, or sized while it is not, and that belief can be wrong (it
// counts the frame twice just after a window manager has reparented the
// window). It is put right just before, and only then: putting it right is
// a move too, which the server may carry out after a move another program
// has made since it was asked where the window is, undoing that one.
void SdlDriver::correct_sdl_position(HostWindow& w) {
    int sx = 0, sy = 0, x = 0, y = 0;
    SDL_GetWindowPosition(w.window, &sx, &sy);
    host_position(w, x, y);
    if (sx != x || sy != y) SDL_SetWindowPosition(w.window, x, y);
}

// SDL waits (briefly) for a window manager to carry a move or size out, so
// afterwards the server has the window where it ended up.
void SdlDriver::place(HostWindow& w, const Rect& r) {
    SDL_Rect h = to_host(r);
    int cw = 0, ch = 0, cx = 0, cy = 0;
    SDL_GetWindowSize(w.window, &cw, &ch);
    if (cw != h.w || ch != h.h) {
        if (!(SDL_GetWindowFlags(w.window) & SDL_WINDOW_RESIZABLE)) correct_sdl_position(w);
        SDL_SetWindowSize(w.window, h.w, h.h);
        w.surface_stale = true;
    }
    host_position(w, cx, cy);
    if (cx != h.x || cy != h.y) SDL_SetWindowPosition(w.window, h.x, h.y);
}

// Maximised is the usable part of the window's display (without panels),
// which is smaller than the desktop the platform maximises to; the
// difference goes back to the platform as a move and a size.
void SdlDriver::place_maximized(HostWindow& w) {
    int display = std::max(0, SDL_GetWindowDisplayIndex(w.window));
    SDL_Rect u;
    if (SDL_GetDisplayUsableBounds(display, &u) != 0 && SDL_GetDisplayBounds(display, &u) != 0) return;
    place(w, from_host(u.x, u.y, u.w, u.h));
    w.geometry_dirty = true;
}

void SdlDriver::set_geometry(SurfaceId id, const Rect& desktop) {
    HostWindow* w = find(id);
    if (!w) return;
    w->known = desktop;
    w->known_valid = true;
    if (w->state == SurfaceState::maximized)
        place_maximized(*w);
    else
        place(*w, desktop);
}

void SdlDriver::set_state(SurfaceId id, SurfaceState s) {
    HostWindow* w = find(id);
    if (!w || w->state == s) return;
    if (s == SurfaceState::minimized) {
        w->before_minimized = w->state;
        w->state = s;
        if (w->visible) SDL_MinimizeWindow(w->window);
        return;
    }
    bool was_minimized = w->state == SurfaceState::minimized;
    w->state = s;
    if ((was_minimized && w->visible) || w->wm_maximized) {
        w->wm_maximized = false;
        SDL_RestoreWindow(w->window);
    }
    if (s == SurfaceState::maximized) place_maximized(*w);
    // Restored: the platform places the window next.
}

// The keyboard goes along when it was in a window of ours that has just
// been hidden (a box that closed): without a window manager nobody else
// would give it on, and with one it might go to any window.
void SdlDriver::raise(SurfaceId id) {
    HostWindow* w = find(id);
    if (!w) return;
    SDL_RaiseWindow(w->window);
    SDL_Window* keyboard = SDL_GetKeyboardFocus();
    HostWindow* had = keyboard ? find_sdl(SDL_GetWindowID(keyboard)) : nullptr;
    if (had && had != w && !had->visible && w->visible && w->kind != SurfaceKind::popup)
        SDL_SetWindowInputFocus(w->window);
}

// Only a hint to the window manager: the platform itself refuses input to
// the windows a modal one disables.
void SdlDriver::set_modal(SurfaceId id, SurfaceId owner, bool system_modal) {
    HostWindow* w = find(id);
    if (!w) return;
    if (HostWindow* o = find(owner)) SDL_SetWindowModalFor(w->window, o->window);
    if (system_modal) SDL_SetWindowAlwaysOnTop(w->window, SDL_TRUE);
    SDL_RaiseWindow(w->window);
}

void SdlDriver::set_above(SurfaceId id, bool above) {
    if (HostWindow* w = find(id)) SDL_SetWindowAlwaysOnTop(w->window, above ? SDL_TRUE : SDL_FALSE);
}

void SdlDriver::set_minimum_size(SurfaceId id, int width, int height) {
    HostWindow* w = find(id);
    if (!w || w->kind == SurfaceKind::popup) return;
    int cw = 0, ch = 0;
    SDL_GetWindowMinimumSize(w->window, &cw, &ch);
    if (cw != width || ch != height) SDL_SetWindowMinimumSize(w->window, std::max(1, width), std::max(1, height));
}

void SdlDriver::set_sizing_border(SurfaceId id, int border, int corner) {
    HostWindow* w = find(id);
    if (!w || w->kind == SurfaceKind::popup) return;
    w->border = border;
    w->corner = corner;
    // A window manager sizes only windows that say they can be sized.
    bool sizeable = border > 0;
    if (sizeable != ((SDL_GetWindowFlags(w->window) & SDL_WINDOW_RESIZABLE) != 0)) {
        correct_sdl_position(*w);
        SDL_SetWindowResizable(w->window, sizeable ? SDL_TRUE : SDL_FALSE);
    }
}

bool SdlDriver::host_move(SurfaceId id, HostMove how) {
    HostWindow* w = find(id);
    return w && x11_move_resize(w->window, how, press_at_);
}

}  // namespace platform::sdl
