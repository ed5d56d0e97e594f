// The desktop program's sounds: a FLAC file (what the program carries, made from the WAVE
// sources when it is built) or a WAVE file, decoded from memory into PCM samples.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace qm::sdl {

// Decodes a whole sound file held in memory: 8-bit FLAC and WAVE become unsigned 8-bit
// samples (AUDIO_U8), 16-bit ones signed 16-bit (AUDIO_S16SYS), as SDL's WAVE loader gives
// them; FLAC of other depths, or of more than 8 channels, is refused. False when the file
// cannot be decoded (then samples is empty).
bool decodeSound(const uint8_t* data, int32_t size, SDL_AudioSpec* format,
                 std::vector<uint8_t>* samples);

} // namespace qm::sdl
