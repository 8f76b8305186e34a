/*
 * Stands in for a screen by keeping surfaces, events, clipboard and sounds in memory, where tests
 * can read them back. Each surface has a record in surfaces_ and a place in stacking_, front
 * first; creating and destroying change both, and screen() relies on their agreement. Events enter
 * through inject() and leave in order through poll_event(), while wait() sleeps on a clock that
 * wake() can rouse. The methods let go of mutex_ before they sleep on a clock or wake one.
 */
#include "drivers/headless/headless_driver.h"

#include <algorithm>

#include "core/host_copy.h"

namespace platform {

HeadlessDriver::HeadlessDriver(int screen_width, int screen_height)
    : width_(screen_width), height_(screen_height) {}

SurfaceId HeadlessDriver::create_surface(const SurfaceInfo& info) {
    std::lock_guard lock(mutex_);
    SurfaceId id = ++last_id_;
    SurfaceRecord& r = surfaces_[id];
    r.info = info;
    r.desktop = info.desktop;
    stacking_.insert(stacking_.begin(), id);
    return id;
}

void HeadlessDriver::destroy_surface(SurfaceId id) {
    std::lock_guard lock(mutex_);
    surfaces_.erase(id);
    std::erase(stacking_, id);
}

void HeadlessDriver::show_surface(SurfaceId id, bool visible) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.visible = visible;
}

void HeadlessDriver::set_title(SurfaceId id, std::string_view cp437) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.title = cp437;
}

void HeadlessDriver::set_geometry(SurfaceId id, const Rect& desktop) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.desktop = desktop;
}

void HeadlessDriver::set_state(SurfaceId id, SurfaceState s) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.state = s;
}

void HeadlessDriver::raise(SurfaceId id) {
    std::lock_guard lock(mutex_);
    // erase returns how many it removed, so an unknown or destroyed id is not put into the
    // stacking.
    if (std::erase(stacking_, id)) stacking_.insert(stacking_.begin(), id);
}

void HeadlessDriver::set_modal(SurfaceId id, SurfaceId owner, bool) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.modal_for = owner;
}

// Keeps a copy of what it was given, as a real host would have it, so that
// tests see which pels reach the host.
void HeadlessDriver::present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    SurfaceRecord& r = it->second;
    // Only the address is kept, and screen() reads through it later, so the caller's surface must
    // outlive its use there. r.shown is the separate copy.
    r.pixels = &s;
    std::vector<Rect> given;
    // After a loss or a change of size the old copy is no basis for comparison, so the whole
    // surface is taken and reported as one rectangle, whatever `changed` says.
    if (lost || r.shown.width != s.width || r.shown.height != s.height) {
        r.shown = s;
        given.push_back(s.bounds());
    } else {
        for (const Rect& c : changed)
            copy_differences(s, c.intersect(s.bounds()), [&](int y) { return r.shown.row(y); }, 0, given);
    }
    // A call that gave nothing leaves the count and the last rectangles as they were.
    if (given.empty()) return;
    ++r.presents;
    r.last_presented = std::move(given);
}

// The request is only recorded for host_moves(); the answer is false whatever was asked, and the
// surface's geometry stays the same.
bool HeadlessDriver::host_move(SurfaceId id, HostMove how) {
    std::lock_guard lock(mutex_);
    host_moves_.push_back({id, how});
    return false;
}

std::vector<std::pair<SurfaceId, HostMove>> HeadlessDriver::host_moves() const {
    std::lock_guard lock(mutex_);
    return host_moves_;
}

bool HeadlessDriver::poll_event(HostEvent& e) {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return false;
    e = events_.front();
    events_.pop_front();
    return true;
}

void HeadlessDriver::wait(Clock& clock, Millis deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!events_.empty()) return;
        // Remembered so that wake(), called from another thread, rouses the same clock this one
        // sleeps on.
        waiting_clock_ = &clock;
    }
    clock.wait_until(deadline, &signal_);
}

void HeadlessDriver::wake() {
    // The pointer is copied under the lock and used after it. Before the first wait there is none,
    // and the platform clock is woken instead.
    Clock* c;
    {
        std::lock_guard lock(mutex_);
        c = waiting_clock_;
    }
    (c ? *c : clock()).wake(signal_);
}

void HeadlessDriver::inject(const HostEvent& e) {
    {
        std::lock_guard lock(mutex_);
        // Queued before the wake, so the roused thread finds the event; the lock ends here because
        // wake() takes it again.
        events_.push_back(e);
    }
    wake();
}

void HeadlessDriver::set_clipboard_text(std::string_view utf8) {
    std::lock_guard lock(mutex_);
    clipboard_ = utf8;
}

std::string HeadlessDriver::clipboard_text() {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

void HeadlessDriver::set_primary_selection(std::string_view utf8) {
    std::lock_guard lock(mutex_);
    primary_ = utf8;
}

std::string HeadlessDriver::primary_selection() const {
    std::lock_guard lock(mutex_);
    return primary_;
}

// A sound takes its time, so a test sees the clock move as a user would
// hear it.
void HeadlessDriver::beep(unsigned hz, unsigned ms) {
    {
        std::lock_guard lock(mutex_);
        sounds_.push_back({RecordedSound::beep, hz, ms});
    }
    // Slept outside the lock, so other threads can use the driver while the sound lasts.
    clock().sleep(ms);
}

void HeadlessDriver::alarm(AlarmKind kind) {
    std::lock_guard lock(mutex_);
    sounds_.push_back({RecordedSound::alarm, 0, 0, kind});
}

std::vector<RecordedSound> HeadlessDriver::sounds() const {
    std::lock_guard lock(mutex_);
    return sounds_;
}

void HeadlessDriver::clear_sounds() {
    std::lock_guard lock(mutex_);
    sounds_.clear();
}

// The lock covers only the lookup. The record is read without it, and the pointer is dead once the
// surface is destroyed.
const HeadlessDriver::SurfaceRecord* HeadlessDriver::surface(SurfaceId id) const {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

std::vector<SurfaceId> HeadlessDriver::stacking() const {
    std::lock_guard lock(mutex_);
    return stacking_;
}

Surface HeadlessDriver::screen() const {
    std::lock_guard lock(mutex_);
    Surface out;
    out.resize(width_, height_, 0x808080);
    // Painted from the back of the stacking to its front, so nearer surfaces overwrite those
    // behind them.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const SurfaceRecord& r = surfaces_.at(*it);
        if (!r.visible || r.state == SurfaceState::minimized || !r.pixels) continue;
        const Surface& s = *r.pixels;
        for (int y = 0; y < s.height; ++y) {
            // Surfaces may hang over the edges: with y0 = -5, rows 0 to 4 are skipped and row 5
            // lands on screen row 0.
            int sy = r.desktop.y0 + y;
            if (sy < 0 || sy >= height_) continue;
            for (int x = 0; x < s.width; ++x) {
                int sx = r.desktop.x0 + x;
                if (sx >= 0 && sx < width_) out.row(sy)[sx] = s.row(y)[x];
            }
        }
    }
    return out;
}

}  // namespace platform
