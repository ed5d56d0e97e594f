// "Read to me": what the reader reads aloud, and when. The core decides every word; the
// platform only speaks (Platform::speak). While the setting is off nothing here calls the
// platform at all.
//
// A new page is read from its heading on, in reading order, as queued utterances: the
// heading, the page's text as laid out (line breaks, tabs and markup gone, runs of blanks
// one blank), each picture's description, then each choice ("Choice: " and the hotword's
// label; an answer field as kAnswerFieldSpeech). A new page interrupts what was being
// read; a choice stops it; moving the focus to a hotword or an answer field reads its
// label at once, interrupting.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm {

struct Reader;

constexpr const char* kReadToMeLabel = "Read to me";
// Shown on the sounds screen while "Read to me" is on and the machine has no voice.
constexpr const char* kNoSpeechNote = "No speech service was found: pages are not read aloud.";
constexpr const char* kChoicePrefix = "Choice: ";
constexpr const char* kAnswerFieldSpeech = "Answer field: type your answer, then Enter";
constexpr const char* kPictureButtonSpeech = "a picture"; // a picture hotword with no description

struct SpeechState {
    uint8_t readToMe;      // the "Read to me" setting: 1 on; 0 off, the start
    uint8_t interruptNext; // while a page is read: its next utterance is its first
    char text[kSpeechTextSize];
};

// The utterance kinds of a page, in the order they are read.
enum PageSpeechPart : int32_t {
    kSpeechHeading = 0,
    kSpeechText = 1,
    kSpeechPicture = 2,
    kSpeechChoice = 3,
};

// Calls `say` for each utterance of the page on show, in reading order, with its text
// (built in out, kSpeechTextSize characters) and its kind. Returns how many there were.
// Allocates nothing.
int32_t forEachPageUtterance(Reader& r, char* out,
                             void (*say)(Reader& r, const char* text, int32_t part));
// The label read when the focus moves to page button `index` (or answer field `index` when
// field), written into out (kSpeechTextSize); its length, 0 for a control without one.
int32_t focusUtterance(const Reader& r, bool field, int16_t index, char* out);

// After a new page is built: reads it, interrupting what was being read (or stops the
// speech when the page has nothing to read). Nothing while the setting is off.
void readNewPage(Reader& r);
// The focus moved to page button or answer field `index`: reads its label, interrupting.
void readFocus(Reader& r, bool field, int16_t index);
// A choice was made: what was being read stops.
void stopReading(Reader& r);
// Turns "Read to me" on (the page on show is read from its top) or off (speech stops),
// keeps it in the settings file, and ticks the sounds screen's box to match.
void setReadToMe(Reader& r, bool on);
// Ctrl+R (with the modifier flags of onKeyDown): turns "Read to me" on or off. True when
// used.
bool readToMeKey(Reader& r, int32_t key);

} // namespace qm
