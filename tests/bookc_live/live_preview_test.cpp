// The live preview on SDL's offscreen driver: the book is compiled in memory, shown in the
// reader's window, and built again when its source changes; a faulty source leaves the
// last good book on show.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/sdl/sdl_platform.h"
#include "tools/preview/live_preview.h"

namespace {

const std::string kBinaryDir = QM_BINARY_DIR;

const char kHeader[] = "@title Live\n@copyright C\n@language English\n@author A\n@logo 0\n"
                       "@description D\n@title-picture 0\n@website W\n@contact X\n@support Y\n"
                       "@picture 0 1705 160 130 \"picture\"\n"
                       "@item 0 \"Lantern\" 10 2 \"unlit\" \"lit\"\n";

std::string book(const std::string& heading, const std::string& more = "") {
    return std::string(kHeader) + "@paragraphs 12\n@paragraph 2\n<H>" + heading +
           "<J> Words. <N %0 \"Take it\" 11> <G>\n@paragraph 11\nThe lantern. <G>\n"
           "@paragraph 12\n<H>On<J> <O (X %0)>{ Held. } <m \"Back\" 1> <G>\n" +
           more;
}

class Live : public ::testing::Test {
  protected:
    void SetUp() override {
        path = kBinaryDir + "/live_preview_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".book";
        write(book("First"));
        qm::SdlOptions o;
        o.className = "QuillmoorPreviewTest";
        o.videoDriver = "offscreen";
        o.renderDriver = "software";
        o.audio = false;
        o.messageBoxes = false;
        o.memoryStateFile = true;
        o.singleInstance = false;
        platform = std::make_unique<qm::SdlPlatform>(o);
        ASSERT_TRUE(platform->ready()) << platform->error();
        preview = std::make_unique<bookc::LivePreview>(path, *platform, log);
    }
    void TearDown() override {
        preview.reset();
        platform.reset();
        std::remove(path.c_str());
    }
    // Writes the source, and moves its time on, as an editor's save does.
    void write(const std::string& text) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(++saves));
    }
    // The heading of the page on show.
    std::string heading() {
        const qm::Reader& r = preview->reader();
        for (int i = 0; i < r.displayList.count; ++i) {
            if (r.displayList.items[i].kind == qm::kItemHeading) {
                return r.displayList.items[i].text;
            }
        }
        return "";
    }
    std::string title() { return SDL_GetWindowTitle(platform->window()); }
    // The page's top left pixel as the window shows it, as 0xRRGGBB.
    uint32_t topLeftPixel() {
        SDL_Surface* client = platform->composedClient();
        if (client == nullptr || SDL_LockSurface(client) != 0) {
            return 0xFFFFFFFFu;
        }
        uint32_t raw = *static_cast<const uint32_t*>(client->pixels);
        SDL_UnlockSurface(client);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        SDL_GetRGB(raw, client->format, &r, &g, &b);
        return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }

    std::string path;
    std::ostringstream log;
    std::unique_ptr<qm::SdlPlatform> platform;
    std::unique_ptr<bookc::LivePreview> preview;
    int saves = 0;
};

TEST_F(Live, ASavedEditIsOnThePageAtOnce) {
    ASSERT_TRUE(preview->start(2)) << log.str();
    platform->pump();
    EXPECT_EQ(heading(), "First");
    EXPECT_EQ(title(), "Live - preview of " + path);
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Unchanged);

    write(book("Second"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(heading(), "Second");
    EXPECT_EQ(preview->reloads(), 1);
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Unchanged);
}

TEST_F(Live, TheReaderKeepsItsPlaceAndItsItems) {
    ASSERT_TRUE(preview->start(2)) << log.str();
    platform->pump();
    qm::Reader& r = preview->reader();
    r.onCommand(5000, 0); // take the lantern, on to 12
    platform->pump();
    ASSERT_EQ(r.state.currentParagraph, 12);
    ASSERT_EQ(r.story.items[0].held, 1);
    r.story.items[0].value = 1;

    // The item gets a third state and the page a new heading: the reader stays on 12 with
    // the lantern held and lit, and the item's names are the new book's.
    std::string next = book("First");
    next.replace(next.find("2 \"unlit\" \"lit\""), 15, "3 \"dark\" \"bright\" \"dim\"");
    next.replace(next.find("<H>On<J>"), 8, "<H>Onward<J>");
    write(next);
    ASSERT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(r.state.currentParagraph, 12);
    EXPECT_EQ(heading(), "Onward");
    EXPECT_EQ(r.story.items[0].held, 1);
    EXPECT_EQ(r.story.items[0].value, 1);
    EXPECT_EQ(r.story.items[0].stateCount, 3);
    EXPECT_STREQ(r.story.items[0].stateNames[1], "bright");

    // A book whose table ends before the page on show: back to the beginning.
    next.replace(next.find("@paragraphs 12"), 14, "@paragraphs 11");
    next.erase(next.find("@paragraph 12\n"));
    write(next);
    ASSERT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(r.state.currentParagraph, 2);
    EXPECT_EQ(heading(), "First");
}

