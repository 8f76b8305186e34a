// Presenting: changed rectangles are copied into the window's image at once
// (flipped: the platform's row 0 is the bottom one), and sent to the server
// at most once per refresh. A flood of small draws so costs copying, not a
// request to the server for each. The image is shared memory where the
// server is on this machine, so sending it costs the server a copy only.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/host_copy.h"
#include "drivers/xcb/xcb_host.h"

namespace platform::xcb {

namespace {
constexpr size_t max_unpushed = 16;
using steady = std::chrono::steady_clock;

HostRect unite(const HostRect& a, const HostRect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

void XcbDriver::add_unpushed(HostWindow& w, const HostRect& r) {
    if (w.unpushed.size() >= max_unpushed) {
        HostRect all = r;
        for (const HostRect& o : w.unpushed) all = unite(all, o);
        w.unpushed.assign(1, all);
        return;
    }
    w.unpushed.push_back(r);
}

void XcbDriver::free_image(Image& image) {
    if (image.shm_seg) {
        if (!lost_.load()) xcb_shm_detach(c_, image.shm_seg);
        shmdt(image.pels);
    } else {
        std::free(image.pels);
    }
    image = Image{};
}

// A new image (the first one, or after a size change) starts white, with
// as much of the platform's buffer as there is.
bool XcbDriver::fresh_image(HostWindow& w) {
    if (w.server_lost) return false;
    if (w.image.pels && !w.image_stale) return true;
    free_image(w.image);
    size_t bytes = static_cast<size_t>(w.width) * w.height * sizeof(uint32_t);
    if (shm_ok_) {
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        void* at = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
        if (at != reinterpret_cast<void*>(-1)) {
            uint32_t seg = xcb_generate_id(c_);
            xcb_generic_error_t* err = xcb_request_check(c_, xcb_shm_attach_checked(c_, seg, static_cast<uint32_t>(id), 0));
            if (!err) {
                w.image.pels = static_cast<uint32_t*>(at);
                w.image.shm_seg = seg;
            } else {
                // A server on another machine, or one that may not see ours.
                std::free(err);
                shmdt(at);
                shm_ok_ = false;
            }
        }
        // Gone once both sides have let go of it.
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
    if (!w.image.pels) w.image.pels = static_cast<uint32_t*>(std::malloc(std::max<size_t>(bytes, 4)));
    if (!w.image.pels) return false;
    w.image.width = w.width;
    w.image.height = w.height;
    w.image_stale = false;
    std::fill(w.image.pels, w.image.pels + static_cast<size_t>(w.width) * w.height, 0xFFFFFFu);
    if (w.source) copy_rect(w, w.source->bounds());
    w.unpushed.assign(1, HostRect{0, 0, w.width, w.height});
    return true;
}

// Rows flip against the platform's own height, so while the host window is
// briefly taller or shorter than the buffer its top row stays at the top.
void XcbDriver::copy_rect(HostWindow& w, const Rect& r) {
    const Surface& s = *w.source;
    Rect c = r.intersect(s.bounds()).intersect({0, s.height - w.image.height, w.image.width, s.height});
    if (c.empty()) return;
    for (int y = c.y0; y < c.y1; ++y)
        std::memcpy(w.image.row(s.height - 1 - y) + c.x0, s.row(y) + c.x0, static_cast<size_t>(c.width()) * 4);
    add_unpushed(w, HostRect{c.x0, s.height - c.y1, c.width(), c.height()});
}

// Only the pels that differ from what the image holds.
void XcbDriver::copy_changes(HostWindow& w, const Rect& r) {
    const Surface& s = *w.source;
    Rect c = r.intersect(s.bounds()).intersect({0, s.height - w.image.height, w.image.width, s.height});
    if (c.empty()) return;
    std::vector<Rect> bands;
    copy_differences(s, c, [&](int y) { return w.image.row(s.height - 1 - y); }, 0u, bands);
    for (const Rect& b : bands) add_unpushed(w, HostRect{b.x0, s.height - b.y1, b.width(), b.height()});
}

// Without shared memory each request carries as many whole rows as fit.
void XcbDriver::push(HostWindow& w) {
    if (w.server_lost || !w.image.pels) w.unpushed.clear();
    if (w.unpushed.empty()) return;
    if (!gc_) {
        gc_ = xcb_generate_id(c_);
        uint32_t no_exposures = 0;
        xcb_create_gc(c_, gc_, w.xid, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    }
    const Image& im = w.image;
    std::vector<uint32_t> rows;
    for (const HostRect& r : w.unpushed) {
        int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        int x1 = std::min(im.width, r.x + r.w), y1 = std::min(im.height, r.y + r.h);
        if (x1 <= x0 || y1 <= y0) continue;
        if (im.shm_seg) {
            xcb_shm_put_image(c_, w.xid, gc_, static_cast<uint16_t>(im.width), static_cast<uint16_t>(im.height),
                              static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1 - x0),
                              static_cast<uint16_t>(y1 - y0), static_cast<int16_t>(x0), static_cast<int16_t>(y0), 24,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 0, im.shm_seg, 0);
            continue;
        }
        int width = x1 - x0;
        int per_request = std::max<int>(1, static_cast<int>((max_request_bytes_ - 64) / (4u * width)));
        for (int y = y0; y < y1; y += per_request) {
            int n = std::min(per_request, y1 - y);
            rows.resize(static_cast<size_t>(width) * n);
            for (int i = 0; i < n; ++i) std::memcpy(rows.data() + static_cast<size_t>(i) * width, im.row(y + i) + x0, width * 4u);
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w.xid, gc_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(n), static_cast<int16_t>(x0), static_cast<int16_t>(y), 0, 24,
                          static_cast<uint32_t>(rows.size() * 4), reinterpret_cast<const uint8_t*>(rows.data()));
        }
    }
    w.unpushed.clear();
    w.next_push = steady::now() + std::chrono::milliseconds(push_interval_ms_);
    xcb_flush(c_);
}

void XcbDriver::push_due() {
    if (gone()) return;
    auto now = steady::now();
    for (auto& [id, w] : windows_)
        if (!w->unpushed.empty() && now >= w->next_push && !w->destroyed) push(*w);
}

int XcbDriver::ms_to_next_push() const {
    auto now = steady::now();
    int best = -1;
    for (const auto& [id, w] : windows_) {
        if (w->unpushed.empty() || w->destroyed) continue;
        int in = w->next_push > now
                     ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(w->next_push - now).count())
                     : 0;
        if (best < 0 || in < best) best = in;
    }
    return best;
}

void XcbDriver::present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) {
    HostWindow* w = find(id);
    if (!w) return;
    w->source = &s;
    if (w->image_stale || !w->image.pels) {
        if (!fresh_image(*w)) return;
    } else {
        for (const Rect& r : changed) {
            if (lost)
                copy_rect(*w, r);
            else
                copy_changes(*w, r);
        }
    }
    if (steady::now() >= w->next_push) push(*w);
}

}  // namespace platform::xcb
