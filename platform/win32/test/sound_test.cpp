// The Windows program's sound under Wine: the WAVE reader, the ducking of the samples, the
// buffer-by-buffer feed, and the player on the wave output device. Under Wine without a
// sound card there is no device, and the player must stay silent; test-windows.sh runs the
// device cases a second time on ALSA's null device, where the sounds really play.

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/win32_sound.h"

namespace {

using qm::win32::parseWave;
using qm::win32::SoundFeed;
using qm::win32::SoundPlayer;
using qm::win32::Wave;

void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>(x >> 8 & 0xFF));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

void putTag(std::vector<uint8_t>& v, const char* tag) {
    v.insert(v.end(), tag, tag + 4);
}

// A RIFF WAVE of PCM samples (given as bytes), with an optional chunk before "data".
std::vector<uint8_t> makeWave(uint16_t bits, uint16_t channels, uint32_t rate,
                              const std::vector<uint8_t>& samples, bool extraChunk = false) {
    std::vector<uint8_t> w;
    putTag(w, "RIFF");
    put32(w, 0);
    putTag(w, "WAVE");
    putTag(w, "fmt ");
    put32(w, 16);
    put16(w, 1);
    put16(w, channels);
    put32(w, rate);
    uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    put32(w, rate * block);
    put16(w, block);
    put16(w, bits);
    if (extraChunk) {
        putTag(w, "LIST");
        put32(w, 3); // odd: padded to 4
        w.insert(w.end(), {'a', 'b', 'c', 0});
    }
    putTag(w, "data");
    put32(w, static_cast<uint32_t>(samples.size()));
    w.insert(w.end(), samples.begin(), samples.end());
    uint32_t riff = static_cast<uint32_t>(w.size() - 8);
    std::memcpy(w.data() + 4, &riff, 4);
    return w;
}

std::vector<uint8_t> samples16(const std::vector<int16_t>& values) {
    std::vector<uint8_t> b;
    for (int16_t s : values) {
        put16(b, static_cast<uint16_t>(s));
    }
    return b;
}

std::vector<int16_t> values16(const uint8_t* bytes, uint32_t size) {
    std::vector<int16_t> v;
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        v.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return v;
}

// A tone of 440 Hz, 16-bit mono at 22050 Hz, as loud as the book's music.
std::vector<uint8_t> tone(int32_t milliseconds) {
    std::vector<int16_t> v;
    int32_t frames = 22050 * milliseconds / 1000;
    for (int32_t i = 0; i < frames; ++i) {
        v.push_back(static_cast<int16_t>(20000 * std::sin(2 * 3.14159265 * 440 * i / 22050)));
    }
    return makeWave(16, 1, 22050, samples16(v));
}