TEST_F(Live, ACompileErrorKeepsTheLastGoodBook) {
    ASSERT_TRUE(preview->start(2)) << log.str();
    platform->pump();
    write(book("Broken", "@paragraph 5\nText <U\n"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Failed);
    platform->pump();
    EXPECT_EQ(heading(), "First");
    EXPECT_NE(log.str().find(path + ":21: paragraph 5: unterminated command"), std::string::npos)
        << log.str();
    // The title says so, first, and a banner across the top of the page.
    EXPECT_EQ(title(), "1 error, the last good book is shown: Live - preview of " + path);
    EXPECT_EQ(preview->title(), title());
    EXPECT_EQ(platform->banner(), "The book has 1 error; the last good book is shown.\n"
                                  "line 21: paragraph 5: unterminated command: the paragraph "
                                  "ends before its '>'\n");
    EXPECT_EQ(topLeftPixel(), 0x961818u);

    // Another error: the banner counts both, and lists them.
    write(book("Broken", "@paragraph 5\nText <U\n@paragraph 6\n<G>\n"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Failed);
    EXPECT_EQ(title(), "2 errors, the last good book is shown: Live - preview of " + path);
    EXPECT_NE(platform->banner().find("The book has 2 errors"), std::string::npos);
    EXPECT_NE(platform->banner().find("line 22: paragraph 6 is the inventory"), std::string::npos)
        << platform->banner();

    // The reader still works on the good book; the fixed source is taken up.
    preview->reader().onCommand(5000, 0);
    platform->pump();
    EXPECT_EQ(preview->reader().state.currentParagraph, 12);
    write(book("Mended"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(title(), "Live - preview of " + path);
    EXPECT_EQ(platform->banner(), "");
    EXPECT_EQ(topLeftPixel(), 0x000000u); // the heading's dark band, no longer covered
    preview->reader().onCommand(5000, 0); // Back, on 12
    platform->pump();
    EXPECT_EQ(heading(), "Mended");
}

TEST_F(Live, AnErrorOnlyTheCheckFindsIsInTheTitleAndTheBanner) {
    // The book compiles, but a choice leads outside the paragraph table: it is taken (the
    // author goes on writing), and the title and the banner name the error until it is gone.
    write(book("First", "@paragraph 10\n<M \"Far\" 99> <G>\n"));
    ASSERT_TRUE(preview->start(2)) << log.str();
    platform->pump();
    EXPECT_EQ(title(), "1 error: Live - preview of " + path);
    EXPECT_EQ(platform->banner(), "The book has 1 error; it is shown as it stands.\n"
                                  "line 21: paragraph 10: <M \"Far\" 99> leads to paragraph 100 "
                                  "(index 99), outside the paragraph table (1 to 12)\n");

    write(book("Second"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(heading(), "Second");
    EXPECT_EQ(title(), "Live - preview of " + path);
    EXPECT_EQ(platform->banner(), "");

    write(book("Third", "@paragraph 10\n<M \"Far\" 99> <M \"Farther\" 98> <G>\n"));
    EXPECT_EQ(preview->poll(), bookc::LivePreview::Reload::Reloaded) << log.str();
    platform->pump();
    EXPECT_EQ(heading(), "Third");
    EXPECT_EQ(title(), "2 errors: Live - preview of " + path);
    EXPECT_NE(platform->banner().find("The book has 2 errors; it is shown as it stands."),
              std::string::npos)
        << platform->banner();
    EXPECT_NE(log.str().find("-- " + path + " compiled, with 2 errors"), std::string::npos)
        << log.str();
}

TEST_F(Live, TheCheckSpeaksOnEachCompile) {
    write(book("First", "@paragraph 10\nNothing leads here. <G>\n"));
    ASSERT_TRUE(preview->start(2)) << log.str();
    EXPECT_NE(log.str().find("paragraph 10: warning: nothing leads here"), std::string::npos)
        << log.str();
}

TEST_F(Live, ABookWithErrorsOrABadPageDoesNotStart) {
    write(book("First", "@paragraph 5\nText <U\n"));
    EXPECT_FALSE(preview->start(2));
    EXPECT_NE(log.str().find("unterminated command"), std::string::npos) << log.str();

    write(book("First"));
    bookc::LivePreview other(path, *platform, log);
    EXPECT_FALSE(other.start(40));
    EXPECT_NE(log.str().find("paragraph 40 is outside the paragraph table (1 to 12)"),
              std::string::npos)
        << log.str();
}

} // namespace
