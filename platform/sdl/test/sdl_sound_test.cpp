// The SDL backend's sound, decoded as it plays: one cue at a time from the embedded sounds
// on SDL's dummy audio driver, what reaches the device through its disk driver, and
// silence without a device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/test/sdl_backend_fixture.h"
#include "resources/resources.h"

namespace qm {
namespace {

// ---- Sound ------------------------------------------------------------------------------------

// Waits (the device plays in real time) until the sound has ended or `ms` have passed.
bool waitForSoundEnd(const SdlPlatform& platform, uint32_t ms) {
    uint32_t start = SDL_GetTicks();
    while (platform.soundPlaying() && SDL_GetTicks() - start < ms) {
        SDL_Delay(5);
    }
    return !platform.soundPlaying();
}

TEST(Sound, OneCueAtATimeFromTheEmbeddedSounds) {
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
    EXPECT_FALSE(platform.audioOpen());  // the device opens on the first sound
    platform.playSound("THEME_OPENING"); // a long tune
    platform.pump();                     // it starts once the window is presented
    ASSERT_TRUE(platform.audioOpen());
    EXPECT_TRUE(platform.soundPlaying());
    SDL_Delay(150);
    EXPECT_GT(platform.soundFramesPlayed(), 0) << "the device's callback never ran";
    platform.playSound("jackdaw_call"); // a short call, named in any case, cuts it at once
    EXPECT_FALSE(platform.soundPlaying());
    EXPECT_EQ(platform.soundFramesPlayed(), 0);
    platform.pump();
    EXPECT_TRUE(platform.soundPlaying());
    // It plays to its end (0.6 s) and no further: as long as its WAVE source at 48 kHz.
    ASSERT_TRUE(waitForSoundEnd(platform, 3000));
    EXPECT_NEAR(static_cast<double>(platform.soundFramesPlayed()), 0.6 * 48000, 0.002 * 48000);
    platform.playSound("THEME_OPENING");
    platform.pump();
    EXPECT_TRUE(platform.soundPlaying());
    platform.stopSound(); // at once: the next buffer is silence
    EXPECT_FALSE(platform.soundPlaying());
    EXPECT_EQ(platform.soundFramesPlayed(), 0);
    SDL_Delay(60);
    EXPECT_EQ(platform.soundFramesPlayed(), 0);
    platform.playSound("THEME_OPENING");
    platform.pump();
    platform.playSound("NO_SUCH_SOUND"); // a missing sound is silence, and still a cut
    platform.pump();
    EXPECT_FALSE(platform.soundPlaying());
    EXPECT_STREQ(platform.playingSound(), "NO_SUCH_SOUND");
}

// What reaches the device is the sound itself, decoded as it plays: through SDL's disk
// driver (which writes the device's samples to a file in real time), a short call comes
// out exactly as a SoundStream gives it, and silence after it.
TEST(Sound, TheDeviceGetsTheSoundDecodedAsItPlays) {
    resources::Blob blob = resources::wave("JACKDAW_CALL");
    if (blob.data == nullptr) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    std::string file = ::testing::TempDir() + "quillmoor-disk-audio.raw";
    std::remove(file.c_str());
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1); // as fast as it can write
    SDL_AudioSpec device{};
    std::vector<uint8_t> expected;
    {
        SdlOptions options = testOptions();
        options.audio = true;
        options.audioDriver = "disk";
        SdlPlatform platform(options);
        Events events;
        platform.setEventSink(&events);
        ASSERT_TRUE(platform.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
        platform.showMainWindow();
        platform.playSound("JACKDAW_CALL");
        platform.pump();
        ASSERT_TRUE(platform.audioOpen());
        device = platform.audioSpec();
        ASSERT_TRUE(waitForSoundEnd(platform, 5000));
        SDL_Delay(50); // a few buffers of silence after it
        sdl::SoundStream stream(device);
        ASSERT_TRUE(stream.start(blob.data, blob.size));
        std::vector<uint8_t> buffer(device.size);
        while (stream.playing()) {
            stream.fill(buffer.data(), static_cast<int>(buffer.size()), false);
            expected.insert(expected.end(), buffer.begin(), buffer.end());
        }
    }
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << file;
    std::vector<uint8_t> written;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        written.insert(written.end(), chunk, chunk + n);
    }
    std::fclose(f);
    std::remove(file.c_str());
    // The device's buffers before the sound started are silence: find where it begins.
    auto first = std::find_if(expected.begin(), expected.end(),
                              [&](uint8_t b) { return b != device.silence; });
    ASSERT_NE(first, expected.end());
    auto at = std::search(written.begin(), written.end(), first, expected.end());
    ASSERT_NE(at, written.end()) << "the call is not in what the device played";
    EXPECT_TRUE(std::all_of(at + (expected.end() - first), written.end(),
                            [&](uint8_t b) { return b == device.silence; }));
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
