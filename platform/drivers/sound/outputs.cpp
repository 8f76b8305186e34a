#include "drivers/sound/outputs.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pulse/simple.h>

#include <cerrno>

namespace platform::sound {

namespace {

template <typename F>
bool bind(void* lib, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Loaded once, kept for the life of the process; the headers give only the
// types, the program links neither library.
struct PulseSimple {
    decltype(&pa_simple_new) open = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_free) free = nullptr;
    bool loaded = false;
};

const PulseSimple& pulse() {
    static const PulseSimple loaded = [] {
        PulseSimple p;
        void* lib = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return p;
        p.loaded = bind(lib, "pa_simple_new", p.open) && bind(lib, "pa_simple_write", p.write) &&
                   bind(lib, "pa_simple_drain", p.drain) && bind(lib, "pa_simple_free", p.free);
        return p;
    }();
    return loaded;
}

class PulseOutput : public Output {
public:
    explicit PulseOutput(pa_simple* s) : s_(s) {}
    ~PulseOutput() override { pulse().free(s_); }
    bool play(const int16_t* samples, size_t count) override {
        int error = 0;
        return pulse().write(s_, samples, count * sizeof(int16_t), &error) == 0 && pulse().drain(s_, &error) == 0;
    }

private:
    pa_simple* s_;
};

struct Alsa {
    decltype(&snd_lib_error_set_handler) set_error_handler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_nonblock) nonblock = nullptr;
    decltype(&snd_pcm_set_params) set_params = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_drain) drain = nullptr;
    decltype(&snd_pcm_prepare) prepare = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
    bool loaded = false;
};

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

const Alsa& alsa() {
    static const Alsa loaded = [] {
        Alsa a;
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return a;
        a.loaded = bind(lib, "snd_lib_error_set_handler", a.set_error_handler) &&
                   bind(lib, "snd_pcm_open", a.open) && bind(lib, "snd_pcm_nonblock", a.nonblock) &&
                   bind(lib, "snd_pcm_set_params", a.set_params) &&
                   bind(lib, "snd_pcm_writei", a.writei) && bind(lib, "snd_pcm_recover", a.recover) &&
                   bind(lib, "snd_pcm_drain", a.drain) && bind(lib, "snd_pcm_prepare", a.prepare) &&
                   bind(lib, "snd_pcm_close", a.close);
        // ALSA prints its own complaints on standard error, eight lines of
        // them on a machine with no sound card and no sound server. The
        // program goes on without sound (the X bell rings instead), so they
        // would only alarm the user.
        if (a.loaded) a.set_error_handler(say_nothing);
        return a;
    }();
    return loaded;
}

class AlsaOutput : public Output {
public:
    explicit AlsaOutput(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaOutput() override { alsa().close(pcm_); }
    bool play(const int16_t* samples, size_t count) override {
        while (count > 0) {
            snd_pcm_sframes_t n = alsa().writei(pcm_, samples, count);
            if (n < 0 && (n = alsa().recover(pcm_, static_cast<int>(n), 1)) < 0) return false;
            samples += n;
            count -= static_cast<size_t>(n);
        }
        // Drained, the device stops; prepared, it takes the next tone.
        return alsa().drain(pcm_) == 0 && alsa().prepare(pcm_) == 0;
    }

private:
    snd_pcm_t* pcm_;
};

}  // namespace

std::unique_ptr<Output> open_pulse(int rate) {
    if (!pulse().loaded) return nullptr;
    pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), 1};
    int error = 0;
    pa_simple* s = pulse().open(nullptr, program_invocation_short_name, PA_STREAM_PLAYBACK, nullptr, "beep", &spec,
                                nullptr, nullptr, &error);
    if (!s) return nullptr;
    return std::make_unique<PulseOutput>(s);
}

std::unique_ptr<Output> open_alsa(int rate) {
    if (!alsa().loaded) return nullptr;
    snd_pcm_t* pcm = nullptr;
    // A card another program holds would keep a blocking open waiting until
    // it lets go; the tone is written waiting, as it plays.
    if (alsa().open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (alsa().nonblock(pcm, 0) < 0) {
        alsa().close(pcm);
        return nullptr;
    }
    // Resampled by ALSA where the card cannot play the rate; a tenth of a
    // second of buffer, so the end of a tone is heard soon after it is due.
    if (alsa().set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, static_cast<unsigned>(rate), 1,
                          100000) < 0) {
        alsa().close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaOutput>(pcm);
}

}  // namespace platform::sound
