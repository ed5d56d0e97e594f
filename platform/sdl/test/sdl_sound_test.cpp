// The SDL backend's sound on SDL's dummy audio driver: one cue at a time from the
// embedded waves, every sound played whole within the cache's cap, and silence without a
// device.

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/test/sdl_backend_fixture.h"
#include "resources/resources.h"

namespace qm {
namespace {

// ---- Sound ------------------------------------------------------------------------------------

TEST(Sound, OneCueAtATimeFromTheEmbeddedWaves) {
    if (resources::wave("THEME_OPENING").data == nullptr ||
        resources::wave("JACKDAW_CALL").data == nullptr) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    SdlOptions options = testOptions();
    options.audio = true;
    options.audioDriver = "dummy";
    SdlPlatform platform(options);
    Events events;
    platform.setEventSink(&events);
    ASSERT_TRUE(platform.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    platform.showMainWindow();
    platform.playSound("THEME_OPENING"); // a long tune
    platform.pump();                     // it starts once the window is presented
    ASSERT_TRUE(platform.audioOpen());
    uint32_t tune = platform.queuedAudioBytes();
    EXPECT_GT(tune, 0u);
    platform.playSound("jackdaw_call"); // a short call, named in any case, cuts it
    platform.pump();
    uint32_t call = platform.queuedAudioBytes();
    EXPECT_GT(call, 0u);
    EXPECT_LT(call, tune / 4);
    platform.stopSound();
    EXPECT_EQ(platform.queuedAudioBytes(), 0u);
    platform.playSound("THEME_OPENING");
    platform.pump();
    platform.playSound("NO_SUCH_SOUND"); // a missing sound is silence, and still a cut
    platform.pump();
    EXPECT_EQ(platform.queuedAudioBytes(), 0u);
}

// Every embedded sound, played in turn through the device (SDL's dummy driver, which takes
// the 48 kHz mono 16-bit asked for): each is queued whole, as long as its WAVE source, while
// the sounds kept for replay stay within the cache's cap; one freed on the way plays again
// as long as the first time.
TEST(Sound, EverySoundPlaysWholeWithinTheCacheCap) {
    if (resources::waveCount() == 0) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    SdlOptions options = testOptions();
    options.audio = true;
    options.audioDriver = "dummy";
    SdlPlatform platform(options);
    Events events;
    platform.setEventSink(&events);
    ASSERT_TRUE(platform.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    platform.showMainWindow();
    size_t cap = platform.soundCache().cap();
    uint32_t firstLength = 0;
    for (int32_t i = 0; i < resources::waveCount(); ++i) {
        std::string name = resources::waveName(i);
        std::string path = std::string(QM_SOURCE_DIR) + "/resources/sounds/wav/" + name + ".wav";
        SDL_AudioSpec spec{};
        uint8_t* wave = nullptr;
        uint32_t waveBytes = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &wave, &waveBytes), nullptr) << path;
        SDL_FreeWAV(wave);
        platform.playSound(name.c_str());
        platform.pump();
        ASSERT_TRUE(platform.audioOpen());
        const SDL_AudioSpec& device = platform.audioSpec();
        ASSERT_EQ(device.freq, 48000);
        ASSERT_EQ(device.channels, spec.channels);
        ASSERT_EQ(SDL_AUDIO_BITSIZE(device.format), SDL_AUDIO_BITSIZE(spec.format));
        // The WAVE's length at the device's rate; the dummy device plays in real time, so a
        // little may be gone already.
        double expected = static_cast<double>(waveBytes) * device.freq / spec.freq;
        double halfSecond = device.freq * SDL_AUDIO_BITSIZE(device.format) / 8.0 / 2;
        auto queued = static_cast<double>(platform.queuedAudioBytes());
        EXPECT_LE(queued, expected + 8) << name;
        EXPECT_GE(queued + halfSecond, expected) << name;
        EXPECT_TRUE(platform.soundCache().holds(name)) << name;
        EXPECT_TRUE(platform.soundCache().bytes() <= cap || platform.soundCache().count() == 1)
            << name << ": " << platform.soundCache().bytes() << " bytes kept";
        if (i == 0) {
            firstLength = static_cast<uint32_t>(expected);
        }
    }
    std::string first = resources::waveName(0);
    EXPECT_FALSE(platform.soundCache().holds(first)) << "every sound fits the cap: no test";
    platform.playSound(first.c_str());
    platform.pump();
    EXPECT_GE(platform.queuedAudioBytes() + 48000, firstLength);
    EXPECT_LE(platform.queuedAudioBytes(), firstLength + 8);
}

TEST(Sound, NoDeviceMeansSilenceNotAnError) {
    SdlOptions options = testOptions();
    options.audio = false;
    SdlPlatform platform(options);
    platform.playSound("THEME_OPENING");
    platform.pump();
    EXPECT_FALSE(platform.audioOpen());
    EXPECT_STREQ(platform.playingSound(), "THEME_OPENING");
    platform.stopSound();
    EXPECT_STREQ(platform.playingSound(), "");
}

} // namespace
} // namespace qm
