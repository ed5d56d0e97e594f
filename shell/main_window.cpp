// The main window: its creation parameters, the two page fonts, the icon bar, the keys,
// the sizing limits and the command dispatch. It holds no story logic of its own: every
// command ends in navigation, hotword choice, the inventory or the page.

#include <cstring>

#include "shell/reader.h"

namespace qm {

const MenuItem kMainMenu[] = {
    {IDM_BEGINNING, "Start at the &Beginning"},
    {IDM_INFORMATION, "&Information"},
    {IDM_RESTART, "&Restart"},
    {IDM_OBJECTIVE, "&Objective"},
    {IDM_SOUNDS, "&Sounds"},
    {IDM_HINTS, "&Hints"},
    {IDM_ABOUT, "&About ..."},
    {IDM_CREDITS, "&Credits"},
    {IDM_EXIT, "&Exit"},
};
const int32_t kMainMenuCount = sizeof kMainMenu / sizeof kMainMenu[0];

namespace {

constexpr float kSmallScreenPoints = 10.0f;
constexpr int32_t kSmallScreenHeight = 600;
constexpr int32_t kWindowX = 20;
constexpr int32_t kWindowY = 0;
constexpr int32_t kMinimumWindowHeight = 320;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kLightWeight = 300;
constexpr int32_t kSizingMinimum = 200;
constexpr int32_t kSizingMaximumWidth = 400;

// The icon bar, left to right: window text, command, enabled and disabled pictures
// (0: the button is never disabled).
struct IconFace {
    const char* text;
    int32_t command;
    uint16_t picture;
    uint16_t disabledPicture;
};
constexpr IconFace kIconBar[kIconButtons] = {
    {"?", IDC_HELP, kIconHelp, 0},
    {"Rstrt", IDM_RESTART, kIconRestart, 0},
    {"Info", IDM_INFORMATION, kIconInfo, 0},
    {"Rtrn", IDC_RETURN, kIconReturn, kIconReturnDisabled},
    {"Prev", IDC_PREV, kIconPrev, kIconPrevDisabled},
    {"Next", IDC_NEXT, kIconNext, kIconNextDisabled},
};

struct ScrollKey {
    int32_t key;
    int32_t request;
};
constexpr ScrollKey kScrollKeys[] = {
    {kKeyPageUp, kScrollPageUp}, {kKeyPageDown, kScrollPageDown}, {kKeyEnd, kScrollBottom},
    {kKeyHome, kScrollTop},      {kKeyUp, kScrollLineUp},         {kKeyDown, kScrollLineDown},
};

void createIconBar(Reader& r) {
    Rect client = r.platform.clientRect();
    int32_t w = (client.right - client.left) / kIconButtons;
    int32_t x = client.left;
    for (int32_t k = 0; k < kIconButtons; ++k) {
        const IconFace& face = kIconBar[k];
        r.window.iconPictures[k] = r.platform.loadBitmap(face.picture);
        r.window.iconDisabledPictures[k] =
            face.disabledPicture != 0 ? r.platform.loadBitmap(face.disabledPicture) : 0;
        Rect place{x, client.bottom - r.window.iconBarHeight, x + w, client.bottom};
        Handle button =
            r.platform.createControl(ControlKind::IconButton, face.command, face.text, place);
        r.window.iconButtons[k] = button;
        r.platform.setButtonImage(button, r.window.iconPictures[k]);
        x += w;
    }
}

void layOutIconBar(Reader& r, int32_t width, int32_t height) {
    r.window.pageRect.right = width;
    r.window.pageRect.bottom = height - r.window.iconBarHeight;
    for (int32_t k = 0; k < kIconButtons; ++k) {
        r.platform.moveControl(r.window.iconButtons[k],
                               iconButtonPlace(width, height, k, r.window.iconBarHeight), true);
    }
}

// The font height for a size in points at the screen's resolution, as an em height.
int32_t fontHeight(int32_t dpi, float points) {
    double pixels = static_cast<double>(static_cast<float>(dpi) * points) * 0.013888888888888888;
    return -static_cast<int32_t>(pixels + 0.5);
}

// Commands 510 and 519 take the sound setting from the Sound check box of the screen on
// show; with no such screen (or an index the page does not have) the setting stays.
void takeSoundCheckBox(Reader& r) {
    int16_t index = r.screens.soundCheckBox;
    if (r.state.soundScreenShown == 0 || index < 0 || index >= r.controls.buttonCount) {
        return;
    }
    bool ticked = r.platform.getCheck(r.controls.buttonWindows[index]);
    r.saved.bytes[kSavedSound] = ticked ? 1 : 0;
}

// The "Read to me" box of the sounds screen takes effect at once: turned on, the screen
// itself is read; turned off, the speech stops.
void readToMeClicked(Reader& r) {
    int16_t index = r.screens.readToMeCheckBox;
    if (r.state.soundScreenShown == 0 || index < 0 || index >= r.controls.buttonCount) {
        return;
    }
    setReadToMe(r, r.platform.getCheck(r.controls.buttonWindows[index]));
}

// A menu command or an icon other than Next and Prev: the reader's own choice, which ends
// the opening sequence if it runs, and steps aside from the story.
void stepAside(Reader& r) {
    EndOpeningSequence(r);
    r.state.inStory = 0;
}

void menuCommand(Reader& r, uint32_t id) {
    switch (id) {
    case IDM_BEGINNING:
        if (!r.platform.confirm("Do you really want to start again?", "Beginning of Book")) {
            return;
        }
        EndOpeningSequence(r);
        r.state.inStory = 1;
        resetItems(r.story);
        resetRestartPoints(r.story);
        GoToParagraph(r, kBeginningParagraph, kGoFollow);
        r.layout.layoutBold = 0;
        break;
    case IDM_INFORMATION:
        stepAside(r);
        GoToParagraph(r, kInventoryParagraph, kGoFollow);
        break;
    case IDM_RESTART:
        stepAside(r);
        GoToParagraph(r, kRestartParagraph, kGoFollow);
        break;
    case IDM_OBJECTIVE:
        stepAside(r);
        GoToParagraph(r, kObjectiveParagraph, kGoFollow);
        break;
    case IDM_SOUNDS:
        stepAside(r);
        ShowSpecialScreen(r, kScreenSoundSettings);
        break;
    case IDM_HINTS:
        stepAside(r);
        GoToParagraph(r, kHintsParagraph, kGoFollow);
        break;
    case IDM_ABOUT:
        stepAside(r);
        ShowSpecialScreen(r, kScreenAbout);
        break;
    case IDM_CREDITS:
        stepAside(r);
        GoToParagraph(r, kCreditsParagraph, kGoFollow);
        break;
    case IDM_EXIT:
        r.platform.postClose();
        break;
    case IDC_RETURN:
        if (r.state.inStory == 0) {
            EndOpeningSequence(r);
            takeSoundCheckBox(r);
            GoToParagraph(r, r.state.returnParagraph, kGoStory);
        }
        break;
    case IDC_NEXT:
        FollowTarget(r, r.state.nextTarget);
        break;
    case IDC_PREV:
        FollowTarget(r, r.state.prevTarget);
        break;
    case IDC_HELP:
        stepAside(r);
        ShowSpecialScreen(r, kScreenHelp);
        break;
    case IDC_SOUND_OK:
        EndOpeningSequence(r);
        takeSoundCheckBox(r);
        GoToParagraph(r, r.state.returnParagraph, kGoStory);
        break;
    case IDC_READ_TO_ME:
        readToMeClicked(r);
        break;
    default:
        break; // 518, a click on the Sound check box itself, among them
    }
}

// Tab or Return in an answer field: its text, cut to the field's length, becomes the typed
// answer, and the first choice on the page is acted on.
void fieldCommitted(Reader& r, uint32_t id) {
    int32_t index = static_cast<int32_t>(id) - kEditFieldIdBase;
    if (index >= r.controls.fieldCount) {
        return; // no such field on this page
    }
    int32_t maxChars = r.controls.fields[index].maxChars;
    if (maxChars > kTypedAnswerSize - 1) {
        maxChars = kTypedAnswerSize - 1;
    }
    char buffer[kTypedAnswerSize] = {};
    char* answer = r.window.typedAnswer;
    std::memset(answer, 0, kTypedAnswerSize);
    if (maxChars > 0) {
        r.platform.getControlText(r.controls.fieldWindows[index], buffer, maxChars + 1);
        size_t length = strnlen(buffer, static_cast<size_t>(maxChars));
        std::memcpy(answer, buffer, length); // the rest of the answer is already NUL
    }
    if (r.state.choiceBusy == 0) {
        r.state.choiceBusy = 1;
        chooseHotword(r, id, answer);
    }
}

void buttonChosen(Reader& r, uint32_t id) {
    if (r.state.choiceBusy != 0) {
        return;
    }
    r.state.choiceBusy = 1;
    if (r.state.inventoryShown != 0) {
        openInventoryItem(r, id);
    } else {
        chooseHotword(r, id, "");
    }
}

} // namespace

Rect iconButtonPlace(int32_t clientWidth, int32_t clientHeight, int32_t k, int32_t barHeight) {
    int32_t y = clientHeight - barHeight;
    int32_t w = clientWidth / kIconButtons;
    // The last button takes what the division leaves over.
    int32_t right = k == kIconButtons - 1 ? clientWidth : (k + 1) * w;
    return Rect{k * w, y, right, y + barHeight};
}

int32_t iconButtonCommand(int32_t k) {
    return k >= 0 && k < kIconButtons ? kIconBar[k].command : 0;
}

bool createMainWindow(Reader& r) {
    int32_t screenHeight = r.platform.screenHeight();
    if (screenHeight < kSmallScreenHeight) {
        r.window.pageFontPoints = kSmallScreenPoints; // before the window makes its fonts
    }
    int32_t height = screenHeight * 92 / 100;
    if (height < kMinimumWindowHeight) {
        height = kMinimumWindowHeight;
    }
    int32_t width = height * 75 / 100;
    Rect frame{kWindowX, kWindowY, kWindowX + width, kWindowY + height};
    r.window.baseFrame = Size{width, height};
    r.platform.setEventSink(&r);
    if (!r.platform.createMainWindow(r.book.header.title, frame, "&Menu", kMainMenu,
                                     kMainMenuCount)) {
        return false;
    }
    if (r.window.zoom != kZoomDefault) {
        // The zoom of an earlier run: the window grows with it, within the work area.
        r.platform.resizeMainWindow(
            Size{width * r.window.zoom / 100, height * r.window.zoom / 100});
    }
    r.window.clientRect = r.platform.clientRect();
    r.platform.showMainWindow();
    r.platform.update(); // the first paint builds the first page
    return true;
}

void makePageFonts(Reader& r) {
    if (r.window.lightFont != 0) {
        r.platform.deleteFont(r.window.lightFont);
    }
    if (r.window.boldFont != 0) {
        r.platform.deleteFont(r.window.boldFont);
    }
    int32_t height = fontHeight(effectiveDpi(r), r.window.pageFontPoints);
    r.window.boldFont = r.platform.createFont(height, kBoldWeight);
    r.window.lightFont = r.platform.createFont(height, kLightWeight);
    forgetFits(r); // new fonts, whose handles may be the old ones: every piece fits anew
}

void Reader::onCreate() {
    window.pageRect = platform.clientRect();
    window.screenDpi = platform.screenDpi();
    int32_t scale = pictureScale(*this);
    if (scale != 100) {
        window.iconBarHeight = ICON_BAR_HEIGHT * scale / 100;
        platform.setImageScale(scale);
    }
    createIconBar(*this);
    makePageFonts(*this);
    layout.layoutBold = 0;
}

void Reader::onDestroy() {
    platform.deleteFont(window.lightFont);
    platform.deleteFont(window.boldFont);
    window.lightFont = 0;
    window.boldFont = 0;
    platform.postQuit(0);
}

void Reader::onSize(int32_t clientWidth, int32_t clientHeight) {
    layOutIconBar(*this, clientWidth, clientHeight);
    setPageHeight(*this, clientHeight);
}

void Reader::onPaint() {
    bool newPage = state.rebuildRequested != 0;
    paintPage(*this);
    if (newPage) {
        // The page is on show: once the platform is idle it may make ready the pictures of
        // the pages it leads to.
        lookAhead.pending = 1;
    }
}

void Reader::onIdle() {
    if (lookAhead.pending != 0) {
        lookAhead.pending = 0;
        expectNextPictures(*this);
    }
}

void Reader::onCommand(uint32_t id, uint32_t notification) {
    uint32_t command = id & 0xFFFFu;
    if (command < static_cast<uint32_t>(kEditFieldIdBase)) {
        menuCommand(*this, command);
    } else if (command < static_cast<uint32_t>(kHotwordButtonIdBase)) {
        if (notification == kAnswerEntered) {
            fieldCommitted(*this, command);
        }
    } else {
        buttonChosen(*this, command);
    }
}

bool Reader::onKeyDown(int32_t key) {
    if (keyboardKey(*this, key)) {
        return true;
    }
    for (const ScrollKey& k : kScrollKeys) {
        if (k.key == (key & kKeyCodeMask)) {
            platform.postScroll(k.request);
            return true;
        }
    }
    return false;
}

bool Reader::onEditKey(int32_t fieldId, int32_t key) {
    return fieldFocusKey(*this, fieldId, key) || editFieldKey(*this, fieldId, key);
}

void Reader::onTimer(int32_t) {
    OpeningTimerStep(*this);
} // the only timer there is

void Reader::onVScroll(int32_t request) {
    scrollPage(*this, request);
}

void Reader::onDrawItem(int32_t id, Surface surface, Rect area) {
    if (id >= kHotwordButtonIdBase) {
        drawHotwordButton(*this, id, surface, area);
    }
}

void Reader::onDpiChanged(int32_t dpi) {
    setScreenDpi(*this, dpi);
}

void Reader::onSizing(Rect* proposed) {
    if (proposed->right - proposed->left < kSizingMinimum) {
        proposed->right = proposed->left + kSizingMinimum;
    }
    if (proposed->right - proposed->left > kSizingMaximumWidth) {
        proposed->right = proposed->left + kSizingMaximumWidth;
    }
    if (proposed->bottom - proposed->top < kSizingMinimum) {
        proposed->bottom = proposed->top + kSizingMinimum;
    }
}

} // namespace qm
