// Navigation: which paragraph or built-in screen is shown, the story path and side trips,
// the Next and Prev targets, the opening sequence; and hotword choice.
#pragma once

#include <cstdint>

namespace qm {

struct Book;
struct Reader;

enum SpecialScreen : int32_t {
    kScreenNone = 0,
    kScreenBookInfo = 1,
    kScreenTitle = 2,
    kScreenPresents = 3,
    kScreenHelp = 4,
    kScreenAbout = 6,
    kScreenSoundSettings = 7,
};

enum NavTargetKind : int32_t {
    kTargetNone = 0,
    kTargetParagraph = 1,
    kTargetScreen = 2,
};

struct NavTarget {
    int32_t kind;
    int16_t value;
};

enum GoMode : int32_t {
    kGoFollow = 0,
    kGoStory = 1,
    kGoAside = 2,
};

constexpr int32_t kOpeningTimerId = 1;
constexpr int32_t kOpeningDelayMs = 2000;

// Fixed paragraph numbers.
constexpr int16_t kBeginningParagraph = 2;
constexpr int16_t kRestartParagraph = 3;
constexpr int16_t kObjectiveParagraph = 4;
constexpr int16_t kCreditsParagraph = 5;
constexpr int16_t kInventoryParagraph = 6;
constexpr int16_t kHintsParagraph = 7;

struct ReaderState {
    int16_t currentParagraph;
    int16_t returnParagraph;
    int32_t inStory;
    int32_t pendingScreen;
    int32_t rebuildRequested;
    NavTarget nextTarget;
    NavTarget prevTarget;
    int32_t choiceBusy;
    int32_t inventoryShown;
    int32_t soundScreenShown;
};

void ShowSpecialScreen(Reader& r, int32_t screen);
void GoToParagraph(Reader& r, int16_t paragraph, int32_t mode);
void VisitParagraph(Reader& r, int16_t index);
void SetNextParagraph(Reader& r, int16_t index);
void SetPrevParagraph(Reader& r, int16_t index);
void SetPrevScreen(Reader& r, int32_t screen);
// The Next and Prev icons: a paragraph target is followed, a screen target shown, and a
// target of kind None does nothing.
void FollowTarget(Reader& r, NavTarget target);
void RunSpecialScreen(Reader& r);
void UpdateIconBar(Reader& r, int32_t returnEnabled, int32_t nextEnabled, int32_t prevEnabled);
// The opening sequence's timer step.
void OpeningTimerStep(Reader& r);
// The reader chose something while the opening sequence runs (one of its screens is still
// to come): its timer is killed and nothing of it is pending any more, so the choice is
// shown and stays. Outside the sequence it does nothing. The Next and Prev icons are no
// such choice: on the sequence's screens they keep their own meaning.
void EndOpeningSequence(Reader& r);

// ---- Hotword choice ---------------------------------------------------------------------

struct RandomGenerator {
    uint32_t state;
    uint8_t randomSeeded;
};

void chooseHotword(Reader& r, uint32_t controlId, const char* typedText);
// 0 to 32767; seeded from the tick count at its first use.
int32_t nextRandom(Reader& r);
// 0 when the texts match, ignoring blanks and the case of a to z. A null b gives 1.
int32_t compareAnswer(const char* a, const char* b);

// ---- The pictures of the pages ahead ----------------------------------------------------

// The pictures one page's text can show, as its picture commands name them (V and v, and
// the picture buttons of M, g, m, N, Q, R and r), whatever its conditions would say: a
// command in a stretch the reader would skip counts as well. A page's first
// kPicturesPerPage pictures are named, in the text's order, each once.
constexpr int32_t kPicturesPerPage = 4;
// How many pages' pictures the reader remembers, by paragraph number modulo this.
constexpr int32_t kLookAheadMemoSize = 256;

struct PagePictures {
    int16_t paragraph; // 0: an unused slot
    int16_t segment;   // the paragraph's row when its pictures were read
    int32_t firstWord;
    int32_t endWord;
    int16_t count;
    uint16_t bitmapIds[kPicturesPerPage];
};

struct LookAhead {
    PagePictures pages[kLookAheadMemoSize];
    uint8_t pending; // a new page is on show whose pictures ahead are not told yet
};

// Paragraph number p's pictures (bitmap resource identifiers) into ids, which has room for
// kPicturesPerPage; returns how many. 0 for a paragraph without text. Shows nothing.
int32_t readPagePictures(const Book& book, int16_t p, uint16_t* ids);

// Once a new page has been painted, when the platform's loop is next idle (Reader::onIdle,
// so that a page turn pays nothing for it): tells the platform (expectBitmaps) which pictures the
// pages it leads to show: those of each hotword's targets on the page, in the page's order,
// then those of Next and Prev; at most kMaxExpectedBitmaps, each once. A page's pictures are
// read from its text the first time it is met and then remembered. Allocates nothing.
void expectNextPictures(Reader& r);

} // namespace qm
