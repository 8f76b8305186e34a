// DosBeep through SDL audio: the disk driver writes what would have been
// played, and the tones in it have the pitch and length asked for. Without
// sound the beep still returns, on either driver.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "sdl_fixture.h"

namespace sdl_test {
namespace {

struct Tone {
    double hz, ms;
};

// Runs of sound between stretches of silence; the pitch from the zero
// crossings. 48 kHz mono 16-bit, as the driver asks for.
std::vector<Tone> tones_in(const std::vector<int16_t>& s, int rate = 48000) {
    std::vector<Tone> out;
    const int quiet = 300, gap = rate / 200;  // 5 ms of quiet ends a tone
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::abs(s[i]) < quiet) ++i;
        if (i == s.size()) break;
        size_t start = i, last = i;
        int crossings = 0;
        for (; i < s.size() && i - last < static_cast<size_t>(gap); ++i) {
            if (std::abs(s[i]) >= quiet) last = i;
            if (i > start && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
        }
        double seconds = static_cast<double>(last + 1 - start) / rate;
        out.push_back({crossings / 2.0 / seconds, seconds * 1000});
    }
    return out;
}

TEST_F(DemoTest, BeepsSoundTheirPitchForTheirLengthOneAfterTheOther) {
    if (!on_sdl_driver()) GTEST_SKIP() << "only the SDL driver plays tones; the X driver rings the X bell";
    char path[] = "/tmp/sdl_beeps_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_NO_FATAL_FAILURE(launch({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}}));
    demo->send("beep 800 100");
    ASSERT_EQ(demo->next("beeped"), "");
    demo->send("beep 1200 150");
    ASSERT_EQ(demo->next("beeped"), "");
    EXPECT_EQ(demo->finish(), 0);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    std::vector<Tone> tones = tones_in(samples);
    ASSERT_EQ(tones.size(), 2u) << demo->errors();
    EXPECT_NEAR(tones[0].hz, 800, 16);
    EXPECT_NEAR(tones[0].ms, 100, 5);
    EXPECT_NEAR(tones[1].hz, 1200, 24);
    EXPECT_NEAR(tones[1].ms, 150, 5);
}

// With no audio device the X bell rings instead; either way the program
// goes on, with no box to answer.
TEST_F(DemoTest, WithoutAnAudioDeviceABeepStillReturns) {
    ASSERT_NO_FATAL_FAILURE(launch({{"SDL_AUDIODRIVER", "no-such-driver"}}));
    demo->send("beep 800 100");
    EXPECT_EQ(demo->next("beeped"), "");
    demo->send("ping");
    EXPECT_EQ(demo->next("pong"), "");
}

// ALSA's own complaints about a sound card that is not there (a machine
// with no card and no sound server) do not reach the user's terminal.
TEST_F(DemoTest, AMissingSoundCardIsNotComplainedOfOnTheTerminal) {
    ASSERT_NO_FATAL_FAILURE(launch({{"SDL_AUDIODRIVER", "alsa"}}));
    demo->send("beep 800 100");
    EXPECT_EQ(demo->next("beeped"), "");
    demo->send("ping");
    EXPECT_EQ(demo->next("pong"), "");
    EXPECT_EQ(demo->errors(), "");
}

}  // namespace
}  // namespace sdl_test
