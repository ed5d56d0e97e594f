// The headless platform's links to the system, recorded: timers on a clock the test moves,
// sound, speech, the saved-state file in memory, the running copy and the system's version.

#include <algorithm>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/headless/headless_text.h"

namespace qm {

using headless::copyText;

// ---- Timers and sound ---------------------------------------------------------------------

void HeadlessPlatform::setTimer(int32_t id, int32_t milliseconds) {
    Call& c = record(CallKind::SetTimer);
    c.id = id;
    c.value = milliseconds;
    Timer* slot = nullptr;
    for (Timer& t : timers_) {
        // An active timer with this identifier is restarted in place, so one identifier never
        // holds two slots; only without one is a free slot taken.
        if (t.active && t.id == id) {
            slot = &t;
            break;
        }
    }
    if (slot == nullptr) {
        for (Timer& t : timers_) {
            if (!t.active) {
                slot = &t;
                break;
            }
        }
    }
    // With every slot active the request stays in the call log but no timer runs.
    if (slot == nullptr) {
        return;
    }
    // A period of at least 1 is what lets advanceTime finish: with 0 the due time would never pass
    // the end and its loop would not stop.
    uint32_t period = milliseconds < 1 ? 1u : static_cast<uint32_t>(milliseconds);
    *slot = Timer{id, period, now_ + period, true};
}

void HeadlessPlatform::killTimer(int32_t id) {
    Call& c = record(CallKind::KillTimer);
    c.id = id;
    for (Timer& t : timers_) {
        if (t.active && t.id == id) {
            t.active = false;
        }
    }
}

bool HeadlessPlatform::timerActive(int32_t id) const {
    for (const Timer& t : timers_) {
        if (t.active && t.id == id) {
            return true;
        }
    }
    return false;
}

void HeadlessPlatform::advanceTime(uint32_t milliseconds) {
    uint32_t end = now_ + milliseconds;
    for (;;) {
        Timer* next = nullptr;
        for (Timer& t : timers_) {
            // Picks the earliest timer due up to and including the end; on a tie the lower slot
            // goes first. From 0, periods 30 and 50 advanced by 100 fire at 30, 50, 60, 90 and
            // 100. The search starts afresh each round, so timers set or killed by a handler are
            // taken into account.
            if (t.active && t.due <= end && (next == nullptr || t.due < next->due)) {
                next = &t;
            }
        }
        if (next == nullptr) {
            break;
        }
        // The clock stands at the due time during the handler, so a timer set there counts from
        // that moment and not from the end of the advance.
        now_ = next->due;
        // This must come before onTimer: a handler that sets the same timer again writes a new due
        // time, which a later addition would push back by a period.
        next->due += next->period; // a timer repeats until it is killed
        if (events_ != nullptr && windowExists_) {
            events_->onTimer(next->id);
        }
        // Runs after each firing rather than once at the end, so what one timer posted is handled
        // before the next timer is due.
        dispatchPosted();
    }
    now_ = end;
}

void HeadlessPlatform::playSound(const char* resourceName) {
    Call& c = record(CallKind::PlaySound);
    copyText(c.text, resourceName, -1);
    // The name stays until stopSound or the next playSound replaces it; advancing the clock does
    // not end a sound.
    copyText(playing_, resourceName, -1);
}

void HeadlessPlatform::stopSound() {
    record(CallKind::StopSound);
    playing_[0] = '\0';
}

// ---- Speech -------------------------------------------------------------------------------

void HeadlessPlatform::speak(const char* text, bool interrupt) {
    Call& c = record(CallKind::Speak);
    copyText(c.text, text, -1);
    c.value = interrupt ? 1 : 0;
    if (utteranceCount_ == kSpeechLogCapacity) {
        // Full: the oldest goes, so that the newest are always kept.
        std::memmove(utterances_.get(), utterances_.get() + kSpeechTextSize,
                     static_cast<size_t>(kSpeechLogCapacity - 1) * kSpeechTextSize);
        // The interrupt flags move along with the texts, so that one index still names both; what
        // was utterance 1 is now utterance 0.
        std::memmove(utteranceInterrupt_, utteranceInterrupt_ + 1, kSpeechLogCapacity - 1);
        --utteranceCount_;
    }
    char* kept = utterances_.get() + static_cast<size_t>(utteranceCount_) * kSpeechTextSize;
    size_t n = std::strlen(text);
    // Keeps at most 8191 bytes, leaving the last byte of the 8192-byte slot for the NUL.
    if (n > static_cast<size_t>(kSpeechTextSize - 1)) {
        n = kSpeechTextSize - 1;
    }
    std::memcpy(kept, text, n);
    kept[n] = '\0';
    utteranceInterrupt_[utteranceCount_] = interrupt;
    ++utteranceCount_;
    // An empty text is logged but leaves nothing being spoken, and so does any text when no speech
    // service is present.
    speaking_ = speechServicePresent && n > 0;
}

void HeadlessPlatform::stopSpeaking() {
    record(CallKind::StopSpeaking);
    speaking_ = false;
}

const char* HeadlessPlatform::utterance(int32_t index) const {
    if (index < 0 || index >= utteranceCount_) {
        return "";
    }
    // Index 0 is the oldest text kept. The pointer leads into the log itself, so once the log is
    // full a later speak() changes what it shows.
    return utterances_.get() + static_cast<size_t>(index) * kSpeechTextSize;
}

bool HeadlessPlatform::utteranceInterrupts(int32_t index) const {
    return index >= 0 && index < utteranceCount_ && utteranceInterrupt_[index];
}

// ---- Saved-state file ---------------------------------------------------------------------

void HeadlessPlatform::setStateFile(const uint8_t* data, int32_t size) {
    // A size of 0 or less gives a file that exists and is empty, which differs from no file at
    // all.
    fileData_.assign(data, data + (size > 0 ? size : 0));
    fileExists_ = true;
}

void HeadlessPlatform::removeStateFile() {
    fileExists_ = false;
    fileData_.clear();
    fileHidden_ = false;
}

bool HeadlessPlatform::stateFileExists(const char* name) {
    (void)name;
    // There is a single file in memory, so any name gives the same answer.
    return fileExists_;
}

bool HeadlessPlatform::openStateFile(const char* name, bool createNew) {
    Call& c = record(CallKind::OpenStateFile);
    copyText(c.text, name, -1);
    c.value = createNew ? 1 : 0;
    // Opening fails while the file is held, here or by the simulated other copy, when a new file
    // would replace an existing one, or when there is none to open. The attempt has been recorded
    // by then.
    if (stateFileHeldElsewhere || fileOpen_ || (createNew && fileExists_) ||
        (!createNew && !fileExists_)) {
        return false;
    }
    if (createNew) {
        fileExists_ = true;
        fileHidden_ = true;
        fileData_.clear();
    }
    fileOpen_ = true;
    return true;
}

int32_t HeadlessPlatform::readStateFile(uint8_t* buffer, int32_t size) {
    Call& c = record(CallKind::ReadStateFile);
    if (!fileOpen_ || size <= 0) {
        return 0;
    }
    // No read position is kept: each read starts at the first byte, and a second one returns the
    // same bytes again.
    int32_t n = stateFileSize() < size ? stateFileSize() : size;
    if (n > 0) {
        std::memcpy(buffer, fileData_.data(), static_cast<size_t>(n));
    }
    c.value = n;
    return n;
}

bool HeadlessPlatform::writeStateFile(const uint8_t* data, int32_t size) {
    Call& c = record(CallKind::WriteStateFile);
    c.value = size;
    // Cleared at the start of each write, so the reason kept always belongs to the latest one.
    stateError_[0] = '\0';
    if (!fileOpen_ || size < 0) {
        std::snprintf(stateError_, sizeof stateError_, "%s", "the file is not open");
        return false;
    }
    // A failure set by the test returns before the data is touched, so the old contents survive.
    if (stateWriteFailure != nullptr) {
        std::snprintf(stateError_, sizeof stateError_, "%s", stateWriteFailure);
        return false;
    }
    // At offset 0: a shorter file grows, a longer one keeps its further bytes.
    if (static_cast<size_t>(size) > fileData_.size()) {
        // Only growth resizes: 4 bytes written over a file of 10 leave bytes 4 to 9 as they were,
        // while 12 bytes make it 12 long.
        fileData_.resize(static_cast<size_t>(size));
    }
    if (size > 0) {
        std::memcpy(fileData_.data(), data, static_cast<size_t>(size));
    }
    return true;
}

void HeadlessPlatform::closeStateFile() {
    record(CallKind::CloseStateFile);
    // Only the hold is released; the contents stay for the next open.
    fileOpen_ = false;
}

bool HeadlessPlatform::raiseRunningCopy(const char* className) {
    Call& c = record(CallKind::RaiseRunningCopy);
    copyText(c.text, className, -1);
    // The answer is the test's own setting; the class name is recorded but not looked up.
    c.value = runningCopy ? 1 : 0;
    return runningCopy;
}

void HeadlessPlatform::osVersion(int32_t* major, int32_t* minor) {
    *major = osMajor;
    *minor = osMinor;
}

} // namespace qm
