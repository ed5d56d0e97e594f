// Scrolling back to the top of a page draws the whole page again, so that its heading
// shows as one dark band and not only in the strip that the scroll uncovered.

#include "page_fixture.h"

namespace qm {
namespace {

struct ScrollToTop : test::PageFixture {
    void composeTallPageWithHeading() {
        Reader& r = *reader;
        addHeading(r, "The Mill");
        r.layout.fontHeight = 20;
        r.layout.lineHeight = 20;
        for (int32_t y = 0; y < 600; y += 20) {
            addLineBreak(r);
        }
        paintPage(r);
    }
};

TEST_F(ScrollToTop, OnlyTheScrollThatReachesTheTopRepaintsThePage) {
    Reader& r = *reader;
    composeTallPageWithHeading();
    struct Step {
        int32_t request;
        int32_t origin;
        bool wholePage;
    } steps[] =
        {
            {kScrollLineDown, -16, false},  {kScrollLineDown, -32, false},
            {kScrollLineUp, -16, false},    {kScrollLineUp, 0, true},
            {kScrollLineUp, 0, false}, // nothing moves at the top: nothing to draw
            {kScrollPageDown, -257, false}, {kScrollTop, 0, true},
        };
    for (const Step& s : steps) {
        platform.clearLog();
        scrollPage(r, s.request);
        EXPECT_EQ(r.scroll.pageOrigin, s.origin) << s.request;
        EXPECT_EQ(platform.countCalls(CallKind::Invalidate) > 0, s.wholePage) << s.request;
        EXPECT_EQ(platform.countCalls(CallKind::InvertRect) > 0, s.wholePage) << s.request;
    }
}

} // namespace
} // namespace qm
