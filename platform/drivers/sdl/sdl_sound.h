// Tones through SDL audio, opened at the first beep (a silent program opens
// no device) and closed again after a quiet while; the X bell when no audio
// device opens; silence, taking its time, when neither can sound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "core/driver.h"

namespace platform::sdl {

// Mono signed 16-bit samples of a sine tone, faded in and out over a few
// milliseconds so it starts and stops without a click.
std::vector<int16_t> make_tone(unsigned hz, unsigned ms, int rate);

class Sound {
public:
    ~Sound() { shutdown(); }
    // Any thread; returns once the tone has sounded. Beeps from several
    // threads sound one after the other.
    void beep(unsigned hz, unsigned ms);
    void alarm(AlarmKind kind);
    // Before SDL is shut down.
    void shutdown();

private:
    bool open_locked();
    void close_when_quiet();

    std::mutex mutex_;
    std::condition_variable cv_;
    uint32_t device_ = 0;
    bool audio_failed_ = false;
    int rate_ = 48000;
    int buffer_frames_ = 0;
    std::chrono::steady_clock::time_point close_at_;
    std::thread closer_;
    bool stopping_ = false;
};

}  // namespace platform::sdl
