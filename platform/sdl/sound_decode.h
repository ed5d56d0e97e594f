// The desktop program's sounds: an Opus file in Ogg (what the program carries, made from
// the WAVE sources when it is built) or a WAVE file, decoded from memory into PCM samples.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace qm::sdl {

// The rate Opus is always decoded at, whatever the rate of the sound it was made from.
constexpr int kOpusRate = 48000;
// The most channels an Opus file may have (more are refused).
constexpr int kMaxOpusChannels = 8;

// Decodes a whole sound file held in memory. Opus (an Ogg file whose first stream is
// Opus) becomes signed 16-bit samples (AUDIO_S16SYS) at kOpusRate, interleaved; WAVE
// becomes what SDL's WAVE loader gives (8-bit files unsigned 8-bit, 16-bit ones signed
// 16-bit) at the file's own rate. False when the file cannot be decoded, or holds a hole
// or a damaged page (then samples is empty).
bool decodeSound(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                 std::vector<uint8_t>* samples);

// Decodes a whole sound file held in memory as decodeSound does, then converts it in place
// (SDL_AudioCVT, which keeps the length exact) to the rate, sample format and channels of
// `to`. A sound already in that format (Opus for a device of kOpusRate Hz, 16-bit mono)
// is held once, with no room for a conversion. False when the file cannot be decoded or
// the conversion fails (then samples is empty).
bool decodeSoundAs(const uint8_t* data, int32_t size, const SDL_AudioSpec& to,
                   std::vector<uint8_t>* samples);

} // namespace qm::sdl
