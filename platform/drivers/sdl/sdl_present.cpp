// Presenting: changed rectangles are copied into the SDL window surface at
// once (flipped: the platform's row 0 is the bottom one), and pushed to the
// screen at most once per display refresh. A flood of small draws so costs
// copying, not a round trip to the X server for each.
#include <algorithm>
#include <cstring>

#include "core/host_copy.h"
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
    if (w.server_lost) return false;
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

// Only the pels that differ from what the window surface holds, where it
// holds them as the platform does (with the alpha set for an alpha-aware
// host); other formats are converted, and all of r copied.
void SdlDriver::copy_changes(HostWindow& w, const Rect& r) {
    const Surface& s = *w.source;
    SDL_Surface* d = w.pixels;
    Uint32 format = d->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
        copy_rect(w, r);
        return;
    }
    // The host's rows as the platform counts them: hy = s.height - 1 - y.
    Rect c = r.intersect(s.bounds()).intersect({0, s.height - d->h, d->w, s.height});
    if (c.empty()) return;
    if (SDL_MUSTLOCK(d) && SDL_LockSurface(d) != 0) return;
    std::vector<Rect> bands;
    auto host_row = [&](int y) {
        auto* row = static_cast<Uint8*>(d->pixels) + static_cast<ptrdiff_t>(s.height - 1 - y) * d->pitch;
        return reinterpret_cast<Pixel*>(row);
    };
    copy_differences(s, c, host_row, format == SDL_PIXELFORMAT_ARGB8888 ? 0xFF000000u : 0u, bands);
    if (SDL_MUSTLOCK(d)) SDL_UnlockSurface(d);
    for (const Rect& b : bands) add_unpushed(w, SDL_Rect{b.x0, s.height - b.y1, b.width(), b.height()});
}

void SdlDriver::push(HostWindow& w) {
    if (w.server_lost) w.unpushed.clear();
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

void SdlDriver::present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) {
    HostWindow* w = find(id);
    if (!w) return;
    w->source = &s;
    if (w->surface_stale || !w->pixels) {
        if (!fresh_surface(*w)) return;
    } else {
        for (const Rect& r : changed) {
            if (lost)
                copy_rect(*w, r);
            else
                copy_changes(*w, r);
        }
    }
    if (SDL_GetTicks64() >= w->next_push) push(*w);
}

}  // namespace platform::sdl
