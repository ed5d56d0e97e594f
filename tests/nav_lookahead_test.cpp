// The pictures of the pages ahead: once a new page is painted the core names to the
// platform (expectBitmaps) the pictures of the pages its choices, Next and Prev lead to,
// read from those pages' picture commands; and on the real book every picture a page that
// a choice leads to loads was named before the choice.

#include <gtest/gtest.h>

#if defined(QM_HAVE_BOOKC)

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_book.h"
#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

// Paragraph 2 leads to pages that show pictures in every way a page can: V and v, picture
// buttons of M and of N and R, a picture only a condition shows, the same picture twice, a
// page without any; through a text button, a picture button, a chance and an answer, and
// Next and Prev. Picture rows 0 to 6 are bitmaps 1100, 1705, 1706, 1729, 1742, 1725, 1719.
const char kAheadBook[] = R"(
@title Ahead
@copyright The testers
@language English
@author The author
@logo 1
@description Pictures ahead.
@title-picture 2
@website https://example.org/ahead
@contact contact@example.org
@support support@example.org
@picture 0 1100 160 130
@picture 1 1705 160 130
@picture 2 1706 160 130
@picture 3 1729 160 130
@picture 4 1742 160 130
@picture 5 1725 160 130
@picture 6 1719 160 130
@item 0 "Lantern" 10 4 "unlit" "bright" "low" "spent"
@paragraphs 120

@paragraph 2
Start. <M "Moor" 19> <g $5 29> <L "Chance" (10) 39 49> Say: <S (ink) 59 (quill) 69 79> <n 89> <p 99> <G>

@paragraph 11
Lantern. <G>

@paragraph 20
<V 3> The moor. <V 3> <m "Back" 1> <G>

@paragraph 30
<O (%0 = 3)><V 4>{} A room. <M $2 1> <G>

@paragraph 40
A <v 6> small thing. <G>

@paragraph 50
<N %0 $1 1> <G>

@paragraph 60
Nothing to see. <G>

@paragraph 70
<R %0 2 $0 1> <G>

@paragraph 80
<V 3> Again. <G>

@paragraph 90
<V 5> Next page. <G>

@paragraph 100
<V 2> Previous page. <G>
)";

struct LookAheadTest : ::testing::Test {
    bookc::CompiledBook book;
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;

    void compile(const char* source) {
        std::vector<bookc::Diagnostic> diagnostics;
        bool compiled = bookc::compileBook("ahead.book", source, book, diagnostics);
        std::string found;
        for (const bookc::Diagnostic& d : diagnostics) {
            found += d.toString() + "\n";
        }
        ASSERT_TRUE(compiled) << found;
    }
    void start(const BitmapResource* catalog, int32_t count) {
        platform.setBitmapCatalog(catalog, count);
        reader = std::make_unique<Reader>(book.book, platform);
        int32_t code = -1;
        ASSERT_TRUE(startUp(*reader, &code));
        platform.killTimer(kOpeningTimerId);
        reader->state.pendingScreen = kScreenNone;
    }
    // The pictures named once the platform's loop has been idle after the page turn.
    std::vector<uint16_t> expected() {
        platform.idle();
        return std::vector<uint16_t>(platform.expectedBitmaps(),
                                     platform.expectedBitmaps() + platform.expectedBitmapCount());
    }
};

