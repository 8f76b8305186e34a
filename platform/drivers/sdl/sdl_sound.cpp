#include "drivers/sdl/sdl_sound.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drivers/alarm_tones.h"
#include "drivers/sdl/x11_host.h"
#include "host/closing_signals.h"

namespace platform::sdl {

namespace {
using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// An open device keeps SDL's audio thread running, so it is closed once no
// tone has been asked for in this long.
constexpr auto quiet_close = 2s;

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints its own complaints on standard error, eight lines of
// them on a machine with no sound card and no sound server, where SDL tries
// it in passing. The program goes on without sound (the X bell rings
// instead), so they only alarm the user. SDL opens the same library later
// and finds the handler set.
void quiet_alsa() {
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(say_nothing);
    // Kept open, so the setting outlives this call.
}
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

bool Sound::open_locked() {
    if (device_) return true;
    if (audio_failed_ || stopping_) return false;
    // The audio threads SDL and the sound server's library start.
    host::ClosingSignalsBlocked not_for_sound;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) quiet_alsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        audio_failed_ = true;
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate_;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        // Tried once: a failing open can be slow and may complain on stderr.
        audio_failed_ = true;
        return false;
    }
    buffer_frames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    if (!closer_.joinable()) closer_ = std::thread([this] { close_when_quiet(); });
    return true;
}

void Sound::beep(unsigned hz, unsigned ms) {
    if (ms == 0) return;
    std::unique_lock lock(mutex_);
    if (!open_locked()) {
        lock.unlock();
        if (!x11_bell(hz, ms)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    std::vector<int16_t> tone = make_tone(hz, ms, rate_);
    SDL_QueueAudio(device_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(int16_t)));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    while (SDL_GetQueuedAudioSize(device_) > 0) std::this_thread::sleep_for(1ms);
    // The queue is empty once the device has taken the last samples into
    // its buffer; they play from there.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 * buffer_frames_ / rate_ + 10));
    close_at_ = steady::now() + quiet_close;
    cv_.notify_all();
}

void Sound::alarm(AlarmKind kind) {
    sound_alarm(kind, [this](unsigned hz, unsigned ms) { beep(hz, ms); });
}

void Sound::close_when_quiet() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (device_ && steady::now() >= close_at_) {
            SDL_CloseAudioDevice(device_);
            device_ = 0;
        }
        if (device_)
            cv_.wait_until(lock, close_at_);
        else
            cv_.wait(lock);
    }
}

void Sound::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (closer_.joinable()) closer_.join();
    std::lock_guard lock(mutex_);
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace platform::sdl
