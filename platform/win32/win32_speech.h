// The Windows program's voice: the system's speech (SAPI's ISpVoice through COM). The
// voice is made at the first utterance, so a reader who never turns "Read to me" on never
// loads it.
#pragma once

namespace qm::win32 {

class Voice {
  public:
    Voice() = default;
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Speaks text (UTF-8) asynchronously; interrupt drops what is said and what waits. A
    // system without a voice, or a voice that fails, is noted once (available() is then
    // false) and nothing more is said.
    void speak(const char* text, bool interrupt);
    void stop();
    bool available();
    // Whether something asked to be said has not yet been said to its end (the sound is
    // ducked meanwhile). False once the voice has failed.
    bool speaking();

  private:
    bool open();
    void fail();

    void* voice_ = nullptr; // the ISpVoice
    bool comStarted_ = false;
    bool failed_ = false;
    bool speaking_ = false; // spoken to since the voice last reported itself done
};

} // namespace qm::win32
