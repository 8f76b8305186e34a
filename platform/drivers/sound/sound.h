// Tones through the desktop's sound server (PipeWire or PulseAudio, by
// PulseAudio's simple API), else the sound card (ALSA). Each library is
// loaded by its soname at the first tone asked for, so a program that never
// beeps maps nothing of sound, and one without either library still runs.
// The stream is closed again after a quiet while.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/driver.h"

namespace platform::sound {

// Mono signed 16-bit samples of a sine tone, faded in and out over a few
// milliseconds so it starts and stops without a click.
std::vector<int16_t> make_tone(unsigned hz, unsigned ms, int rate);

// Any thread; returns once the tone has sounded. Tones from several threads
// sound one after the other. False, at once, when neither a sound server
// nor a sound card can be had (tried once): the driver sounds it its own
// way, the X bell, say.
bool play_tone(unsigned hz, unsigned ms);

struct Tone {
    unsigned hz, ms;
};

// WinAlarm's sounds, as tones.
inline std::span<const Tone> alarm_tones(AlarmKind kind) {
    static constexpr Tone error[] = {{440, 100}, {440, 100}};
    static constexpr Tone warning[] = {{880, 150}};
    static constexpr Tone note[] = {{660, 80}};
    switch (kind) {
    case AlarmKind::error:
        return error;
    case AlarmKind::warning:
        return warning;
    case AlarmKind::note:
        break;
    }
    return note;
}

}  // namespace platform::sound