TEST_F(LookAheadTest, APageNamesThePicturesOfThePagesItLeadsToInItsOrderEachOnce) {
    compile(kAheadBook);
    start(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
    platform.clearLog();
    int32_t hints = platform.hintCount();
    GoToParagraph(*reader, 2, kGoStory);
    // The page turn itself names nothing: that waits for the loop to be idle.
    EXPECT_EQ(platform.hintCount(), hints);
    // Moor (20: 1729), the picture button to 30 (1742 behind a condition that is false now,
    // and its picture button's 1706), the chance to 40 (1719) or 50 (1705), the answers'
    // 60 (none) and 70 (1100) and the wrong answer's 80 (1729 again), Next (90: 1725) and
    // Prev (100: 1706 again).
    EXPECT_EQ(expected(), (std::vector<uint16_t>{1729, 1742, 1706, 1719, 1705, 1100, 1725}));
    // Once, after the page is painted.
    EXPECT_EQ(platform.hintCount(), hints + 1);
    int32_t lastEndPaint = -1;
    for (int32_t i = 0; i < platform.callCount(); ++i) {
        lastEndPaint = platform.call(i).kind == CallKind::EndPaint ? i : lastEndPaint;
    }
    ASSERT_GE(lastEndPaint, 0);
    EXPECT_GT(platform.hintAtCall(), lastEndPaint);

    // A repaint of the same page names nothing anew.
    platform.clearLog();
    platform.invalidate();
    platform.update();
    platform.idle();
    EXPECT_GT(platform.countCalls(CallKind::EndPaint), 0);
    EXPECT_EQ(platform.hintCount(), hints + 1);

    // The page it leads to names its own way on: 20 leads back to 2, whose picture button
    // shows 1725; 60 leads nowhere.
    GoToParagraph(*reader, 20, kGoStory);
    EXPECT_EQ(expected(), std::vector<uint16_t>{1725});
    GoToParagraph(*reader, 60, kGoStory);
    EXPECT_EQ(expected(), std::vector<uint16_t>{});
    EXPECT_EQ(platform.expectedBitmapCount(), 0);
    // A built-in screen shows none of the choices of the page before it.
    GoToParagraph(*reader, 2, kGoStory);
    ShowSpecialScreen(*reader, kScreenHelp);
    for (uint16_t id : expected()) {
        EXPECT_TRUE(id != 1729 && id != 1742 && id != 1719 && id != 1100) << id;
    }
}

TEST_F(LookAheadTest, ReadingAPagesPicturesShowsNothingAndStopsAtItsLimit) {
    compile(kAheadBook);
    uint16_t ids[kPicturesPerPage];
    struct Case {
        int16_t paragraph;
        std::vector<uint16_t> pictures;
    };
    const Case cases[] = {
        {20, {1729}}, {30, {1742, 1706}}, {40, {1719}}, {50, {1705}},
        {60, {}},     {70, {1100}},       {2, {1725}},  {8, {}},
        {0, {}},      {121, {}},          {-5, {}},
    };
    for (const Case& c : cases) {
        int32_t n = readPagePictures(book.book, c.paragraph, ids);
        EXPECT_EQ(std::vector<uint16_t>(ids, ids + n), c.pictures) << "paragraph " << c.paragraph;
    }
    // Six pictures on one page: the first four are named.
    bookc::CompiledBook many;
    std::string source = kAheadBook;
    source += "\n@paragraph 110\n<V 0><V 1><V 2> <V 3><v 4> <V 5> <G>\n";
    std::vector<bookc::Diagnostic> diagnostics;
    ASSERT_TRUE(bookc::compileBook("many.book", source, many, diagnostics));
    int32_t n = readPagePictures(many.book, 110, ids);
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + n), (std::vector<uint16_t>{1100, 1705, 1706, 1729}));
}

// Every choice of every page of the real book, made: the pictures the page it leads to
// loads were all named by the page before it.
TEST_F(LookAheadTest, OnTheRealBookEveryChoiceLandsOnPicturesNamedBeforeIt) {
    std::vector<bookc::Diagnostic> diagnostics;
    ASSERT_TRUE(test::compileRealBook(book, diagnostics));
    std::vector<BitmapResource> catalog = test::realBookCatalog(book);
    start(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader& r = *reader;
    int32_t choices = 0;
    int32_t landedOnPictures = 0;
    for (int16_t p = 2; p <= r.book.text.paragraphCount; ++p) {
        if (!paragraphHasText(r.book, p)) {
            continue;
        }
        GoToParagraph(r, p, kGoStory);
        int16_t buttons = r.controls.buttonCount;
        for (int16_t b = 0; b < buttons; ++b) {
            GoToParagraph(r, p, kGoStory);
            std::vector<uint16_t> named = expected();
            ASSERT_LT(named.size(), static_cast<size_t>(kMaxExpectedBitmaps));
            if (b >= r.controls.buttonCount) {
                break; // the story's state has changed what the page offers
            }
            platform.clearLog();
            platform.click(r.controls.buttonWindows[b]);
            ++choices;
            bool any = false;
            for (int32_t i = 0; i < platform.callCount(); ++i) {
                const Call& c = platform.call(i);
                if (c.kind == CallKind::LoadBitmap) {
                    any = true;
                    EXPECT_NE(std::find(named.begin(), named.end(), c.id), named.end())
                        << "page " << p << ", choice " << b << ": page " << r.state.currentParagraph
                        << " shows picture " << c.id << ", which page " << p << " did not name";
                }
            }
            landedOnPictures += any ? 1 : 0;
        }
    }
    EXPECT_GT(choices, 200);
    EXPECT_GT(landedOnPictures, 150);
}

} // namespace
} // namespace qm

#endif
