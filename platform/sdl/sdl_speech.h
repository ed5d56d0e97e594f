// The desktop program's voice: a client of Speech Dispatcher, the speech service of the
// Linux desktop (its C library, libspeechd). It connects at the first utterance, so a
// reader who never turns "Read to me" on never starts the service.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace qm::sdl {

class SpeechClient {
  public:
    // wakeEventType: an SDL user event type pushed (from the service's own thread) when
    // an utterance starts or ends, so that the event loop looks at speaking() again.
    explicit SpeechClient(uint32_t wakeEventType);
    ~SpeechClient();
    SpeechClient(const SpeechClient&) = delete;
    SpeechClient& operator=(const SpeechClient&) = delete;

    // Queues the text (interrupt: after cancelling what is said and what waits). Connects
    // first if need be. A service that is missing, refuses the connection, or stops
    // answering is reported once on standard error; from then on nothing is spoken.
    void speak(const char* text, bool interrupt);
    void stop();
    // Connects if need be; false once the service has failed.
    bool available();
    // True while an utterance is being spoken or waits.
    bool speaking() const { return speaking_.load(); }

  private:
    bool connect();
    void fail(const std::string& why);

    uint32_t wakeEventType_;
    void* connection_ = nullptr; // the SPDConnection
    bool failed_ = false;
    std::atomic<bool> speaking_{false};
};

// Called by the service's callbacks (any thread): the message with this id started,
// ended or was cancelled.
void speechNotified(uint64_t messageId, int state);

} // namespace qm::sdl
