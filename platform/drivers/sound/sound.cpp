#include "drivers/sound/sound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>

#include "drivers/sound/outputs.h"
#include "host/closing_signals.h"

namespace platform::sound {

namespace {
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

constexpr int rate = 48000;
// An open stream keeps the sound server's client thread, or the sound
// card, busy, so it is closed once no tone has been asked for in this long.
constexpr auto quiet_close = 2s;

class Player {
public:
    ~Player() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        if (closer_.joinable()) closer_.join();
    }

    bool play(unsigned hz, unsigned ms) {
        std::lock_guard lock(mutex_);
        if (!open_locked()) return false;
        auto start = steady::now();
        std::vector<int16_t> tone = make_tone(hz, ms, rate);
        if (!output_->play(tone.data(), tone.size())) output_.reset();
        // A device that takes samples faster than it plays them (ALSA's
        // null, a stream that broke) still takes the tone's time.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
        close_at_ = steady::now() + quiet_close;
        cv_.notify_all();
        return true;
    }

private:
    bool open_locked() {
        if (output_) return true;
        if (failed_ || stopping_) return false;
        // The threads the sound server's library starts, and the closer.
        host::ClosingSignalsBlocked not_for_sound;
        output_ = open_pulse(rate);
        if (!output_) output_ = open_alsa(rate);
        if (!output_) {
            // Tried once: a failing open can be slow.
            failed_ = true;
            return false;
        }
        if (!closer_.joinable()) closer_ = std::thread([this] { close_when_quiet(); });
        return true;
    }

    void close_when_quiet() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (output_ && steady::now() >= close_at_) output_.reset();
            if (output_)
                cv_.wait_until(lock, close_at_);
            else
                cv_.wait(lock);
        }
        output_.reset();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::unique_ptr<Output> output_;
    bool failed_ = false;
    bool stopping_ = false;
    steady::time_point close_at_;
    std::thread closer_;
};
}  // namespace

std::vector<int16_t> make_tone(unsigned hz, unsigned ms, int rate) {
    size_t n = static_cast<size_t>(rate) * ms / 1000;
    size_t fade = std::min(n / 4, static_cast<size_t>(rate) * 5 / 1000);
    std::vector<int16_t> out(n);
    const double step = 2 * std::numbers::pi * hz / rate;
    for (size_t i = 0; i < n; ++i) {
        double gain = 1;
        if (i < fade) gain = static_cast<double>(i) / fade;
        if (n - 1 - i < fade) gain = static_cast<double>(n - 1 - i) / fade;
        out[i] = static_cast<int16_t>(std::lround(9000 * gain * std::sin(step * static_cast<double>(i))));
    }
    return out;
}

bool play_tone(unsigned hz, unsigned ms) {
    if (ms == 0) return true;
    // Made at the first tone: until then nothing of sound is loaded.
    static Player player;
    return player.play(hz, ms);
}

}  // namespace platform::sound
