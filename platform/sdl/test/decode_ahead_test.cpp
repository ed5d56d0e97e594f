// The pictures of the pages ahead, decoded while the loop is idle (and at a zoom made at the
// page's size), with the book the desktop program carries on SDL's offscreen driver: a click
// then decodes nothing, the cache of decoded pictures keeps its cap and the pictures of the
// page on show, and input waits for one picture's decoding at most.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sdl/desktop.h"
#include "platform/sdl/hotword_click.h"
#include "platform/sdl/test/offscreen_book.h"
#include "resources/resources.h"

namespace qm {
namespace {

// The one reader of the process, started, past its opening screens.
struct Desktop {
    SdlPlatform& platform;
    Reader& r;
};

Desktop& desktop() {
    static SdlPlatform* platform = new SdlPlatform(offscreenBookOptions("QuillmoorDecodeAhead"));
    static Reader* reader = nullptr;
    if (reader == nullptr && platform->ready()) {
        reader = &desktopReader(*platform);
        int32_t code = 0;
        if (startUp(*reader, &code)) {
            platform->killTimer(kOpeningTimerId);
            reader->state.pendingScreen = kScreenNone;
            platform->pump();
        }
    }
    static Desktop d{*platform, *reader};
    return d;
}

void show(Desktop& d, int16_t p) {
    GoToParagraph(d.r, p, kGoStory);
    d.platform.pumpUntilPresented(1000);
    d.platform.killTimer(kOpeningTimerId);
    d.r.state.pendingScreen = kScreenNone;
}

// Shows every page of the book in turn and lets the loop idle on it, as it does while the
// reader reads, then calls onPage with the page's number.
template <typename OnPage> void readEveryPage(Desktop& d, OnPage onPage) {
    for (int16_t p = 1; p <= d.r.book.text.paragraphCount; ++p) {
        if (!paragraphHasText(d.r.book, p)) {
            continue;
        }
        show(d, p);
        ASSERT_TRUE(d.platform.pumpUntilIdle(2000)) << "page " << p;
        onPage(p);
    }
}

// Every picture resource of the program, in ascending order.
std::vector<uint16_t> everyPicture() {
    int32_t count = 0;
    const BitmapResource* pictures = resources::bitmapSizes(&count);
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < count; ++i) {
        if (pictures[i].width * pictures[i].height >= 100 * 100) { // not the icon bar's
            ids.push_back(pictures[i].id);
        }
    }
    return ids;
}

// The size of a picture resource as the program carries it, or null for none.
const BitmapResource* pictureResource(uint16_t id) {
    int32_t count = 0;
    const BitmapResource* pictures = resources::bitmapSizes(&count);
    for (int32_t i = 0; i < count; ++i) {
        if (pictures[i].id == id) {
            return &pictures[i];
        }
    }
    return nullptr;
}

int32_t queuedEvents() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(DecodeAhead, OnEveryPageTheClickFindsTheNextPagesPicturesDecoded) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.platform.ready()) << d.platform.error();
    int32_t clicks = 0;
    int32_t pagesWithPictureAhead = 0;
    readEveryPage(d, [&](int16_t p) {
        EXPECT_LE(d.platform.decodedPictureBytes(), SdlPlatform::decodedCacheCap()) << "page " << p;
        const std::vector<uint16_t> hinted = d.platform.expectedPictures();
        pagesWithPictureAhead += hinted.empty() ? 0 : 1;
        for (uint16_t id : hinted) {
            EXPECT_TRUE(d.platform.decodedPictureKept(id))
                << "page " << p << ": picture " << id << " was named but not decoded";
        }
        int32_t x = 0;
        int32_t y = 0;
        if (!firstHotwordCentre(d.platform, &x, &y)) {
            return;
        }
        int64_t before = d.platform.picturesDecodedOnRequest();
        pushClick(x, y);
        ASSERT_TRUE(d.platform.pumpUntilPresented(1000)) << "page " << p;
        ++clicks;
        EXPECT_EQ(d.platform.picturesDecodedOnRequest(), before)
            << "the click on page " << p << " to page " << d.r.state.currentParagraph
            << " decoded a picture";
    });
    EXPECT_GT(clicks, 100);
    EXPECT_GT(pagesWithPictureAhead, 100);
    EXPECT_GT(d.platform.picturesDecodedAhead(), 0);
}

