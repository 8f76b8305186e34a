// The two ways a tone reaches a loudspeaker, each from a library loaded
// when first asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::sound {

class Output {
public:
    virtual ~Output() = default;
    // Returns once the samples have played, or false when the stream broke.
    virtual bool play(const int16_t* samples, size_t count) = 0;
};

// nullptr when the library or the server or device is not there.
std::unique_ptr<Output> open_pulse(int rate);
std::unique_ptr<Output> open_alsa(int rate);

}  // namespace platform::sound