TEST(WaveFile, TheFormatAndSamplesAreFoundAndBadFilesRefused) {
    std::vector<uint8_t> good = makeWave(16, 2, 22050, samples16({1, 2, 3, 4, 5, 6}));
    std::vector<uint8_t> padded = makeWave(8, 1, 11025, {1, 2, 3}, true);
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 3); // the data chunk says 12 bytes; 9 are there
    std::vector<uint8_t> notRiff = good;
    std::memcpy(notRiff.data(), "RIFX", 4);
    std::vector<uint8_t> noData = good;
    std::memcpy(noData.data() + 36, "junk", 4);
    std::vector<uint8_t> zeroBlock = good;
    zeroBlock[32] = 0; // the frame size
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 12);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool ok;
        uint16_t channels, bits;
        uint32_t rate, size;
    } cases[] = {
        {"16-bit stereo", &good, true, 2, 16, 22050, 12},
        {"8-bit mono after an odd chunk", &padded, true, 1, 8, 11025, 3},
        {"data cut short, to whole frames", &cut, true, 2, 16, 22050, 8},
        {"not RIFF", &notRiff, false, 0, 0, 0, 0},
        {"no data chunk", &noData, false, 0, 0, 0, 0},
        {"no frame size", &zeroBlock, false, 0, 0, 0, 0},
        {"only a header", &headerOnly, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Wave w;
        ASSERT_EQ(parseWave(c.bytes->data(), c.bytes->size(), &w), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(w.samples, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(w.channels, c.channels) << c.name;
        EXPECT_EQ(w.bits, c.bits) << c.name;
        EXPECT_EQ(w.rate, c.rate) << c.name;
        EXPECT_EQ(w.size, c.size) << c.name;
        EXPECT_EQ(w.samples[0], 1) << c.name;
    }
    Wave w;
    EXPECT_FALSE(parseWave(nullptr, 0, &w));
}

TEST(Ducking, SamplesPlayAQuarterAsLoudAbout12DbDown) {
    std::vector<uint8_t> file =
        makeWave(16, 1, 22050, samples16({0, 1000, -1000, 32767, -32768, 3, -3}));
    Wave w;
    ASSERT_TRUE(parseWave(file.data(), file.size(), &w));
    ASSERT_TRUE(qm::win32::scalable(w));
    std::vector<uint8_t> out(w.size);
    qm::win32::scaleSamples(w, w.samples, out.data(), w.size, qm::win32::kDuckedGain);
    EXPECT_EQ(values16(out.data(), w.size),
              (std::vector<int16_t>{0, 250, -250, 8191, -8192, 0, 0}));

    // 8-bit samples are unsigned, silence at 128.
    std::vector<uint8_t> file8 = makeWave(8, 1, 11025, {128, 255, 0, 132, 124});
    ASSERT_TRUE(parseWave(file8.data(), file8.size(), &w));
    std::vector<uint8_t> out8(w.size);
    qm::win32::scaleSamples(w, w.samples, out8.data(), w.size, qm::win32::kDuckedGain);
    EXPECT_EQ(out8, (std::vector<uint8_t>{128, 159, 96, 129, 127}));

    // A tone's level falls by 12 dB, to within a tenth of a decibel.
    std::vector<uint8_t> music = tone(100);
    ASSERT_TRUE(parseWave(music.data(), music.size(), &w));
    std::vector<uint8_t> quiet(w.size);
    qm::win32::scaleSamples(w, w.samples, quiet.data(), w.size, qm::win32::kDuckedGain);
    auto power = [](const std::vector<int16_t>& v) {
        double sum = 0;
        for (int16_t s : v) {
            sum += static_cast<double>(s) * s;
        }
        return sum;
    };
    double db =
        10 * std::log10(power(values16(quiet.data(), w.size)) / power(values16(w.samples, w.size)));
    EXPECT_NEAR(db, -12.0, 0.1);
}

TEST(Ducking, OnlyPlainPcmOf8Or16BitsIsScaled) {
    std::vector<uint8_t> file = makeWave(16, 1, 22050, samples16({100, 200}));
    Wave w;
    ASSERT_TRUE(parseWave(file.data(), file.size(), &w));
    Wave other = w;
    other.tag = 2; // an ADPCM
    Wave wide = w;
    wide.bits = 24;
    wide.blockAlign = 3;
    EXPECT_TRUE(qm::win32::scalable(w));
    EXPECT_FALSE(qm::win32::scalable(other));
    EXPECT_FALSE(qm::win32::scalable(wide));
    // The feed copies a sound it cannot scale as it is, ducked or not.
    SoundFeed feed;
    feed.start(other);
    uint8_t out[4] = {};
    ASSERT_EQ(feed.next(out, sizeof out, true), 4u);
    EXPECT_EQ(values16(out, 4), (std::vector<int16_t>{100, 200}));
}

TEST(SoundFeedTest, TheVolumeChangesAtABufferBoundaryAndNoFrameIsSplit) {
    // Stereo 16-bit: 4 bytes a frame; buffers of 10 bytes take two frames (8 bytes).
    std::vector<int16_t> v;
    for (int16_t i = 1; i <= 10; ++i) {
        v.push_back(static_cast<int16_t>(i * 400));
    }
    std::vector<uint8_t> file = makeWave(16, 2, 22050, samples16(v));
    Wave w;
    ASSERT_TRUE(parseWave(file.data(), file.size(), &w));
    SoundFeed feed;
    feed.start(w);
    uint8_t buffer[10] = {};
    std::vector<int16_t> played;
    std::vector<uint32_t> sizes;
    bool ducked[] = {false, true, true, false};
    for (bool d : ducked) {
        uint32_t n = feed.next(buffer, sizeof buffer, d);
        sizes.push_back(n);
        std::vector<int16_t> got = values16(buffer, n);
        played.insert(played.end(), got.begin(), got.end());
    }
    EXPECT_EQ(sizes, (std::vector<uint32_t>{8, 8, 4, 0}));
    EXPECT_TRUE(feed.finished());
    EXPECT_EQ(played, (std::vector<int16_t>{400, 800, 1200, 1600, 500, 600, 700, 800, 900, 1000}));
    uint8_t small[3] = {};
    feed.start(w);
    EXPECT_EQ(feed.next(small, sizeof small, false), 0u) << "a buffer too small for one frame";
}

// Runs the thread's messages (the device's reports come as messages) until done() or the
// time is up; true when done.
template <typename Done> bool pumpUntil(Done done, DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > milliseconds) {
            return false;
        }
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&m);
        }
        Sleep(2);
    }
    return true;
}

void pumpFor(DWORD milliseconds) {
    pumpUntil([] { return false; }, milliseconds);
}

bool deviceExpected() {
    const char* v = std::getenv("QM_EXPECT_SOUND_DEVICE");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

TEST(SoundDevice, WithoutADeviceNothingPlaysAndTheReaderGoesOn) {
    // A device number that no machine has.
    SoundPlayer player(9999);
    std::vector<uint8_t> music = tone(200);
    player.play(music.data(), music.size());
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.deviceError(), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    player.stop();
    player.play(music.data(), music.size());
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.buffersQueued(), 0);
}

