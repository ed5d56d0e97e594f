// Hotword choice: the reader has chosen a button or committed a typed answer; apply the
// page's record for that control and move the story on.

#include <cstring>

#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

constexpr char kBlank = ' ';

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The answers are held in 20-character records; a copy with a NUL of its own keeps the
// comparison inside the record whatever it holds.
struct AnswerText {
    char chars[kAnswerSize + 1];
    explicit AnswerText(const char (&answer)[kAnswerSize]) {
        std::memcpy(chars, answer, kAnswerSize);
        chars[kAnswerSize] = '\0';
    }
};

bool validItem(const Reader& r, int16_t i) {
    return i >= 0 && i < r.story.itemCount;
}

int16_t typedAnswerTarget(const Hotword& h, const char* typed) {
    if (compareAnswer(typed, " ") == 0) {
        return h.fallbackTarget; // nothing but blanks
    }
    if (compareAnswer(AnswerText(h.answer1).chars, typed) == 0) {
        return h.target;
    }
    if (compareAnswer(AnswerText(h.answer2).chars, typed) == 0) {
        return h.target2;
    }
    if (compareAnswer(AnswerText(h.answer3).chars, typed) == 0) {
        return h.target3;
    }
    return h.fallbackTarget;
}

} // namespace

int32_t compareAnswer(const char* a, const char* b) {
    if (b == nullptr) {
        return 1;
    }
    if (a == nullptr) {
        a = "";
    }
    for (;;) {
        while (*a == kBlank) {
            ++a;
        }
        auto x = static_cast<signed char>(*a);
        while (*b == kBlank) {
            ++b;
        }
        auto y = static_cast<signed char>(*b);
        if (x == 0 || y == 0) {
            return x - y;
        }
        x = static_cast<signed char>(upper(static_cast<char>(x)));
        y = static_cast<signed char>(upper(static_cast<char>(y)));
        if (x != y) {
            return x - y;
        }
        ++a;
        ++b;
    }
}

void chooseHotword(Reader& r, uint32_t controlId, const char* typedText) {
    auto wanted = static_cast<uint16_t>(controlId & 0xFFFFu);
    int16_t count = r.hotwords.hotwordCount;
    if (count > kMaxHotwords) {
        count = kMaxHotwords;
    }
    const Hotword* found = nullptr;
    for (int16_t i = 0; i < count; ++i) {
        if (static_cast<uint16_t>(r.hotwords.records[i].controlId) == wanted) {
            found = &r.hotwords.records[i];
            break;
        }
    }
    if (found == nullptr) {
        return;
    }
    const Hotword& h = *found;
    stopReading(r); // a choice ends what was being read; the page it leads to is read anew
    if (typedText == nullptr) {
        typedText = "";
    }

    int16_t destination = h.target;
    int32_t mode = kGoFollow;
    switch (h.kind) {
    case 'm':
        mode = kGoStory;
        break;
    case 'g':
        mode = kGoAside;
        break;
    case 'N':
    case 'Q':
    case 'R':
        // An item the book does not have: the choice still moves on, without the effect.
        if (!validItem(r, h.subject)) {
            showMessageNumber(r.platform, "Item %d does not exist", h.subject);
        } else if (h.kind == 'N') {
            r.story.items[h.subject].held = 1;
        } else if (h.kind == 'Q') {
            r.story.items[h.subject].held = 0;
        } else {
            r.story.items[h.subject].value = static_cast<uint8_t>(h.amount & 0xFF);
        }
        break;
    case 'L': {
        int32_t roll = nextRandom(r) % 20 + 1;
        destination = roll <= static_cast<int16_t>(h.amount) ? h.target : h.fallbackTarget;
        break;
    }
    case 'd': {
        int32_t roll = nextRandom(r) % 100 + 1;
        if (roll <= static_cast<int16_t>(h.amount)) {
            destination = h.target;
        } else if (roll <= static_cast<int8_t>(h.threshold2)) {
            destination = h.target2;
        } else if (roll <= static_cast<int8_t>(h.threshold3)) {
            destination = h.target3;
        } else {
            destination = h.fallbackTarget;
        }
        break;
    }
    case 'S':
        destination = typedAnswerTarget(h, typedText);
        break;
    case 'u':
        // A restart point the book does not have leads nowhere: the page stays.
        if (h.subject < 0 || h.subject >= r.story.restartPointCount) {
            showMessageNumber(r.platform, "Restart point %d does not exist", h.subject);
            return;
        }
        destination = restoreRestartPoint(r.story, h.subject);
        mode = kGoStory;
        break;
    default:
        break;
    }
    GoToParagraph(r, static_cast<int16_t>(destination + 1), mode);
}

} // namespace qm
