// `bookc play --state`: the whole reader from its saved state, the opening sequence on the
// clock, and the record written back at the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"
#include "tools/bookc/preview.h"

namespace bookc {
namespace {

struct PlayState : ::testing::Test {
    CompiledBook book;
    void SetUp() override {
        std::vector<Diagnostic> diagnostics;
        ASSERT_TRUE(compileBookFile(QM_SOURCE_DIR "/book/placeholder.book", book, diagnostics));
    }
    static std::string titleOf(const std::string& page) { return page.substr(0, page.find('\n')); }
    static Choice choice(const std::string& text) {
        Choice c;
        std::string error;
        EXPECT_TRUE(parseChoice(text, c, error)) << error;
        return c;
    }
    static int paragraphOf(const std::vector<uint8_t>& file) {
        return static_cast<int16_t>(file[0] | file[1] << 8);
    }
};

TEST_F(PlayState, AFirstRunGoesThroughTheOpeningAndWritesANewRecord) {
    PreviewSession session(book);
    bool started = false;
    EXPECT_EQ(titleOf(session.start(nullptr, started)), "screen presents");
    ASSERT_TRUE(started);
    std::string page, error;
    for (auto [text, title] :
         {std::pair{"wait", "screen title"}, std::pair{"wait", "screen book-information"},
          std::pair{"next", "page 2"}}) {
        ASSERT_TRUE(session.choose(choice(text), page, error)) << error;
        EXPECT_EQ(titleOf(page), title) << text;
    }
    ASSERT_TRUE(session.choose(choice("exit"), page, error)) << error;
    EXPECT_EQ(page, "window closed\n");
    EXPECT_FALSE(session.choose(choice("next"), page, error));
    std::vector<uint8_t> file;
    session.finish(file);
    ASSERT_EQ(file.size(), 72u);
    EXPECT_EQ(paragraphOf(file), 2);
    EXPECT_EQ(file[qm::kSavedSound], 1);
    EXPECT_EQ(file[qm::kSavedMarker], 84);
}

TEST_F(PlayState, ASavedPlaceIsResumedAndTheFilesTailKept) {
    std::vector<uint8_t> file(80, 0);
    file[0] = 13;
    file[qm::kSavedSound] = 0;
    file[qm::kSavedMarker] = 84;
    file[5] = 0x5a;  // a reserved byte
    file[79] = 0xa5; // past the record
    PreviewSession session(book);
    bool started = false;
    EXPECT_EQ(titleOf(session.start(&file, started)), "page 13");
    ASSERT_TRUE(started);
    std::vector<uint8_t> after;
    session.finish(after); // closing the window saves too
    ASSERT_EQ(after.size(), 80u);
    EXPECT_EQ(paragraphOf(after), 13);
    EXPECT_EQ(after[qm::kSavedSound], 0);
    EXPECT_EQ(after[5], 0x5a);
    EXPECT_EQ(after[79], 0xa5);
}

} // namespace
} // namespace bookc