TEST(SoundDevice, UnreadableSoundsPlayNothingAndMissingOnesGoToTheSystem) {
    SoundPlayer player;
    std::vector<uint8_t> broken = tone(100);
    std::memcpy(broken.data() + 8, "AVI ", 4);
    player.play(broken.data(), broken.size());
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.handedToSystem());
    // As PlaySound had it: a name the program does not have plays the system's default.
    player.play(GetModuleHandleA(nullptr), "NO_SUCH_SOUND");
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.handedToSystem());
    player.stop();
    EXPECT_FALSE(player.handedToSystem());
    player.play(GetModuleHandleA(nullptr), nullptr);
    EXPECT_FALSE(player.playing());
    EXPECT_FALSE(player.handedToSystem());
    EXPECT_EQ(player.buffersQueued(), 0);
}

// The machine's own device. Under Wine without a sound card waveOut has none: then the
// player must stay silent, as the system's PlaySound did. With one (test-windows.sh gives
// Wine ALSA's null device and QM_EXPECT_SOUND_DEVICE=1), the sounds must really play.
struct MachineDevice : ::testing::Test {
    SoundPlayer player;
    bool ducked = false;
    void SetUp() override {
        player.setDucking([](void* self) { return static_cast<MachineDevice*>(self)->ducked; },
                          this);
    }
    bool present() {
        if (waveOutGetNumDevs() > 0) {
            return true;
        }
        EXPECT_FALSE(deviceExpected()) << "QM_EXPECT_SOUND_DEVICE=1, but waveOut has no device";
        std::vector<uint8_t> music = tone(100);
        player.play(music.data(), music.size());
        EXPECT_FALSE(player.playing()) << "with no device a sound is said to play";
        EXPECT_NE(player.deviceError(), static_cast<MMRESULT>(MMSYSERR_NOERROR));
        std::printf("no wave output device here: the player stays silent\n");
        return false;
    }
};

TEST_F(MachineDevice, ASoundPlaysToItsEndInBuffersThatFollowTheSpeech) {
    if (!present()) {
        return;
    }
    std::vector<uint8_t> music = tone(600);
    DWORD start = GetTickCount();
    player.play(music.data(), music.size());
    ASSERT_EQ(player.deviceError(), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    ASSERT_TRUE(player.playing());
    EXPECT_EQ(player.buffersQueued(), SoundPlayer::kBuffers) << "queued ahead at the start";
    EXPECT_EQ(player.buffersDucked(), 0);
    // Speech starts: the buffers queued from then on are ducked; when it ends, they are not.
    ASSERT_TRUE(pumpUntil([&] { return player.buffersQueued() > SoundPlayer::kBuffers; }, 2000));
    ducked = true;
    int32_t before = player.buffersQueued();
    ASSERT_TRUE(pumpUntil([&] { return player.buffersQueued() >= before + 2; }, 2000));
    ducked = false;
    int32_t duckedCount = player.buffersDucked();
    EXPECT_GE(duckedCount, 2);
    ASSERT_TRUE(pumpUntil([&] { return !player.playing(); }, 5000)) << "the sound never ended";
    DWORD took = GetTickCount() - start;
    // 600 ms at 44100 bytes a second in 60 ms buffers: 10 buffers.
    EXPECT_EQ(player.buffersQueued(), 10);
    EXPECT_EQ(player.buffersDucked(), duckedCount) << "still ducked after the speech ended";
    EXPECT_LT(duckedCount, 10);
    // (ALSA's null device takes the samples faster than they would be heard: the time is
    // told, not checked.)
    std::printf("600 ms sound played in %lu ms, %d of 10 buffers ducked\n",
                static_cast<unsigned long>(took), duckedCount);
}

TEST_F(MachineDevice, ANewSoundStopsTheOneThatPlaysAndStopIsAtOnce) {
    if (!present()) {
        return;
    }
    // 3 s: 50 buffers of 60 ms; 120 ms: 2.
    std::vector<uint8_t> longSound = tone(3000);
    std::vector<uint8_t> shortSound = tone(120);
    player.play(longSound.data(), longSound.size());
    ASSERT_TRUE(player.playing());
    pumpFor(30);
    int32_t ofTheFirst = player.buffersQueued();
    ASSERT_LT(ofTheFirst, 40) << "the first sound was nearly all played already";
    player.play(shortSound.data(), shortSound.size());
    ASSERT_TRUE(player.playing());
    ASSERT_TRUE(pumpUntil([&] { return !player.playing(); }, 2500));
    EXPECT_EQ(player.buffersQueued(), ofTheFirst + 2) << "the first sound went on playing";

    player.play(longSound.data(), longSound.size());
    ASSERT_TRUE(player.playing());
    pumpFor(100);
    player.stop();
    EXPECT_FALSE(player.playing());
    int32_t queued = player.buffersQueued();
    pumpFor(300);
    EXPECT_EQ(player.buffersQueued(), queued) << "a stopped sound queued more";
    // The device opens again for the next sound.
    player.play(shortSound.data(), shortSound.size());
    EXPECT_TRUE(player.playing());
    EXPECT_TRUE(pumpUntil([&] { return !player.playing(); }, 2500));
}

} // namespace
