// Checks of the book the program carries: it compiles cleanly, and every page builds
// without a message whatever the items hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"
#include "tools/bookc/compiler.h"

namespace qm {
namespace {

struct TheBook : ::testing::Test {
    static bookc::CompiledBook book;
    static std::vector<BitmapResource> catalog;

    static void SetUpTestSuite() {
        std::vector<bookc::Diagnostic> diagnostics;
        bool compiled =
            bookc::compileBookFile(QM_SOURCE_DIR "/book/quillmoor.book", book, diagnostics);
        ASSERT_TRUE(compiled);
        for (const bookc::Diagnostic& d : diagnostics) {
            ADD_FAILURE() << d.line << ": " << d.message;
        }
        catalog.assign(test::kBitmaps,
                       test::kBitmaps + sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        for (const PictureEntry& p : book.pictures) {
            catalog.push_back(BitmapResource{p.bitmapId, 320, 260});
        }
    }
};

bookc::CompiledBook TheBook::book;
std::vector<BitmapResource> TheBook::catalog;

TEST_F(TheBook, HasTheShapeOfAQuillmoorBook) {
    const Book& b = book.book;
    EXPECT_STREQ(b.header.title, "Quillmoor");
    EXPECT_EQ(b.text.paragraphCount, 147);
    EXPECT_EQ(b.pictureCount, 51);
    EXPECT_EQ(b.soundCount, 31);
    ASSERT_EQ(b.itemCount, 2);
    EXPECT_EQ(b.items[0].stateCount, 4);
    EXPECT_EQ(b.items[1].stateCount, 3);
    EXPECT_EQ(b.restartPointCount, 1);
    for (int16_t p : {1, 6, 7}) {
        EXPECT_FALSE(paragraphHasText(b, p)) << p;
    }
    for (int16_t p : {8, 9, 10}) {
        EXPECT_TRUE(paragraphHasText(b, p)) << p;
        EXPECT_EQ(b.text.paragraphs[p].endWord, b.text.paragraphs[p].firstWord) << p;
    }
    for (int16_t p = 11; p <= 147; ++p) {
        EXPECT_GT(b.text.paragraphs[p].endWord, b.text.paragraphs[p].firstWord) << p;
    }
}

// Every paragraph with text, under every combination of the items' states and held flags
// and with the restart point recorded or not, builds without a single message box.
TEST_F(TheBook, EveryPageBuildsWithoutAMessageWhateverTheItemsHold) {
    const Book& b = book.book;
    HeadlessPlatform platform;
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader r(b, platform);
    int32_t code = -1;
    ASSERT_TRUE(startUp(r, &code));
    r.state.pendingScreen = kScreenNone;

    int32_t pages = 0;
    for (int16_t p = 1; p <= b.text.paragraphCount; ++p) {
        if (!paragraphHasText(b, p)) {
            continue;
        }
        for (int32_t lantern = 0; lantern < 8; ++lantern) {
            for (int32_t quill = 0; quill < 6; ++quill) {
                for (uint8_t recorded = 0; recorded < 2; ++recorded) {
                    r.story.items[0].value = static_cast<uint8_t>(lantern % 4);
                    r.story.items[0].held = static_cast<uint8_t>(lantern / 4);
                    r.story.items[1].value = static_cast<uint8_t>(quill % 3);
                    r.story.items[1].held = static_cast<uint8_t>(quill / 3);
                    r.story.restartPoints[0].saved = recorded;
                    platform.clearLog();
                    GoToParagraph(r, p, kGoAside);
                    ++pages;
                    const Call* box = platform.lastCall(CallKind::MessageBox);
                    ASSERT_EQ(box, nullptr)
                        << "paragraph " << p << " with lantern " << lantern << ", quill " << quill
                        << ", restart point recorded " << int{recorded} << ": "
                        << (box != nullptr ? box->text : "");
                }
            }
        }
    }
    EXPECT_EQ(pages, 144 * 8 * 6 * 2); // every paragraph but 1, 6 and 7
}

} // namespace
} // namespace qm