// At a zoom above 100% the page draws its pictures larger: each one decoded ahead is made
// at that size too, so that the click neither decodes nor scales the next page's pictures.
TEST(DecodeAhead, AtAZoomThePicturesAheadAreMadeAtThePagesSize) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.platform.ready()) << d.platform.error();
    for (int32_t zoom : {150, 200}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        setZoom(d.r, zoom);
        int32_t scale = pictureScale(d.r);
        ASSERT_EQ(scale, zoom); // the offscreen screen has 96 dpi
        int64_t aheadBefore = d.platform.picturesScaledAhead();
        int32_t checked = 0;
        int32_t clicks = 0;
        int32_t clicksThatScaled = 0;
        readEveryPage(d, [&](int16_t p) {
            EXPECT_LE(d.platform.scaledPictureBytes(), SdlPlatform::scaledCacheCap());
            // The hint's pictures are kept at the page's size in its order, up to one that
            // the cap of pictures at another size has no room for.
            for (uint16_t id : d.platform.expectedPictures()) {
                const BitmapResource* own = pictureResource(id);
                ASSERT_NE(own, nullptr) << "picture " << id;
                int32_t w = scaledPictureLength(own->width, scale);
                int32_t h = scaledPictureLength(own->height, scale);
                if (!d.platform.scaledPictureKept(id, w, h)) {
                    EXPECT_GT(d.platform.scaledPictureBytes() + 4u * static_cast<size_t>(w * h),
                              SdlPlatform::scaledCacheCap())
                        << "page " << p << ": picture " << id << " was named but not made at " << w
                        << "x" << h;
                    break;
                }
                ++checked;
            }
            int32_t x = 0;
            int32_t y = 0;
            if (!scrollToFirstHotword(d.platform, d.r, &x, &y)) {
                return;
            }
            int64_t decoded = d.platform.picturesDecodedOnRequest();
            int64_t scaled = d.platform.picturesScaledOnRequest();
            pushClick(x, y);
            ASSERT_TRUE(d.platform.pumpUntilPresented(1000)) << "page " << p;
            ++clicks;
            EXPECT_EQ(d.platform.picturesDecodedOnRequest(), decoded) << "page " << p;
            clicksThatScaled += d.platform.picturesScaledOnRequest() != scaled ? 1 : 0;
        });
        EXPECT_GT(checked, 100);
        EXPECT_GT(d.platform.picturesScaledAhead(), aheadBefore);
        // A click may still make an icon of the bar at the new size (a few pixels), or a
        // picture of a page that no hint named (one that the page returns to).
        EXPECT_GT(clicks, 50);
        EXPECT_LT(clicksThatScaled * 10, clicks);
    }
    setZoom(d.r, kZoomDefault);
}

