// The desktop program's sound, decoded as it plays: an Opus file in Ogg (what the program
// carries, made from the WAVE sources when it is built) or a WAVE file, read from where it
// lies in memory a few thousand samples at a time and converted to the sound device's
// format. Only the decoder's state and one device buffer's worth of samples are held.
#pragma once

#include <SDL.h>
#include <opusfile.h>

#include <cstdint>
#include <vector>

namespace qm::sdl {

// The rate Opus is always decoded at, whatever the rate of the sound it was made from.
constexpr int kOpusRate = 48000;
// The most channels a sound may have (more are refused).
constexpr int kMaxSoundChannels = 8;
// The samples decoded at a time (per channel) when the device's format is not the sound's.
constexpr int kDecodeFrames = 1024;
// The volume while speech is heard, out of SDL_MIX_MAXVOLUME: about 12 dB down.
constexpr int kDuckedVolume = SDL_MIX_MAXVOLUME / 4;

// One sound at a time, from its start to its end, then silence. Not safe between threads
// by itself: the sound device's lock (SDL_LockAudioDevice) is held around start, stop and
// fill, and fill runs in the device's callback, which SDL calls with that lock held.
class SoundStream {
  public:
    // Plays in `device`'s rate, sample format and channels.
    explicit SoundStream(const SDL_AudioSpec& device);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Makes ready to play the sound file held in memory at data (which must outlive the
    // sound), in place of any other; silence while nothing is ready. Opus (an Ogg file of
    // one Opus stream) is decoded at kOpusRate; WAVE is what SDL's WAVE loader reads (held
    // whole: only the builds without an Opus encoder carry it). False, and silence, when
    // the file cannot be read. Reads only the file's headers: cheap enough for any thread.
    // With releaseData (for the program's own read-only embedded files only), the memory
    // pages that lie wholly within the file are given back to the system when the sound
    // ends or is stopped (madvise MADV_DONTNEED): they are read again from the program
    // when next touched, and a sound played leaves nothing in the resident set.
    bool start(const uint8_t* data, int32_t size, bool releaseData = false);
    // Silence from the next fill on.
    void stop();
    // Writes the next `length` bytes of the sound in the device's format into out, at full
    // volume or, when ducked, at kDuckedVolume; silence after its end. A hole or damaged
    // data in an Opus file ends the sound there: it is never played as noise.
    void fill(uint8_t* out, int length, bool ducked);

    bool playing() const { return opus_ != nullptr || wave_ != nullptr; }
    // The sample frames of the sound given out since it started (at the device's rate); it
    // stays at the sound's length once it has ended, until the next start or stop.
    int64_t framesPlayed() const { return framesPlayed_; }

  private:
    // Decodes up to `frames` frames of the sound's own format into to; 0 at the end.
    int readSource(uint8_t* to, int frames);
    void close();
    void fillPlain(uint8_t* out, int length);

    const uint8_t* data_ = nullptr; // the file playing
    int32_t size_ = 0;
    bool releaseData_ = false;
    SDL_AudioSpec device_;
    int deviceFrameBytes_;
    OggOpusFile* opus_ = nullptr;
    uint8_t* wave_ = nullptr; // SDL's copy of a WAVE file's samples
    uint32_t waveBytes_ = 0;
    uint32_t waveAt_ = 0;
    SDL_AudioSpec source_{}; // the sound's own format
    int sourceFrameBytes_ = 0;
    SDL_AudioStream* convert_ = nullptr; // null when the source is in the device's format
    bool flushed_ = false;               // the source has ended
    int64_t sourceFrames_ = 0;           // the frames decoded and given to the converter
    int64_t endFrames_ = 0;              // the sound's length at the device's rate
    int padding_ = 0;                    // chunks of silence given to the converter
    std::vector<uint8_t> chunk_;         // decoded samples on their way to the converter
    std::vector<uint8_t> ducking_;       // the device's samples before the ducking
    int64_t framesPlayed_ = 0;
};

} // namespace qm::sdl
