// The Windows program's sound: the book's WAVE resources played on the wave output device
// (winmm's waveOut), a few short buffers ahead, so that the music and sound effects can
// play about 12 dB quieter while speech is heard: each buffer is copied out of the sound at
// the volume of the moment it is queued. One sound at a time, as the system's PlaySound
// with SND_ASYNC played them: a new sound stops the one playing.
#pragma once

#include <windows.h>

#include <mmsystem.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::win32 {

// A WAVE file's format and samples, pointing into the file's own bytes.
struct Wave {
    const uint8_t* format = nullptr; // the "fmt " chunk: a WAVEFORMATEX, maybe without cbSize
    uint32_t formatSize = 0;
    uint16_t tag = 0; // WAVE_FORMAT_PCM for plain samples
    uint16_t channels = 0;
    uint32_t rate = 0;                // frames a second
    uint32_t bytesPerSecond = 0;      // as the file states it
    uint16_t blockAlign = 0;          // bytes a frame (all the channels' samples at one instant)
    uint16_t bits = 0;                // bits a sample
    const uint8_t* samples = nullptr; // the "data" chunk, cut to the file and to whole frames
    uint32_t size = 0;
};

// Reads a RIFF WAVE file's "fmt " and "data" chunks (other chunks are passed over). False
// when the bytes are not a RIFF WAVE, or lack either chunk or a usable frame size.
bool parseWave(const uint8_t* bytes, size_t size, Wave* wave);

// The gains, in 256ths: full, and while speech is heard a quarter (about 12 dB down).
constexpr int32_t kFullGain = 256;
constexpr int32_t kDuckedGain = 64;

// Whether the wave's samples can be made quieter here: PCM of 8 bits (unsigned, centred
// on 128) or 16 bits (signed). Other formats play at full volume.
bool scalable(const Wave& wave);

// Copies bytes of the wave's samples from in to out at gain (256ths of full), rounding
// towards silence. Both hold whole samples of a scalable format.
void scaleSamples(const Wave& wave, const uint8_t* in, uint8_t* out, uint32_t bytes, int32_t gain);

// The sound being played, a buffer at a time.
class SoundFeed {
  public:
    void start(const Wave& wave);
    // Copies the next whole frames, at most capacity bytes, into out: as they are, or a
    // quarter as loud when ducked (for a scalable format). Returns the bytes copied; 0
    // once the sound is all given, or when capacity holds no frame.
    uint32_t next(uint8_t* out, uint32_t capacity, bool ducked);
    bool finished() const { return at_ >= wave_.size; }

  private:
    Wave wave_{};
    uint32_t at_ = 0;
};

class SoundPlayer {
  public:
    // Buffers queued on the device at once, and what each holds: the volume follows the
    // speech within about kBuffers * kBufferMilliseconds.
    static constexpr int32_t kBuffers = 4;
    static constexpr uint32_t kBufferMilliseconds = 60;
    // The most a buffer holds: 60 ms of 48 kHz stereo 32-bit samples fits.
    static constexpr uint32_t kBufferBytes = 32768;

    // device: the waveOut device's number (WAVE_MAPPER, the system's choice, in the
    // program). Nothing is opened before the first sound.
    explicit SoundPlayer(UINT device = WAVE_MAPPER) : device_(device) {}
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Asked as each buffer is queued: whether speech is being heard (the sound is then
    // ducked). Unset, the sound plays at full volume.
    void setDucking(bool (*ducked)(void*), void* context) {
        ducked_ = ducked;
        duckContext_ = context;
    }
    // Stops what plays, then plays the module's WAVE resource of that name asynchronously.
    // On a machine without a sound device nothing plays and the reader goes on in silence.
    // A resource the player cannot read, or a name the module does not have, goes to the
    // system's PlaySound as before (which plays its default sound for a missing name).
    void play(HINSTANCE module, const char* name);
    // The same for a WAVE file in memory, which must outlive its playing; one the player
    // cannot read plays nothing.
    void play(const uint8_t* bytes, size_t size);
    // Stops the sound at once; the device is closed.
    void stop();
    bool playing() const { return out_ != nullptr; }
    // Whether the last sound went to the system's PlaySound (until the next stop).
    bool handedToSystem() const { return handedToSystem_; }
    // The last device opening's result: MMSYSERR_NOERROR, or why no sound could play
    // (MMSYSERR_BADDEVICEID or MMSYSERR_NODRIVER on a machine without a sound device).
    MMRESULT deviceError() const { return deviceError_; }
    // For the tests: buffers queued since the player was made, and how many of them were
    // played ducked.
    int32_t buffersQueued() const { return buffersQueued_; }
    int32_t buffersDucked() const { return buffersDucked_; }

    // The device's MM_WOM_DONE, from the player's message window: queues the next buffer
    // in the one that was played, or ends the sound once all are played.
    void bufferDone(HWAVEOUT device, WAVEHDR* header);

  private:
    // Plays a WAVE file; false when the player cannot read it (nothing then plays).
    bool start(const uint8_t* bytes, size_t size);
    bool makeWindow();
    bool queue(WAVEHDR& header);

    UINT device_;
    bool (*ducked_)(void*) = nullptr;
    void* duckContext_ = nullptr;
    HWND window_ = nullptr; // message-only: receives the device's MM_WOM_DONE
    HWAVEOUT out_ = nullptr;
    bool handedToSystem_ = false;
    MMRESULT deviceError_ = MMSYSERR_NOERROR;
    SoundFeed feed_;
    bool scalable_ = false;    // the sound's samples can be ducked
    uint32_t bufferBytes_ = 0; // this sound's buffer size: whole frames
    WAVEHDR headers_[kBuffers] = {};
    std::vector<uint8_t> memory_; // kBuffers * kBufferBytes, made with the first sound
    int32_t inFlight_ = 0;
    int32_t buffersQueued_ = 0;
    int32_t buffersDucked_ = 0;
};

} // namespace qm::win32
