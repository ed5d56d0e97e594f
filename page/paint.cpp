// Painting and scrolling the page: the rebuild that composes a new page, the paint that lays
// the whole page out at the scroll origin (or replays the last pass, pass_script.h), the
// scroll range that follows the page's height, and the scroll requests.
//
// A page height of 0 or less (a client area with no room for the page, as when the window
// is minimized) gives a scroll range from 0 to the content height (0 for an empty page) and
// a scroll-bar page of 0; the next size that leaves room sets the range anew.

#include "shell/reader.h"

namespace qm {

namespace {

constexpr uint32_t kRangeFlags = kScrollRange | kScrollPage | kScrollPos | kScrollDisableNoScroll;

int32_t scrollBarPage(int32_t pageHeight) {
    return pageHeight > 0 ? pageHeight : 0;
}

int32_t scrollMaximumFor(int32_t contentHeight, int32_t pageHeight) {
    if (pageHeight <= 0) {
        return contentHeight > 0 ? contentHeight : 0;
    }
    if (contentHeight > pageHeight) {
        return (contentHeight + pageHeight - 1) / pageHeight * pageHeight;
    }
    return pageHeight - 1;
}

void composePage(Reader& r) {
    ReaderState& state = r.state;
    if (!paragraphHasText(r.book, state.currentParagraph)) {
        if (state.currentParagraph == kInventoryParagraph) {
            state.inventoryShown = 1;
            composeInventoryPage(r);
        } else if (state.currentParagraph == kHintsParagraph) {
            composeHintsPage(r);
        } else {
            scanParagraph(r, r.paragraphText); // the text last assembled, as it stands
        }
    } else if (state.pendingScreen != kScreenNone) {
        RunSpecialScreen(r);
    } else {
        assembleKeptParagraph(r.book, r.platform, r.textCache, state.currentParagraph,
                              r.paragraphText);
        scanParagraph(r, r.paragraphText);
    }
}

} // namespace

void rebuildPage(Reader& r) {
    destroyPageControls(r);
    r.state.choiceBusy = 0;
    r.state.inventoryShown = 0;
    r.state.soundScreenShown = 0;

    ScrollInfo top{};
    r.platform.setScrollInfo(top, kScrollPos | kScrollDisableNoScroll, true);

    takeDefaultFontMetrics(r);

    r.controls.buttonCount = 0;
    r.controls.fieldCount = 0;
    r.controls.provisionalY = 0;
    r.displayList.count = 0;
    ++r.displayList.revision;
    r.textPool.count = 0;
    forgetLayout(r);
    r.pending.count = 0;
    r.pending.poolCount = 0;

    r.scroll.lastContentHeight = 0;
    r.state.nextTarget.kind = kTargetNone;
    r.state.prevTarget.kind = kTargetNone;

    composePage(r);

    UpdateIconBar(r, r.state.inStory == 0 ? 1 : 0, r.state.nextTarget.kind,
                  r.state.prevTarget.kind);
}

void takeDefaultFontMetrics(Reader& r) {
    TextMetrics metrics = r.platform.defaultFontMetrics();
    // The window's font is the platform's, at the screen's resolution; the zoom is the
    // reader's own.
    r.layout.fontHeight = metrics.height * r.window.zoom / 100;
    r.layout.averageCharWidth = metrics.averageCharWidth * r.window.zoom / 100;
    r.layout.tabUnit = 2 * r.layout.averageCharWidth;
}

void beginLayoutPass(Reader& r) {
    LayoutState& layout = r.layout;
    layout.currentY = r.scroll.pageOrigin;
    // The margins grow with the pictures and the fonts (the zoom, a screen of more than
    // 96 dpi), so that the page keeps its proportions.
    int32_t scale = pictureScale(r);
    layout.leftMargin = kLeftMargin * scale / 100;
    layout.rightLimit = r.window.pageRect.right - kRightMargin * scale / 100;
    layout.currentX = layout.leftMargin;
    r.layoutDump.count = 0;
    r.layoutDump.dropped = 0;
    r.layoutDump.currentItem = 0;
    LayoutMemo& memo = r.layoutMemo;
    if (memo.revision != r.displayList.revision || memo.lightFont != r.window.lightFont ||
        memo.boldFont != r.window.boldFont) {
        forgetLayout(r);
        takeKeptFits(r);
    }
    memo.cursor = 0;
}

void updateScrollRange(Reader& r) {
    ScrollState& scroll = r.scroll;
    int32_t contentHeight = r.layout.currentY - scroll.pageOrigin;
    if (contentHeight == scroll.lastContentHeight && scroll.pageHeight == scroll.lastPageHeight) {
        return;
    }
    scroll.lastContentHeight = contentHeight;
    scroll.lastPageHeight = scroll.pageHeight;
    if (scroll.pageOrigin != 0) {
        scroll.controlsMoved = 1; // the page drawn at the old origin is drawn again at the top
    }
    scroll.scrollMaximum = scrollMaximumFor(contentHeight, scroll.pageHeight);
    ScrollInfo info{0, scroll.scrollMaximum, scrollBarPage(scroll.pageHeight), 0, 0};
    r.platform.setScrollInfo(info, kRangeFlags, true);
    scroll.pageOrigin = 0;
}

void paintPage(Reader& r) {
    bool rebuilt = r.state.rebuildRequested != 0;
    if (rebuilt) {
        rebuildPage(r);
        readNewPage(r);
    }
    r.state.rebuildRequested = 0;
    beginLayoutPass(r);
    r.platform.beginPaint();
    runLayoutPass(r);
    updateScrollRange(r);
    r.platform.endPaint();
    if (rebuilt) {
        keepFits(r);
        focusNewPage(r);
    }
    if (r.scroll.controlsMoved != 0) {
        // Every control is in place now, so the repaint moves none of them.
        r.scroll.controlsMoved = 0;
        r.platform.invalidate();
        r.platform.update();
    }
}

int32_t scrollPage(Reader& r, int32_t request) {
    ScrollInfo info = r.platform.getScrollInfo();
    int32_t old = info.position;
    int32_t position = old;
    switch (request) {
    case kScrollLineUp:
        position = old - kScrollLine;
        break;
    case kScrollLineDown:
        position = old + kScrollLine;
        break;
    case kScrollPageUp:
        position = old - info.page;
        break;
    case kScrollPageDown:
        position = old + info.page;
        break;
    case kScrollThumbTrack:
        position = info.trackPosition;
        break;
    case kScrollTop:
        position = info.minimum;
        break;
    case kScrollBottom:
        position = info.maximum;
        break;
    default:
        break;
    }
    scrollPageTo(r, position);
    return 0;
}

void scrollPageTo(Reader& r, int32_t position) {
    int32_t old = r.platform.getScrollInfo().position;
    ScrollInfo set{};
    set.position = position;
    r.platform.setScrollInfo(set, kScrollPos | kScrollDisableNoScroll, true);
    position = r.platform.getScrollInfo().position; // as the scroll bar clamped it
    if (position != old) {
        int32_t dy = old - position;
        r.platform.scrollWindow(dy, r.window.pageRect);
        r.scroll.pageOrigin += dy;
        if (r.scroll.pageOrigin == 0) {
            // Back at the top the heading is shown inverted; the pixels moved down with the
            // scroll still show it plain, so the whole page is drawn again, not just the
            // uncovered strip.
            r.platform.invalidate();
        }
        r.platform.update();
    }
}

void setPageHeight(Reader& r, int32_t clientHeight) {
    ScrollState& scroll = r.scroll;
    // The allowance holds the icon bar, which grows with the zoom.
    scroll.pageHeight =
        clientHeight - (kPageHeightAllowance - ICON_BAR_HEIGHT) - r.window.iconBarHeight;
    ScrollInfo info{0, scroll.scrollMaximum, scrollBarPage(scroll.pageHeight), 0, 0};
    r.platform.setScrollInfo(info, kScrollRange | kScrollPage | kScrollDisableNoScroll, true);
}

} // namespace qm
