// DosBeep through the platform's sound: ALSA's file device writes what would
// have been played, and the tones in it have the pitch and length asked for.
// No sound server is asked, so ALSA is what plays them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdl_fixture.h"

namespace sdl_test {
namespace {

struct Tone {
    double hz, ms;
};

// Runs of sound between stretches of quiet; the pitch from the zero
// crossings. 48 kHz mono 16-bit, as the platform plays them. Tones played
// one after the other may follow each other with no silence between (a
// device that writes only what it is given), but each fades out to nothing
// and the next fades in from it: a quarter of a millisecond of quiet, which
// a sine at full strength never has, ends a tone.
std::vector<Tone> tones_in(const std::vector<int16_t>& s, int rate = 48000) {
    std::vector<Tone> out;
    const int quiet = 300, gap = rate / 4000;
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

// ALSA's whole configuration for a test: the default device writes the raw
// samples into `into`.
std::string alsa_into_file(const std::string& config, const std::string& into) {
    std::ofstream(config) << "pcm.!default {\n  type file\n  file \"" << into
                          << "\"\n  format raw\n  slave { pcm { type null } }\n}\n";
    return config;
}

bool maps(pid_t pid, const std::string& library) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return all.find(library) != std::string::npos;
}

TEST_F(DemoTest, BeepsSoundTheirPitchForTheirLengthOneAfterTheOther) {
    // Both drivers run this at once: each run has files of its own.
    std::string dir = ::testing::TempDir() + "beeps-" + std::to_string(getpid()) + "-", path = dir + "sdl.raw";
    std::string config = alsa_into_file(dir + "sdl.conf", path);
    ASSERT_NO_FATAL_FAILURE(launch({{"PULSE_SERVER", "unix:/nonexistent/pulse"}, {"ALSA_CONFIG_PATH", config}}));
    // Nothing of sound is loaded until a tone is asked for.
    demo->send("ping");
    ASSERT_EQ(demo->next("pong"), "");
    EXPECT_FALSE(maps(demo->pid(), "libpulse-simple.so"));
    demo->send("beep 800 100");
    ASSERT_EQ(demo->next("beeped"), "");
    EXPECT_TRUE(maps(demo->pid(), "libpulse-simple.so"));
    demo->send("beep 1200 150");
    ASSERT_EQ(demo->next("beeped"), "");
    EXPECT_EQ(demo->finish(), 0);

    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(path.c_str());
    unlink(config.c_str());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

    std::vector<Tone> tones = tones_in(samples);
    ASSERT_EQ(tones.size(), 2u) << demo->errors();
    EXPECT_NEAR(tones[0].hz, 800, 16);
    EXPECT_NEAR(tones[0].ms, 100, 5);
    EXPECT_NEAR(tones[1].hz, 1200, 24);
    EXPECT_NEAR(tones[1].ms, 150, 5);
}

// With neither a sound server nor a sound card the X bell rings instead,
// and the program goes on, with no box to answer; ALSA's own complaints
// about the card that is not there do not reach the user's terminal.
TEST_F(DemoTest, WithoutASoundServerOrCardABeepStillReturnsAndNothingIsSaid) {
    ASSERT_NO_FATAL_FAILURE(launch(no_sound()));
    demo->send("beep 800 100");
    EXPECT_EQ(demo->next("beeped"), "");
    demo->send("ping");
    EXPECT_EQ(demo->next("pong"), "");
    EXPECT_EQ(demo->errors(), "");
}

}  // namespace
}  // namespace sdl_test