TEST(DecodeAhead, AHintBeyondTheCapStopsThereAndKeepsThePictureOnShow) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.platform.ready()) << d.platform.error();
    // Paragraph 13 shows one picture, whatever the story holds.
    uint16_t own[kPicturesPerPage];
    ASSERT_EQ(readPagePictures(d.r.book, 13, own), 1);
    show(d, 13);
    d.platform.pumpUntilIdle(2000);
    ASSERT_TRUE(d.platform.decodedPictureKept(own[0]));
    // Hints that each name as many pictures as a hint can, none of them kept before it:
    // more than the cap holds.
    std::vector<uint16_t> others;
    for (uint16_t id : everyPicture()) {
        if (id != own[0]) {
            others.push_back(id);
        }
    }
    ASSERT_GE(others.size(), static_cast<size_t>(2 * kMaxExpectedBitmaps));
    for (int32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "hint " << round);
        std::vector<uint16_t> hint;
        for (uint16_t id : others) {
            if (!d.platform.decodedPictureKept(id) &&
                hint.size() < static_cast<size_t>(kMaxExpectedBitmaps)) {
                hint.push_back(id);
            }
        }
        ASSERT_EQ(hint.size(), static_cast<size_t>(kMaxExpectedBitmaps));
        d.platform.expectBitmaps(hint.data(), kMaxExpectedBitmaps);
        ASSERT_TRUE(d.platform.pumpUntilIdle(2000));
        EXPECT_FALSE(d.platform.decodeAheadPending());
        EXPECT_LE(d.platform.decodedPictureBytes(), SdlPlatform::decodedCacheCap());
        // The page on show keeps its picture.
        EXPECT_TRUE(d.platform.decodedPictureKept(own[0]));
        // The hint's first pictures are decoded, in its order, up to the first that did not
        // fit; none after it.
        size_t kept = 0;
        while (kept < hint.size() && d.platform.decodedPictureKept(hint[kept])) {
            ++kept;
        }
        EXPECT_GE(kept, 8u);
        EXPECT_LT(kept, hint.size());
        for (size_t i = kept; i < hint.size(); ++i) {
            EXPECT_FALSE(d.platform.decodedPictureKept(hint[i])) << "picture " << i;
        }
        // The page painted again finds its picture decoded.
        int64_t before = d.platform.picturesDecodedOnRequest();
        d.platform.invalidate();
        d.platform.update();
        EXPECT_EQ(d.platform.picturesDecodedOnRequest(), before);
    }
}

TEST(DecodeAhead, InputWaitsForOnePicturesDecodingAtMost) {
    Desktop& d = desktop();
    ASSERT_TRUE(d.platform.ready()) << d.platform.error();
    show(d, 13);
    d.platform.pumpUntilIdle(2000);
    // A hint of pictures not kept now: those the cache has freed the longest.
    std::vector<uint16_t> hint;
    for (uint16_t id : everyPicture()) {
        if (!d.platform.decodedPictureKept(id) && hint.size() < 4) {
            hint.push_back(id);
        }
    }
    ASSERT_EQ(hint.size(), 4u);
    d.platform.expectBitmaps(hint.data(), static_cast<int32_t>(hint.size()));
    ASSERT_TRUE(d.platform.decodeAheadPending());

    auto pushMotion = [] {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 5;
        e.motion.y = 300;
        SDL_PushEvent(&e);
    };
    int64_t ahead = d.platform.picturesDecodedAhead();
    // An event waits: the turn of the loop handles it and decodes nothing.
    pushMotion();
    ASSERT_GT(queuedEvents(), 0);
    ASSERT_TRUE(d.platform.runOnce(0));
    EXPECT_EQ(queuedEvents(), 0);
    EXPECT_EQ(d.platform.picturesDecodedAhead(), ahead);
    // Nothing waits: each turn decodes one picture, and an event that comes meanwhile is
    // handled by the next turn before any other picture.
    for (size_t i = 0; i < hint.size(); ++i) {
        ASSERT_TRUE(d.platform.runOnce(0));
        EXPECT_EQ(d.platform.picturesDecodedAhead(), ahead + static_cast<int64_t>(i) + 1);
        EXPECT_TRUE(d.platform.decodedPictureKept(hint[i]));
        pushMotion();
        ASSERT_TRUE(d.platform.runOnce(0));
        EXPECT_EQ(queuedEvents(), 0);
        EXPECT_EQ(d.platform.picturesDecodedAhead(), ahead + static_cast<int64_t>(i) + 1);
    }
    EXPECT_FALSE(d.platform.decodeAheadPending());
}

} // namespace
} // namespace qm
