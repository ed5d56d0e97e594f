// A sound decoded as it plays: Opus in Ogg with libopusfile, WAVE with SDL, converted to the
// device's format with an SDL_AudioStream where it is not already in it.

#include "platform/sdl/sound_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sdl/embedded_pages.h"

namespace qm::sdl {

namespace {

// The chunks of silence at most that push the converter's last samples out.
constexpr int kMaxPaddingChunks = 4;

int frameBytes(SDL_AudioFormat format, int channels) {
    return SDL_AUDIO_BITSIZE(format) / 8 * std::max(channels, 1);
}

} // namespace

SoundStream::SoundStream(const SDL_AudioSpec& device)
    : device_(device), deviceFrameBytes_(frameBytes(device.format, device.channels)) {
    // One callback's worth, the most SDL asks for at a time; a longer fill goes in pieces.
    ducking_.resize(std::max<size_t>(device.size, 4096));
}

SoundStream::~SoundStream() {
    close();
}

void SoundStream::close() {
    if (data_ != nullptr && releaseData_) {
        releaseEmbeddedPages(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
    if (opus_ != nullptr) {
        op_free(opus_);
        opus_ = nullptr;
    }
    if (wave_ != nullptr) {
        SDL_FreeWAV(wave_);
        wave_ = nullptr;
    }
    if (convert_ != nullptr) {
        SDL_FreeAudioStream(convert_);
        convert_ = nullptr;
    }
    waveBytes_ = 0;
    waveAt_ = 0;
    flushed_ = false;
    sourceFrames_ = 0;
    endFrames_ = 0;
    padding_ = 0;
}

void SoundStream::stop() {
    close();
    framesPlayed_ = 0;
}

bool SoundStream::start(const uint8_t* data, int32_t size, bool releaseData) {
    stop();
    if (data == nullptr || size < 4) {
        return false;
    }
    data_ = data;
    size_ = size;
    releaseData_ = releaseData;
    SDL_zero(source_);
    if (std::memcmp(data, "OggS", 4) == 0) {
        int error = 0;
        opus_ = op_open_memory(data, static_cast<size_t>(size), &error);
        if (opus_ == nullptr) {
            return false;
        }
        // One logical stream (link): the program's files never chain several.
        int channels = op_channel_count(opus_, -1);
        if (op_link_count(opus_) != 1 || channels < 1 || channels > kMaxSoundChannels) {
            close();
            return false;
        }
        source_.freq = kOpusRate;
        source_.format = AUDIO_S16SYS;
        source_.channels = static_cast<Uint8>(channels);
    } else {
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(data, size), 1, &source_, &wave_, &waveBytes_) ==
            nullptr) {
            wave_ = nullptr;
            return false;
        }
        if (source_.channels < 1 || source_.channels > kMaxSoundChannels) {
            close();
            return false;
        }
    }
    source_.silence = source_.format == AUDIO_U8 ? 0x80 : 0;
    sourceFrameBytes_ = frameBytes(source_.format, source_.channels);
    if (source_.freq != device_.freq || source_.format != device_.format ||
        source_.channels != device_.channels) {
        convert_ = SDL_NewAudioStream(source_.format, source_.channels, source_.freq,
                                      device_.format, device_.channels, device_.freq);
        if (convert_ == nullptr) {
            close();
            return false;
        }
        chunk_.resize(static_cast<size_t>(kDecodeFrames) * static_cast<size_t>(sourceFrameBytes_));
    }
    return true;
}

int SoundStream::readSource(uint8_t* to, int frames) {
    if (opus_ != nullptr) {
        int channels = source_.channels;
        int done = 0;
        while (done < frames) {
            int got = op_read(opus_, reinterpret_cast<opus_int16*>(to) + done * channels,
                              (frames - done) * channels, nullptr);
            if (got <= 0) {
                // The end, or a hole or damaged data: the sound ends here, never as noise.
                break;
            }
            done += got;
        }
        return done;
    }
    if (wave_ != nullptr) {
        uint32_t left = (waveBytes_ - waveAt_) / static_cast<uint32_t>(sourceFrameBytes_);
        int n = static_cast<int>(std::min<uint32_t>(left, static_cast<uint32_t>(frames)));
        std::memcpy(to, wave_ + waveAt_, static_cast<size_t>(n) * sourceFrameBytes_);
        waveAt_ += static_cast<uint32_t>(n * sourceFrameBytes_);
        return n;
    }
    return 0;
}

// The next `length` bytes at full volume into out (already silence); what is past the
// sound's end stays silence, and the sound is closed.
void SoundStream::fillPlain(uint8_t* out, int length) {
    int done = 0;
    if (convert_ == nullptr) {
        int frames = length / deviceFrameBytes_;
        done = readSource(out, frames) * deviceFrameBytes_;
    } else {
        // The converter holds back what its resampler still needs to look ahead at; at the
        // source's end it is given silence to push the last samples out, and the sound is
        // cut at the source's length at the device's rate.
        while (done < length) {
            int want = length - done;
            if (flushed_) {
                int64_t left = endFrames_ - framesPlayed_ - done / deviceFrameBytes_;
                want = static_cast<int>(
                    std::min<int64_t>(want, std::max<int64_t>(left, 0) * deviceFrameBytes_));
                if (want == 0) {
                    break;
                }
            }
            int got = SDL_AudioStreamGet(convert_, out + done, want);
            if (got < 0) {
                break;
            }
            done += got;
            if (got > 0) {
                continue;
            }
            if (!flushed_) {
                int frames = readSource(chunk_.data(), kDecodeFrames);
                if (frames > 0) {
                    sourceFrames_ += frames;
                    SDL_AudioStreamPut(convert_, chunk_.data(), frames * sourceFrameBytes_);
                    continue;
                }
                flushed_ = true;
                endFrames_ = (sourceFrames_ * device_.freq + source_.freq / 2) / source_.freq;
            }
            if (padding_ >= kMaxPaddingChunks) {
                break; // the converter gives no more: the sound ends short
            }
            ++padding_;
            std::memset(chunk_.data(), source_.silence, chunk_.size());
            SDL_AudioStreamPut(convert_, chunk_.data(), static_cast<int>(chunk_.size()));
        }
    }
    framesPlayed_ += done / deviceFrameBytes_;
    if (done < length) {
        close(); // the end: silence from here on
    }
}

void SoundStream::fill(uint8_t* out, int length, bool ducked) {
    std::memset(out, device_.silence, static_cast<size_t>(length));
    for (int at = 0; at < length && playing();) {
        int piece = std::min(length - at, static_cast<int>(ducking_.size()));
        piece -= piece % deviceFrameBytes_;
        if (piece <= 0) {
            break;
        }
        if (!ducked) {
            fillPlain(out + at, piece);
        } else {
            std::memset(ducking_.data(), device_.silence, static_cast<size_t>(piece));
            fillPlain(ducking_.data(), piece);
            SDL_MixAudioFormat(out + at, ducking_.data(), device_.format,
                               static_cast<Uint32>(piece), kDuckedVolume);
        }
        at += piece;
    }
}

} // namespace qm::sdl
