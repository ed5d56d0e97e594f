// Checks of the book the program carries: it compiles cleanly, and every page builds
// without a message whatever the items hold.

#include <gtest/gtest.h>

#include <cstdio>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "real_book.h"
#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

struct TheBook : ::testing::Test {
    static bookc::CompiledBook book;
    static std::vector<BitmapResource> catalog;

    static void SetUpTestSuite() {
        std::vector<bookc::Diagnostic> diagnostics;
        bool compiled = test::compileRealBook(book, diagnostics);
        ASSERT_TRUE(compiled);
        for (const bookc::Diagnostic& d : diagnostics) {
            ADD_FAILURE() << d.line << ": " << d.message;
        }
        catalog = test::realBookCatalog(book);
    }
};

bookc::CompiledBook TheBook::book;
std::vector<BitmapResource> TheBook::catalog;

TEST_F(TheBook, HasTheShapeOfAQuillmoorBook) {
    const Book& b = book.book;
    EXPECT_STREQ(b.header.title, "Quillmoor");
    EXPECT_EQ(b.text.paragraphCount, 162);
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
    for (int16_t p = 11; p <= 162; ++p) {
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
    EXPECT_EQ(pages, 159 * 8 * 6 * 2); // every paragraph but 1, 6 and 7
}

// The saved state keeps a restart point's items and not its paragraph: after the program
// is started again the point leads to the paragraph its table names. So a page may record
// it only where that table leads, whatever the items hold.
TEST_F(TheBook, ARestartPointIsRecordedOnlyWhereItsTableLeads) {
    const Book& b = book.book;
    HeadlessPlatform platform;
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader r(b, platform);
    int32_t code = -1;
    ASSERT_TRUE(startUp(r, &code));
    r.state.pendingScreen = kScreenNone;

    int32_t recordings = 0;
    for (int16_t p = 1; p <= b.text.paragraphCount; ++p) {
        if (!paragraphHasText(b, p)) {
            continue;
        }
        for (int32_t items = 0; items < 8 * 6; ++items) {
            r.story.items[0].value = static_cast<uint8_t>(items % 4);
            r.story.items[0].held = static_cast<uint8_t>(items / 4 % 2);
            r.story.items[1].value = static_cast<uint8_t>(items / 8 % 3);
            r.story.items[1].held = static_cast<uint8_t>(items / 24);
            for (int16_t i = 0; i < b.restartPointCount; ++i) {
                r.story.restartPoints[i].saved = 0;
                r.story.restartPoints[i].paragraphIndex = b.restartPoints[i].paragraphIndex;
            }
            GoToParagraph(r, p, kGoAside);
            for (int16_t i = 0; i < b.restartPointCount; ++i) {
                if (r.story.restartPoints[i].saved != 0) {
                    ++recordings;
                    ASSERT_EQ(r.story.restartPoints[i].paragraphIndex + 1,
                              b.restartPoints[i].paragraphIndex + 1)
                        << "paragraph " << p << " records restart point " << i;
                }
            }
        }
    }
    EXPECT_GT(recordings, 0);
}

// A reader who stood at the crossroads quits; in the next run the restart page's way
// back leads to the crossroads with the things carried there, as its text promises.
TEST_F(TheBook, TheRestartPointLeadsToTheCrossroadsAfterTheProgramStartsAgain) {
    const Book& b = book.book;
    HeadlessPlatform platform;
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    test::SavedRecord record =
        test::SavedRecord().paragraph(33).sound(1).marker(SAVED_STATE_MARKER).item(0, 1, 1);
    platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
    {
        Reader first(b, platform);
        int32_t code = -1;
        ASSERT_TRUE(startUp(first, &code));
        ASSERT_EQ(first.state.currentParagraph, 33);
        EXPECT_EQ(first.story.restartPoints[0].saved, 1); // the crossroads recorded it
        GoToParagraph(first, 35, kGoStory);               // on to the tinker, where things change
        first.story.items[0].value = 3;
        first.story.items[1].held = 1;
        platform.closeWindow();
        ASSERT_EQ(shutDown(first), 0);
    }
    Reader second(b, platform);
    int32_t code = -1;
    ASSERT_TRUE(startUp(second, &code));
    ASSERT_EQ(second.state.currentParagraph, 35);
    second.onCommand(IDM_RESTART, 0);
    ASSERT_EQ(second.state.currentParagraph, kRestartParagraph);
    bool promised = false;
    for (int16_t i = 0; i < second.displayList.count; ++i) {
        const char* text = second.displayList.items[i].text;
        promised = promised ||
                   (text != nullptr && std::string(text).find("crossroads") != std::string::npos);
    }
    EXPECT_TRUE(promised);
    Handle back = 0;
    for (int16_t i = 0; i < second.controls.buttonCount; ++i) {
        if (std::string(second.controls.buttons[i].text) == "Go back to the restart point") {
            back = second.controls.buttonWindows[i];
        }
    }
    ASSERT_NE(back, 0);
    platform.click(back);
    EXPECT_EQ(second.state.currentParagraph, 33);
    EXPECT_EQ(second.state.returnParagraph, 33);
    EXPECT_EQ(second.story.items[0].held, 1);
    EXPECT_EQ(second.story.items[0].value, 1); // burning bright, as at the crossroads
    EXPECT_EQ(second.story.items[1].held, 0);
}

// The credits page and the NOTICE file name every part by others that the program carries,
// with its licence and its holders, in the same words; the code's licence is at the top.
TEST_F(TheBook, TheCreditsAndTheNoticeNameEveryPartWithItsLicenceAndHolders) {
    char text[kParagraphTextSize] = {};
    HeadlessPlatform platform;
    assembleParagraph(book.book, platform, 5, text);
    const std::string credits = text;
    auto read = [](const char* path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string notice = read(QM_SOURCE_DIR "/NOTICE");
    const std::string licence = read(QM_SOURCE_DIR "/LICENSE");
    EXPECT_EQ(licence.rfind("MIT License", 0), 0u) << "LICENSE does not start with the MIT licence";
    EXPECT_NE(licence.find("The Quillmoor authors"), std::string::npos);
    for (const char* words : {"CC0-1.0", "MIT licence", "DejaVu Sans", "Bitstream", "EB Garamond",
                              "Georg Duffner", "SIL Open Font License 1.1", "Fluid R3 GM",
                              "Frank Wen", "Toby Smithe", "NOTICE", "LICENSE"}) {
        EXPECT_NE(credits.find(words), std::string::npos) << "the credits lack \"" << words << '"';
        if (std::string(words) != "NOTICE") {
            EXPECT_NE(notice.find(words), std::string::npos) << "NOTICE lacks \"" << words << '"';
        }
    }
    // The sound font goes by one name everywhere.
    for (const std::string* t : {&credits, &notice}) {
        EXPECT_EQ(t->find("FluidR3 "), std::string::npos);
        EXPECT_EQ(t->find("Fluid R3 General"), std::string::npos);
    }
}

// The text names the icons as the reader sees them (the back arrow, the "i"), never by the
// program's own names for them.
TEST_F(TheBook, TheTextNamesTheIconsAsTheReaderSeesThem) {
    HeadlessPlatform platform;
    for (int16_t p = 2; p <= 162; ++p) {
        if (!paragraphHasText(book.book, p)) {
            continue;
        }
        char text[kParagraphTextSize] = {};
        assembleParagraph(book.book, platform, p, text);
        const std::string page = text;
        for (const char* name : {"Rtrn", "Info icon", "Prev icon", "Next icon", "Prev <D>icon",
                                 "Next <D>icon", "Info <D>icon"}) {
            EXPECT_EQ(page.find(name), std::string::npos) << "paragraph " << p << " says " << name;
        }
    }
}

} // namespace
// Every text of the book stays in the cache of assembled texts at once, so that a reader
// who has seen a page never waits for its assembly again; each kept text is the text.
TEST_F(TheBook, EveryTextOfTheBookIsKeptAtOnce) {
    auto cache = std::make_unique<TextCache>();
    clearTextCache(*cache);
    cache->emptied = 0;
    cache->kept = 0;
    HeadlessPlatform platform;
    int32_t texts = 0;
    for (int round = 0; round < 2; ++round) {
        for (int16_t p = 1; p <= book.book.text.paragraphCount; ++p) {
            char assembled[kParagraphTextSize] = {};
            char kept[kParagraphTextSize] = {};
            assembleParagraph(book.book, platform, p, assembled);
            assembleKeptParagraph(book.book, platform, *cache, p, kept);
            EXPECT_STREQ(kept, assembled) << "paragraph " << p;
            texts += round == 0 && paragraphHasText(book.book, p) ? 1 : 0;
        }
    }
    EXPECT_EQ(cache->emptied, 0u);
    EXPECT_EQ(cache->kept, static_cast<uint32_t>(texts));
    std::printf("the book's %d texts take %d bytes of the cache's %d\n", texts, cache->used,
                kTextCacheBytes);
}

} // namespace qm
