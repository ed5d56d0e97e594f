// SAPI through COM: one ISpVoice on the window's thread, spoken to asynchronously.

#include "platform/win32/win32_speech.h"

#include <windows.h>

#include <objbase.h>
#include <sapi.h>

#include <cstdio>
#include <vector>

namespace qm::win32 {

namespace {

// voice_ is kept as void* so that the header needs no SAPI types; the cast holds because open()
// asked for IID_ISpVoice.
ISpVoice* asVoice(void* p) {
    return static_cast<ISpVoice*>(p);
}

std::vector<wchar_t> wide(const char* text) {
    // A length of -1 makes the count include the closing zero, so the vector is a complete string:
    // "Hi" gives n = 3.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 0) {
        // Not UTF-8: the book's own single-byte text.
        n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        std::vector<wchar_t> out(static_cast<size_t>(n > 0 ? n : 1), L'\0');
        if (n > 0) {
            MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
        }
        return out;
    }
    std::vector<wchar_t> out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}

} // namespace

// The voice is silenced and released before CoUninitialize, as a COM object must not be used once
// COM has ended on its thread.
Voice::~Voice() {
    if (voice_ != nullptr) {
        asVoice(voice_)->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
        asVoice(voice_)->Release();
        voice_ = nullptr;
    }
    if (comStarted_) {
        CoUninitialize();
    }
}

// Failure is final: failed_ makes open() refuse from then on, so the message is printed once and
// no second voice is tried.
void Voice::fail() {
    if (!failed_) {
        std::fprintf(stderr, "quillmoor: Read to me: the system's voice is not available; "
                             "the reader goes on without speech\n");
    }
    failed_ = true;
    speaking_ = false;
    if (voice_ != nullptr) {
        asVoice(voice_)->Release();
        voice_ = nullptr;
    }
}

bool Voice::open() {
    if (failed_) {
        return false;
    }
    if (voice_ != nullptr) {
        return true;
    }
    // If COM already runs on this thread in another mode this call fails; comStarted_ is then
    // false, and the voice is tried all the same.
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted_ = SUCCEEDED(started); // S_FALSE too: each success is paired with an end
    void* made = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, &made);
    if (FAILED(hr) || made == nullptr) {
        fail();
        return false;
    }
    voice_ = made;
    return true;
}

bool Voice::available() {
    return open();
}

void Voice::speak(const char* text, bool interrupt) {
    if (text == nullptr || !open()) {
        return;
    }
    // SPF_IS_NOT_XML keeps a '<' in the text from being taken for the start of markup.
    DWORD flags = SPF_ASYNC | SPF_IS_NOT_XML;
    if (interrupt) {
        flags |= SPF_PURGEBEFORESPEAK;
    }
    std::vector<wchar_t> words = wide(text);
    if (FAILED(asVoice(voice_)->Speak(words.data(), flags, nullptr))) {
        fail();
        return;
    }
    speaking_ = true;
}

// Any result but S_FALSE clears the flag, an error included, so a broken voice does not count as
// speaking for ever.
bool Voice::speaking() {
    // The voice's queue is done when waiting no time at all finds it so (S_FALSE: not yet).
    if (speaking_ && (voice_ == nullptr || asVoice(voice_)->WaitUntilDone(0) != S_FALSE)) {
        speaking_ = false;
    }
    return speaking_;
}

// Does not call open(): a stop before the first utterance makes no voice.
void Voice::stop() {
    speaking_ = false;
    if (voice_ != nullptr &&
        FAILED(asVoice(voice_)->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr))) {
        fail();
    }
}

} // namespace qm::win32
