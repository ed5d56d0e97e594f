// Sound files decoded from memory: Opus in Ogg with libopusfile, WAVE with SDL.

#include "platform/sdl/sound_decode.h"

#include <opusfile.h>

#include <cstring>

namespace qm::sdl {

namespace {

// The first four bytes choose the decoder: decodeSound sends "OggS" to decodeOpus and the rest to
// SDL's WAVE loader. decodeSoundAs builds on it, converting the result within the same vector.
// Format and samples go out through the caller's pointers, and a failure leaves samples empty.
bool decodeOpus(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                std::vector<uint8_t>* samples) {
    int error = 0;
    OggOpusFile* file = op_open_memory(data, static_cast<size_t>(size), &error);
    if (file == nullptr) {
        return false;
    }
    // One logical stream (link): the program's files never chain several.
    int channels = op_channel_count(file, -1);
    bool ok = op_link_count(file) == 1 && channels >= 1 && channels <= kMaxOpusChannels;
    ogg_int64_t total = ok ? op_pcm_total(file, -1) : -1;
    // Keeps the size in bytes below 2^31 at two bytes a value: stereo may have just under
    // 536870912 frames, about three hours.
    ok = ok && total > 0 && total < (ogg_int64_t{1} << 31) / channels / 2;
    if (ok) {
        size_t values = static_cast<size_t>(total) * static_cast<size_t>(channels);
        samples->resize(values * sizeof(int16_t));
        auto* to = reinterpret_cast<opus_int16*>(samples->data());
        size_t done = 0;
        while (done < values) {
            // op_read takes the room left in values over all channels but returns samples per
            // channel, hence the multiplication below. It may return less than asked, so it is
            // called until the buffer is full.
            int got = op_read(file, to + done, static_cast<int>(values - done), nullptr);
            if (got < 0) {
                ok = false; // a hole or damaged data: refused rather than played wrong
                break;
            }
            if (got == 0) {
                break;
            }
            done += static_cast<size_t>(got) * static_cast<size_t>(channels);
        }
        // A file that ends before its stated length is refused.
        ok = ok && done == values;
    }
    op_free(file);
    if (!ok) {
        samples->clear();
        return false;
    }
    SDL_zerop(format);
    format->freq = kOpusRate;
    format->format = AUDIO_S16SYS;
    format->channels = static_cast<Uint8>(channels);
    return true;
}

} // namespace

bool decodeSoundAs(const uint8_t* data, int32_t size, const SDL_AudioSpec& to,
                   std::vector<uint8_t>* samples) {
    SDL_AudioSpec from{};
    if (!decodeSound(data, size, &from, samples)) {
        return false;
    }
    SDL_AudioCVT cvt;
    // The result is 0 when no conversion is needed, 1 when one is, and negative when SDL cannot do
    // it.
    int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, to.format,
                                  to.channels, to.freq);
    if (built == 0) {
        return true; // already in the device's format: nothing more is held
    }
    // The conversion may need len_mult times the room while it runs, and that product must fit an
    // int. With len_mult at 4, up to 536870911 bytes pass.
    bool ok = built > 0 && samples->size() <= static_cast<size_t>(INT32_MAX / cvt.len_mult);
    if (ok) {
        size_t length = samples->size();
        samples->resize(length * static_cast<size_t>(cvt.len_mult));
        // Taken only after the resize, which may move the samples.
        cvt.buf = samples->data();
        cvt.len = static_cast<int>(length);
        ok = SDL_ConvertAudio(&cvt) == 0;
        if (ok) {
            samples->resize(static_cast<size_t>(cvt.len_cvt));
            samples->shrink_to_fit();
        }
    }
    if (!ok) {
        // The swap gives the memory back, where clear would keep the enlarged capacity.
        std::vector<uint8_t>().swap(*samples);
    }
    return ok;
}

bool decodeSound(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                 std::vector<uint8_t>* samples) {
    samples->clear();
    if (data == nullptr || size < 4) {
        return false;
    }
    if (std::memcmp(data, "OggS", 4) == 0) {
        return decodeOpus(data, size, format, samples);
    }
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    // The 1 makes SDL close the memory reader itself, also on failure.
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(data, size), 1, format, &buffer, &length) == nullptr) {
        return false;
    }
    samples->assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return true;
}

} // namespace qm::sdl
