// The Speech Dispatcher client. libspeechd's callbacks carry no user data, so the one
// client of the process is found through a pointer of this file; the callbacks run on the
// library's own thread and touch only atomics and SDL's thread-safe event queue.

#include "platform/sdl/sdl_speech.h"

#include <SDL.h>
#include <libspeechd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_internal.h"

namespace qm::sdl {

namespace {

std::atomic<SpeechClient*> gClient{nullptr};
std::atomic<uint64_t> gLastMessage{0}; // the newest message said; its end ends the speech
std::atomic<uint64_t> gEndedUpTo{0};   // the highest message id that has ended
std::atomic<uint32_t> gWakeType{0};
std::atomic<bool>* gSpeaking = nullptr;

SPDConnection* asConnection(void* p) {
    return static_cast<SPDConnection*>(p);
}

void wakeLoop() {
    uint32_t type = gWakeType.load();
    if (type == 0) {
        return;
    }
    SDL_Event e{};
    e.type = type;
    e.user.code = kEventSpeech;
    SDL_PushEvent(&e);
}

void onBegin(size_t messageId, size_t, SPDNotificationType) {
    speechNotified(messageId, SPD_BEGIN);
}
void onEnd(size_t messageId, size_t, SPDNotificationType) {
    speechNotified(messageId, SPD_END);
}
void onCancel(size_t messageId, size_t, SPDNotificationType) {
    speechNotified(messageId, SPD_CANCEL);
}

} // namespace

void speechNotified(uint64_t messageId, int state) {
    if (gSpeaking == nullptr) {
        return;
    }
    if (state != SPD_BEGIN) {
        uint64_t seen = gEndedUpTo.load();
        while (messageId > seen && !gEndedUpTo.compare_exchange_weak(seen, messageId)) {
        }
        if (messageId == gLastMessage.load()) {
            gSpeaking->store(false);
        }
    }
    wakeLoop();
}

SpeechClient::SpeechClient(uint32_t wakeEventType) : wakeEventType_(wakeEventType) {}

SpeechClient::~SpeechClient() {
    if (connection_ != nullptr) {
        spd_cancel(asConnection(connection_));
        spd_close(asConnection(connection_));
        connection_ = nullptr;
    }
    if (gClient.load() == this) {
        gClient.store(nullptr);
        gSpeaking = nullptr;
        gWakeType.store(0);
    }
}

void SpeechClient::fail(const std::string& why) {
    if (!failed_) {
        std::fprintf(stderr, "quillmoor: Read to me: %s; the reader goes on without speech\n",
                     why.c_str());
    }
    failed_ = true;
    speaking_.store(false);
    if (connection_ != nullptr) {
        spd_close(asConnection(connection_));
        connection_ = nullptr;
    }
}

bool SpeechClient::connect() {
    if (failed_) {
        return false;
    }
    if (connection_ != nullptr) {
        return true;
    }
    // A service that dies while it is being written to must not end the reader: the write
    // fails instead. The reader's own sockets are not written to after a peer has gone.
    std::signal(SIGPIPE, SIG_IGN);
    char* error = nullptr;
    SPDConnection* c =
        spd_open2("quillmoor", "reader", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (c == nullptr) {
        std::string why = "no speech service answered (Speech Dispatcher";
        if (error != nullptr) {
            std::string said = error;
            std::free(error);
            while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) {
                said.pop_back();
            }
            for (char& ch : said) {
                ch = ch == '\n' ? ' ' : ch; // one line on standard error
            }
            why += ": " + said;
        }
        fail(why + ")");
        return false;
    }
    std::free(error);
    connection_ = c;
    gClient.store(this);
    gSpeaking = &speaking_;
    gWakeType.store(wakeEventType_);
    c->callback_begin = onBegin;
    c->callback_end = onEnd;
    c->callback_cancel = onCancel;
    spd_set_notification_on(c, SPD_BEGIN);
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    return true;
}

bool SpeechClient::available() {
    return connect();
}

void SpeechClient::speak(const char* text, bool interrupt) {
    if (text == nullptr || !connect()) {
        return;
    }
    SPDConnection* c = asConnection(connection_);
    if (interrupt && spd_cancel(c) != 0) {
        fail("the speech service stopped answering");
        return;
    }
    if (text[0] == '\0') {
        return;
    }
    speaking_.store(true);
    int id = spd_say(c, SPD_TEXT, text);
    if (id < 0) {
        fail("the speech service stopped answering");
        return;
    }
    gLastMessage.store(static_cast<uint64_t>(id));
    if (gEndedUpTo.load() >= static_cast<uint64_t>(id)) {
        speaking_.store(false); // it ended before its id was known
    }
}

void SpeechClient::stop() {
    speaking_.store(false);
    if (connection_ != nullptr && spd_cancel(asConnection(connection_)) != 0) {
        fail("the speech service stopped answering");
    }
}

} // namespace qm::sdl
