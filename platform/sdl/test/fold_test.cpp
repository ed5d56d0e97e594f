// The book the desktop program carries, laid out as a reader sees it (the real fonts and
// pictures, SDL's offscreen driver and software renderer, the window a 768-line screen
// gives): no page with a choice puts every one of its choices below the fold, whatever the
// items hold, unless the book's bible lists the page with its reason; and no choice runs
// past the page's right edge.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/desktop.h"
#include "platform/sdl/test/offscreen_book.h"

namespace qm {
namespace {

// The pages the bible lists under "Pages whose choices lie below the fold", each with its
// reason: rows of a table, "| paragraph | reason |".
std::map<int, std::string> listedPages() {
    std::ifstream in(QM_SOURCE_DIR "/docs/book-bible.md");
    std::map<int, std::string> pages;
    std::string line;
    bool inSection = false;
    const std::regex row(R"(^\|\s*(\d+)\s*\|\s*(\S.*\S)\s*\|\s*$)");
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Pages whose choices lie below the fold";
            continue;
        }
        std::smatch m;
        if (inSection && std::regex_match(line, m, row)) {
            pages[std::stoi(m[1])] = m[2];
        }
    }
    return pages;
}

struct ItemStates {
    int8_t lantern; // -1: not held
    int8_t quill;
};

TEST(BookLayout, EveryPageWithAChoiceShowsOneAboveTheFoldAndEveryChoiceWhole) {
    static SdlPlatform platform(offscreenBookOptions("QuillmoorFoldTest"));
    ASSERT_TRUE(platform.ready()) << platform.error();
    Reader& r = desktopReader(platform);
    int32_t code = 0;
    ASSERT_TRUE(startUp(r, &code));
    platform.killTimer(kOpeningTimerId);
    r.state.pendingScreen = kScreenNone;

    const std::map<int, std::string> listed = listedPages();
    for (const auto& [page, reason] : listed) {
        EXPECT_TRUE(page >= 1 && page <= r.book.text.paragraphCount &&
                    paragraphHasText(r.book, static_cast<int16_t>(page)))
            << "the bible lists page " << page << ", which has no text";
        EXPECT_GE(reason.size(), 10u) << "page " << page << " is listed without a reason";
    }

    // Nothing held; then each state of the lantern with each state of the quill.
    std::vector<ItemStates> states{{-1, -1}};
    for (int8_t lantern = 0; lantern < 4; ++lantern) {
        for (int8_t quill = 0; quill < 3; ++quill) {
            states.push_back({lantern, quill});
        }
    }
    int32_t checked = 0;
    std::map<int, bool> hidden; // listed pages: whether some state hides every choice
    for (int16_t p = 2; p <= r.book.text.paragraphCount; ++p) {
        if (!paragraphHasText(r.book, p)) {
            continue;
        }
        for (const ItemStates& s : states) {
            r.story.items[0].held = s.lantern >= 0 ? 1 : 0;
            r.story.items[0].value = static_cast<uint8_t>(s.lantern >= 0 ? s.lantern : 0);
            r.story.items[1].held = s.quill >= 0 ? 1 : 0;
            r.story.items[1].value = static_cast<uint8_t>(s.quill >= 0 ? s.quill : 0);
            r.story.restartPoints[0].saved = 1;
            GoToParagraph(r, p, kGoStory);
            platform.pump();
            int32_t choices = 0;
            int32_t shown = 0;
            for (Handle h : platform.controls()) {
                SdlControlInfo info;
                if (platform.controlInfo(h, &info) &&
                    info.id >= static_cast<int32_t>(kHotwordButtonIdBase)) {
                    ++choices;
                    shown += info.visible ? 1 : 0;
                    // A choice is never wider than the page: its label is read whole.
                    EXPECT_LE(info.rect.right, platform.clientRect().right)
                        << "page " << p << ": \"" << info.text << "\" runs past the page's edge";
                }
            }
            if (choices == 0) {
                continue;
            }
            ++checked;
            if (listed.count(p) != 0) {
                hidden[p] = hidden[p] || shown == 0;
                continue;
            }
            EXPECT_GT(shown, 0) << "page " << p << " puts all " << choices
                                << " of its choices below the fold (lantern " << int{s.lantern}
                                << ", quill " << int{s.quill} << ", -1: not held)";
        }
    }
    EXPECT_GT(checked, 1000); // every page of the book, in every state
    for (const auto& [page, reason] : listed) {
        EXPECT_TRUE(hidden[page]) << "page " << page
                                  << " is listed in the bible, but a choice shows above the fold";
    }
}

} // namespace
} // namespace qm
