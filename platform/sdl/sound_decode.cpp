// Sound files decoded from memory: FLAC with libFLAC's stream decoder, WAVE with SDL.

#include "platform/sdl/sound_decode.h"

#include <FLAC/stream_decoder.h>

#include <cstring>

namespace qm::sdl {

namespace {

struct FlacInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    unsigned bits = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    std::vector<uint8_t>* samples;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus readBytes(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                        size_t* bytes, void* context) {
    auto* in = static_cast<FlacInput*>(context);
    size_t n = std::min(*bytes, in->size - in->at);
    std::memcpy(buffer, in->data + in->at, n);
    in->at += n;
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                  : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const channels[], void* context) {
    auto* in = static_cast<FlacInput*>(context);
    unsigned count = frame->header.channels;
    unsigned bits = frame->header.bits_per_sample;
    if (count == 0 || count > 8 || (bits != 8 && bits != 16) ||
        (in->channels != 0 && (count != in->channels || bits != in->bits))) {
        in->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    in->channels = count;
    in->bits = bits;
    in->rate = frame->header.sample_rate;
    std::vector<uint8_t>& out = *in->samples;
    size_t width = bits / 8;
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(frame->header.blocksize) * count * width);
    uint8_t* to = out.data() + start;
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (unsigned c = 0; c < count; ++c) {
            FLAC__int32 v = channels[c][i];
            if (bits == 8) {
                *to++ = static_cast<uint8_t>(v + 128); // WAVE's 8-bit samples are unsigned
            } else {
                auto s = static_cast<int16_t>(v);
                std::memcpy(to, &s, 2); // native order: AUDIO_S16SYS
                to += 2;
            }
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context) {
    static_cast<FlacInput*>(context)->failed = true;
}

bool decodeFlac(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                std::vector<uint8_t>* samples) {
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr) {
        return false;
    }
    FlacInput in{data, static_cast<size_t>(size), 0, 0, 0, 0, samples, false};
    bool ok = FLAC__stream_decoder_init_stream(decoder, readBytes, nullptr, nullptr, nullptr,
                                               nullptr, writeFrame, nullptr, noteError,
                                               &in) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
              FLAC__stream_decoder_process_until_end_of_stream(decoder) && !in.failed &&
              in.channels != 0 && in.rate != 0;
    FLAC__stream_decoder_delete(decoder);
    if (!ok) {
        samples->clear();
        return false;
    }
    SDL_zerop(format);
    format->freq = static_cast<int>(in.rate);
    format->format = in.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    format->channels = static_cast<Uint8>(in.channels);
    return true;
}

} // namespace

bool decodeSound(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                 std::vector<uint8_t>* samples) {
    samples->clear();
    if (data == nullptr || size < 4) {
        return false;
    }
    if (std::memcmp(data, "fLaC", 4) == 0) {
        return decodeFlac(data, size, format, samples);
    }
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(data, size), 1, format, &buffer, &length) == nullptr) {
        return false;
    }
    samples->assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    return true;
}

} // namespace qm::sdl
