// Presenting: changed rectangles are copied into the SDL window surface at
// once (flipped: the platform's row 0 is the bottom one), and pushed to the
// screen at most once per display refresh. A flood of small draws so costs
// copying, not a round trip to the X server for each.
#include <algorithm>
#include <cstring>

#include "drivers/sdl/sdl_host.h"

namespace platform::sdl {

namespace {
constexpr size_t max_unpushed = 16;

void add_unpushed(HostWindow& w, const SDL_Rect& r) {
    if (w.unpushed.size() >= max_unpushed) {
        SDL_Rect all = w.unpushed.front();
        for (const SDL_Rect& o : w.unpushed) SDL_UnionRect(&all, &o, &all);
        SDL_UnionRect(&all, &r, &all);
        w.unpushed.assign(1, all);
        return;
    }
    w.unpushed.push_back(r);
}
}  // namespace

// A new window surface (the first one, or after a size change) starts with
// nothing of ours in it.
bool SdlDriver::fresh_surface(HostWindow& w) {
    if (w.pixels && !w.surface_stale) return true;
    w.pixels = SDL_GetWindowSurface(w.window);
    if (!w.pixels) return false;
    w.surface_stale = false;
    SDL_FillRect(w.pixels, nullptr, SDL_MapRGB(w.pixels->format, 0xFF, 0xFF, 0xFF));
    if (w.source) copy_rect(w, w.source->bounds());
    w.unpushed.assign(1, SDL_Rect{0, 0, w.pixels->w, w.pixels->h});
    return true;
}

// Rows flip against the platform's own height, so while the host window is
// briefly taller or shorter than the buffer its top row stays at the top.
void SdlDriver::copy_rect(HostWindow& w, const Rect& r) {
    const Surface& s = *w.source;
    SDL_Surface* d = w.pixels;
    Rect c = r.intersect(s.bounds());
    SDL_Rect host{c.x0, s.height - c.y1, c.width(), c.height()};
    SDL_Rect whole{0, 0, d->w, d->h};
    if (c.empty() || !SDL_IntersectRect(&host, &whole, &host)) return;

    if (SDL_MUSTLOCK(d) && SDL_LockSurface(d) != 0) return;
    Uint32 format = d->format->format;
    int bpp = d->format->BytesPerPixel;
    for (int hy = host.y; hy < host.y + host.h; ++hy) {
        const Pixel* src = s.row(s.height - 1 - hy) + host.x;
        Uint8* dst = static_cast<Uint8*>(d->pixels) + static_cast<ptrdiff_t>(hy) * d->pitch + host.x * bpp;
        if (format == SDL_PIXELFORMAT_RGB888) {
            std::memcpy(dst, src, static_cast<size_t>(host.w) * sizeof(Pixel));
        } else if (format == SDL_PIXELFORMAT_ARGB8888) {
            // An alpha-aware host would show our 0x00RRGGBB as transparent.
            auto* out = reinterpret_cast<Uint32*>(dst);
            for (int x = 0; x < host.w; ++x) out[x] = src[x] | 0xFF000000u;
        } else {
            SDL_ConvertPixels(host.w, 1, SDL_PIXELFORMAT_RGB888, src, host.w * 4, format, dst, d->pitch);
        }
    }
    if (SDL_MUSTLOCK(d)) SDL_UnlockSurface(d);
    add_unpushed(w, host);
}

void SdlDriver::push(HostWindow& w) {
    if (w.unpushed.empty()) return;
    int n = static_cast<int>(w.unpushed.size());
    if (SDL_UpdateWindowSurfaceRects(w.window, w.unpushed.data(), n) != 0) {
        // The size changed under us and SDL dropped the surface: show the
        // buffer again on a new one.
        w.surface_stale = true;
        if (fresh_surface(w)) SDL_UpdateWindowSurface(w.window);
    }
    w.unpushed.clear();
    w.next_push = SDL_GetTicks64() + static_cast<uint64_t>(push_interval_ms_);
}

void SdlDriver::push_due() {
    if (gone()) return;
    uint64_t now = SDL_GetTicks64();
    for (auto& [id, w] : windows_)
        if (!w->unpushed.empty() && now >= w->next_push && !w->destroyed) push(*w);
}

int SdlDriver::ms_to_next_push() const {
    uint64_t now = SDL_GetTicks64();
    int best = -1;
    for (const auto& [id, w] : windows_) {
        if (w->unpushed.empty()) continue;
        int in = w->next_push > now ? static_cast<int>(w->next_push - now) : 0;
        if (best < 0 || in < best) best = in;
    }
    return best;
}

void SdlDriver::present(SurfaceId id, const Surface& s, std::span<const Rect> changed) {
    HostWindow* w = find(id);
    if (!w) return;
    w->source = &s;
    if (w->surface_stale || !w->pixels) {
        if (!fresh_surface(*w)) return;
    } else {
        for (const Rect& r : changed) copy_rect(*w, r);
    }
    if (SDL_GetTicks64() >= w->next_push) push(*w);
}

}  // namespace platform::sdl
