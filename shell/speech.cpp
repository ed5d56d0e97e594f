// "Read to me": the utterances of a page and of a focused control, built from the display
// list and the page's controls in fixed buffers, and when they are spoken.

#include "shell/speech.h"

#include <cstring>

#include "shell/reader.h"

namespace qm {

namespace {

// Writes text into a kSpeechTextSize buffer with every run of blanks, tabs and line
// breaks made one blank and none at either end; what does not fit is cut at the limit.
struct SpeechText {
    char* out;
    int32_t length;
    bool blankPending;

    explicit SpeechText(char* buffer) : out(buffer), length(0), blankPending(false) {
        out[0] = '\0';
    }

    void blank() { blankPending = length > 0; }

    void add(const char* text) {
        if (text == nullptr) {
            return;
        }
        for (const char* p = text; *p != '\0'; ++p) {
            char c = *p;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                blank();
                continue;
            }
            if (blankPending) {
                put(' ');
                blankPending = false;
            }
            put(c);
        }
    }

    void put(char c) {
        if (length < kSpeechTextSize - 1) {
            out[length++] = c;
            out[length] = '\0';
        }
    }
};

const char* pictureDescription(const Book& book, uint16_t bitmapId) {
    for (int16_t i = 0; i < book.pictureCount; ++i) {
        if (book.pictures[i].bitmapId == bitmapId) {
            return book.pictures[i].description;
        }
    }
    return nullptr;
}

// A button's label: its text, else the description of its picture.
const char* buttonLabel(const Reader& r, int16_t index) {
    const HotwordButton& button = r.controls.buttons[index];
    if (button.text[0] != '\0') {
        return button.text;
    }
    if (button.picture >= 0 && button.picture < r.book.pictureCount) {
        const char* description = r.book.pictures[button.picture].description;
        return description != nullptr && description[0] != '\0' ? description
                                                                : kPictureButtonSpeech;
    }
    return nullptr;
}

bool validButton(const Reader& r, int32_t index) {
    return index >= 0 && index < r.controls.buttonCount;
}

bool validField(const Reader& r, int32_t index) {
    return index >= 0 && index < r.controls.fieldCount;
}

int32_t sayIfAny(Reader& r, SpeechText& text, int32_t part,
                 void (*say)(Reader& r, const char* text, int32_t part)) {
    if (text.length == 0) {
        return 0;
    }
    say(r, text.out, part);
    return 1;
}

// The page's first utterance interrupts what was being read; the rest wait their turn.
void speakPagePart(Reader& r, const char* text, int32_t /*part*/) {
    r.platform.speak(text, r.speech.interruptNext != 0);
    r.speech.interruptNext = 0;
}

} // namespace

int32_t forEachPageUtterance(Reader& r, char* out,
                             void (*say)(Reader& r, const char* text, int32_t part)) {
    const DisplayList& list = r.displayList;
    int32_t said = 0;

    // The heading, wherever the display list has it.
    {
        SpeechText text(out);
        for (int16_t i = 0; i < list.count; ++i) {
            if (list.items[i].kind == kItemHeading) {
                text.add(list.items[i].text);
                text.blank();
            }
        }
        said += sayIfAny(r, text, kSpeechHeading, say);
    }
    // The text, as laid out: words joined across line and paragraph breaks and tabs.
    {
        SpeechText text(out);
        for (int16_t i = 0; i < list.count; ++i) {
            const PageItem& item = list.items[i];
            if (item.kind == kItemText) {
                text.add(item.text);
            } else if (item.kind == kItemLineBreak || item.kind == kItemParagraphBreak ||
                       item.kind == kItemTab || item.kind == kItemPicture ||
                       item.kind == kItemButton || item.kind == kItemField) {
                text.blank();
            }
        }
        said += sayIfAny(r, text, kSpeechText, say);
    }
    // The pictures' descriptions, each on its own.
    for (int16_t i = 0; i < list.count; ++i) {
        if (list.items[i].kind != kItemPicture) {
            continue;
        }
        SpeechText text(out);
        text.add(pictureDescription(r.book, list.items[i].value));
        said += sayIfAny(r, text, kSpeechPicture, say);
    }
    // The choices, in reading order.
    for (int16_t i = 0; i < list.count; ++i) {
        const PageItem& item = list.items[i];
        SpeechText text(out);
        if (item.kind == kItemButton && validButton(r, item.value)) {
            const char* label = buttonLabel(r, static_cast<int16_t>(item.value));
            if (label == nullptr) {
                continue;
            }
            text.add(kChoicePrefix);
            text.add(label);
        } else if (item.kind == kItemField && validField(r, item.value)) {
            text.add(kAnswerFieldSpeech);
        } else {
            continue;
        }
        said += sayIfAny(r, text, kSpeechChoice, say);
    }
    return said;
}

int32_t focusUtterance(const Reader& r, bool field, int16_t index, char* out) {
    SpeechText text(out);
    if (field) {
        if (validField(r, index)) {
            text.add(kAnswerFieldSpeech);
        }
    } else if (validButton(r, index)) {
        text.add(buttonLabel(r, index));
    }
    return text.length;
}

void readNewPage(Reader& r) {
    if (r.speech.readToMe == 0) {
        return;
    }
    r.speech.interruptNext = 1;
    int32_t said = forEachPageUtterance(r, r.speech.text, speakPagePart);
    r.speech.interruptNext = 0;
    if (said == 0) {
        r.platform.stopSpeaking();
    }
}

void readFocus(Reader& r, bool field, int16_t index) {
    if (r.speech.readToMe == 0) {
        return;
    }
    if (focusUtterance(r, field, index, r.speech.text) > 0) {
        r.platform.speak(r.speech.text, true);
    }
}

void stopReading(Reader& r) {
    if (r.speech.readToMe == 0) {
        return;
    }
    r.platform.stopSpeaking();
}

void setReadToMe(Reader& r, bool on) {
    bool was = r.speech.readToMe != 0;
    if (!on) {
        if (was) {
            r.platform.stopSpeaking();
        }
        r.speech.readToMe = 0;
    } else {
        r.speech.readToMe = 1;
        readNewPage(r);
    }
    if (was != on) {
        saveSettings(r);
    }
    // The sounds screen's box follows a change made with the key.
    int16_t box = r.screens.readToMeCheckBox;
    if (r.state.soundScreenShown != 0 && box >= 0 && box < r.controls.buttonCount) {
        r.platform.setCheck(r.controls.buttonWindows[box], on);
    }
}

bool readToMeKey(Reader& r, int32_t key) {
    if ((key & kKeyControl) == 0 || (key & kKeyShift) != 0 || (key & kKeyCodeMask) != 'R') {
        return false;
    }
    setReadToMe(r, r.speech.readToMe == 0);
    return true;
}

} // namespace qm
