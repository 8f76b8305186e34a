// A driver without a host: windows exist only as buffers, input is injected
// by tests, sounds are recorded and take their time on the platform clock.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/driver.h"

namespace platform {

struct RecordedSound {
    enum Kind { beep, alarm } kind;
    unsigned hz = 0;
    unsigned ms = 0;
    AlarmKind alarm_kind = AlarmKind::note;
    bool operator==(const RecordedSound&) const = default;
};

class HeadlessDriver : public Driver {
public:
    struct SurfaceRecord {
        SurfaceInfo info;
        Rect desktop;
        bool visible = false;
        SurfaceState state = SurfaceState::normal;
        std::string title;
        const Surface* pixels = nullptr;  // the platform's buffer, seen at the last present
        int presents = 0;  // the presents that gave the host any pel
        std::vector<Rect> last_presented;  // the rectangles of the last of them
        Surface shown;  // what the host was given
        SurfaceId modal_for = 0;
    };

    explicit HeadlessDriver(int screen_width = 1024, int screen_height = 768);

    const char* name() const override { return "headless"; }
    Rect desktop() const override { return {0, 0, width_, height_}; }

    SurfaceId create_surface(const SurfaceInfo& info) override;
    void destroy_surface(SurfaceId id) override;
    void show_surface(SurfaceId id, bool visible) override;
    void set_title(SurfaceId id, std::string_view cp437) override;
    void set_geometry(SurfaceId id, const Rect& desktop) override;
    void set_state(SurfaceId id, SurfaceState s) override;
    void raise(SurfaceId id) override;
    void set_modal(SurfaceId id, SurfaceId owner, bool system_modal) override;
    void present(SurfaceId id, const Surface& s, std::span<const Rect> changed, bool lost) override;
    // Recorded; there is no window manager to take it.
    bool host_move(SurfaceId id, HostMove how) override;

    bool poll_event(HostEvent& e) override;
    void wait(Clock& clock, Millis deadline) override;
    void wake() override;

    // A clipboard of its own, which tests fill and read as another program
    // on the desktop would.
    void set_clipboard_text(std::string_view utf8) override;
    std::string clipboard_text() override;
    void set_primary_selection(std::string_view utf8) override;

    void beep(unsigned hz, unsigned ms) override;
    void alarm(AlarmKind kind) override;
    double scale() const override { return 1.0; }

    // For tests.
    void inject(const HostEvent& e);
    std::vector<RecordedSound> sounds() const;
    std::vector<std::pair<SurfaceId, HostMove>> host_moves() const;
    void clear_sounds();
    std::string primary_selection() const;
    const SurfaceRecord* surface(SurfaceId id) const;
    // Desktop-level surfaces, topmost first.
    std::vector<SurfaceId> stacking() const;
    // The visible windows composed over a grey desktop, top row first
    // as an image is, origin lower left in the Surface's own convention.
    Surface screen() const;

private:
    int width_, height_;
    mutable std::mutex mutex_;
    std::map<SurfaceId, SurfaceRecord> surfaces_;
    std::vector<SurfaceId> stacking_;
    std::deque<HostEvent> events_;
    std::vector<RecordedSound> sounds_;
    std::string clipboard_;
    std::string primary_;
    std::vector<std::pair<SurfaceId, HostMove>> host_moves_;
    WakeSignal signal_;
    Clock* waiting_clock_ = nullptr;
};

}  // namespace platform
