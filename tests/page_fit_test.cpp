// fitText finds the blanks eight characters at a time. Whatever the text, it must answer as
// the rule does, one character at a time: measure at every blank, the blank included, keep
// the longest piece strictly narrower than the room, stop at the first that is not (or when
// the 500-character buffer would be full), and try the whole text when the scan reached
// its end.

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "page_fixture.h"

#if defined(QM_HAVE_BOOKC)
#include "real_book.h"
#endif

namespace qm {
namespace {

struct Fit {
    int32_t result;
    std::string out;
    int32_t width;
    int32_t lineHeight;
};

Fit fitByCharacters(Reader& r, const std::string& text, int32_t width, int32_t lineHeight,
                    Handle font, int32_t limit = kFitBufferSize - 1) {
    auto length = static_cast<int32_t>(text.size());
    int32_t best = 0;
    Size bestSize{0, 0};
    bool stopped = false;
    for (int32_t i = 0; i < length; ++i) {
        if (text[static_cast<size_t>(i)] != ' ') {
            continue;
        }
        if (i + 1 > limit) {
            stopped = true;
            break;
        }
        Size s = r.platform.measureText(font, text.c_str(), i + 1);
        if (s.width >= width) {
            stopped = true;
            break;
        }
        best = i + 1;
        bestSize = s;
    }
    if (!stopped && length <= limit && best < length) {
        Size s = r.platform.measureText(font, text.c_str(), length);
        if (s.width < width) {
            best = length;
            bestSize = s;
        }
    }
    Fit fit{best, text.substr(0, static_cast<size_t>(best)), width, lineHeight};
    if (best != 0) {
        fit.width = bestSize.width;
        fit.lineHeight = bestSize.height > lineHeight ? bestSize.height : lineHeight;
    }
    return fit;
}

using PageFit = test::PageFixture;

TEST_F(PageFit, FitTextAnswersAsTheRuleDoes) {
    std::mt19937 random(5u);
    const char* const pieces[] = {"a",        "to", "the", "moor", "fog,", "heron's", "lantern",
                                  "copyists", " ",  " ",   "  ",   "\xa0", "!"};
    for (int t = 0; t < 3000; ++t) {
        std::string text;
        auto words = static_cast<int>(random() % 40);
        if (t % 50 == 0) {
            words = 200; // past the fitting buffer
        }
        for (int i = 0; i < words; ++i) {
            text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            if (random() % 3 != 0) {
                text += " ";
            }
        }
        // In a block of its own size, so that a read past the text is caught.
        auto block = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(block.get(), text.c_str(), text.size() + 1);
        auto room = static_cast<int32_t>(random() % 400);
        if (t % 50 == 0) {
            room = 1000000;
        }
        Handle font = t % 2 == 0 ? reader->window.lightFont : reader->window.boldFont;
        int32_t lineHeight = t % 3 == 0 ? 40 : 16;
        Fit expected = fitByCharacters(*reader, text, room, lineHeight, font);

        char out[kFitBufferSize];
        std::memset(out, '#', sizeof out);
        int32_t width = room;
        int32_t height = lineHeight;
        int32_t n = fitText(*reader, out, block.get(), height, width, font);
        ASSERT_EQ(n, expected.result) << "[" << text << "] in " << room;
        ASSERT_EQ(std::string(out), expected.out) << "[" << text << "] in " << room;
        ASSERT_EQ(width, expected.width) << "[" << text << "] in " << room;
        ASSERT_EQ(height, expected.lineHeight) << "[" << text << "] in " << room;
    }
}

#if defined(QM_HAVE_BOOKC)
// Every line of every page of the real book, at three widths, breaks where the rule, one
// blank at a time, breaks it: each fit the layout made (it keeps them for the next pass) is
// measured again by the rule.
TEST_F(PageFit, EveryLineOfTheRealBookBreaksAsTheRuleDoes) {
    bookc::CompiledBook book;
    std::vector<bookc::Diagnostic> diagnostics;
    ASSERT_TRUE(test::compileRealBook(book, diagnostics));
    std::vector<BitmapResource> catalog = test::realBookCatalog(book);
    HeadlessPlatform headless;
    headless.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader r(book.book, headless);
    r.window.lightFont = headless.createFont(-21, 300);
    r.window.boldFont = headless.createFont(-21, 700);
    int32_t fits = 0;
    for (int32_t width : {300, 420, 760}) {
        r.window.pageRect = Rect{0, 0, width, 500};
        for (int16_t p = 2; p <= book.book.text.paragraphCount; ++p) {
            r.state.currentParagraph = p;
            r.state.pendingScreen = kScreenNone;
            rebuildPage(r);
            beginLayoutPass(r);
            layOutPage(r);
            const LayoutMemo& memo = r.layoutMemo;
            ASSERT_LT(memo.count, kFitMemoSize) << "page " << p;
            for (int32_t i = 0; i < memo.count; ++i) {
                const FitRecord& f = memo.fits[i];
                if (f.brokenWord != 0) {
                    continue;
                }
                std::string text(f.text, static_cast<size_t>(f.length));
                Fit expected = fitByCharacters(r, text, f.room, 0, f.font, f.maxChars);
                ASSERT_EQ(f.taken, expected.result) << "page " << p << " [" << text << "]";
                if (f.taken != 0) {
                    ASSERT_EQ(f.size.width, expected.width) << "page " << p;
                    ASSERT_EQ(f.size.height, expected.lineHeight) << "page " << p;
                }
                ++fits;
            }
        }
    }
    EXPECT_GT(fits, 3000);
}
#endif

} // namespace
} // namespace qm
