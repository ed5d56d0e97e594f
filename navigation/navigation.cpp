// Navigation: which paragraph or built-in screen the window shows, whether the reader is
// on the story path or has stepped aside, the opening sequence and the Rtrn, Next and Prev
// icons. Navigation never draws: it records its decision in the reader state, asks for a
// rebuild and has the window repainted at once, so the new page is built before it returns.

#include "page/page.h"
#include "screens/screens.h"
#include "shell/reader.h"

namespace qm {

namespace {

// Every new page starts at its top; the paint that update() runs rebuilds it.
void requestRebuild(Reader& r) {
    r.scroll.pageOrigin = 0;
    r.state.rebuildRequested = 1;
    r.platform.invalidate();
    r.platform.update();
}

void startOpeningTimer(Reader& r) {
    r.platform.setTimer(kOpeningTimerId, kOpeningDelayMs);
}

void setIconButton(Reader& r, int32_t position, int32_t enabled) {
    Handle button = r.window.iconButtons[position];
    Handle picture =
        enabled != 0 ? r.window.iconPictures[position] : r.window.iconDisabledPictures[position];
    r.platform.setButtonImage(button, picture);
    r.platform.enableControl(button, enabled != 0);
    r.window.iconDisabled[position] = enabled != 0 ? 0 : 1;
}

} // namespace

void ShowSpecialScreen(Reader& r, int32_t screen) {
    // A rebuild composes a page without text (the inventory, the hints) before it looks at
    // a pending screen, so from such a page the screen would not appear now but in place
    // of some later paragraph. It is shown at once instead, in place of the paragraph to
    // return to, as it is from any other side trip.
    const ReaderState& s = r.state;
    if (!paragraphHasText(r.book, s.currentParagraph) &&
        paragraphHasText(r.book, s.returnParagraph)) {
        r.state.currentParagraph = s.returnParagraph;
    }
    r.state.pendingScreen = screen;
    requestRebuild(r);
}

void GoToParagraph(Reader& r, int16_t paragraph, int32_t mode) {
    // Follow continues the way the reader travels; Story always comes back into the
    // story; Aside always leaves the return paragraph where it is.
    bool storyStep = mode == kGoStory || (mode == kGoFollow && r.state.inStory != 0);
    if (storyStep) {
        r.state.returnParagraph = paragraph;
        r.state.currentParagraph = paragraph;
        r.state.inStory = 1;
        requestRebuild(r);
        return;
    }
    r.state.inStory = 0;
    VisitParagraph(r, static_cast<int16_t>(paragraph - 1));
}

void VisitParagraph(Reader& r, int16_t index) {
    r.state.inStory = 0;
    r.state.currentParagraph = static_cast<int16_t>(index + 1);
    requestRebuild(r);
}

void RunSpecialScreen(Reader& r) {
    switch (r.state.pendingScreen) {
    case kScreenPresents:
        composePresentsScreen(r);
        r.state.pendingScreen = kScreenTitle;
        startOpeningTimer(r);
        break;
    case kScreenTitle:
        composeTitleScreen(r);
        r.state.pendingScreen = kScreenBookInfo;
        startOpeningTimer(r);
        break;
    case kScreenBookInfo:
        composeBookInfoScreen(r);
        SetNextParagraph(r, 1);
        SetPrevScreen(r, kScreenTitle);
        addTextButton(r, "INSTRUCTIONS", IDC_HELP);
        r.state.pendingScreen = kScreenNone;
        break;
    case kScreenHelp:
        composeHelpScreen(r);
        r.state.pendingScreen = kScreenNone;
        break;
    case kScreenAbout:
        composeAboutScreen(r);
        r.state.pendingScreen = kScreenNone;
        break;
    case kScreenSoundSettings:
        composeSoundSettingsScreen(r);
        r.state.pendingScreen = kScreenNone;
        break;
    default:
        break;
    }
}

void UpdateIconBar(Reader& r, int32_t returnEnabled, int32_t nextEnabled, int32_t prevEnabled) {
    setIconButton(r, kIconPositionReturn, returnEnabled);
    setIconButton(r, kIconPositionNext, nextEnabled);
    setIconButton(r, kIconPositionPrev, prevEnabled);
}

void EndOpeningSequence(Reader& r) {
    int32_t pending = r.state.pendingScreen;
    if (pending != kScreenPresents && pending != kScreenTitle && pending != kScreenBookInfo) {
        return;
    }
    r.platform.killTimer(kOpeningTimerId);
    r.state.pendingScreen = kScreenNone;
}

void OpeningTimerStep(Reader& r) {
    // One-shot: the timer goes before anything else. The rebuild takes whatever screen is
    // pending by then.
    r.platform.killTimer(kOpeningTimerId);
    r.state.rebuildRequested = 1;
    r.platform.invalidate();
    r.platform.update();
}

} // namespace qm
