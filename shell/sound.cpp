// Sound cues: the book's WAVE resources, played without waiting, one at a time.

#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

void PlaySoundCue(Reader& r, int16_t index) {
    if (r.saved.bytes[kSavedSound] == 0) {
        return;
    }
    if (index < 0 || index >= r.book.soundCount) {
        showMessageNumber(r.platform, "Sound %d does not exist", index);
        return;
    }
    r.platform.playSound(r.book.sounds[index]);
}

void StopSounds(Reader& r) { r.platform.stopSound(); }

}  // namespace qm
