// The scroll bar's own clamping, which every backend without a native scroll bar uses.

#include <gtest/gtest.h>

#include "platform/scroll_model.h"

namespace qm {
namespace {

// Checks that a position is held between 0 and the last full page, maximum - page + 1: with 600
// and 300 that is 301, so 316 becomes 301. With 299 and 300 it is 0 and nothing can scroll.
TEST(ScrollModel, ClampsThePositionToTheLastFullPage) {
    struct Case {
        int32_t maximum, page, wanted, expected;
        bool canScroll;
    } cases[] = {
        {600, 300, 316, 301, true}, {600, 300, -16, 0, true}, {600, 300, 120, 120, true},
        {299, 300, 50, 0, false},   {299, 300, 0, 0, false},  {100, 0, 150, 100, true},
    };
    for (const Case& c : cases) {
        ScrollModel m;
        // A page of 0 still stops at the maximum, 100, not at 101.
        m.set(ScrollInfo{0, c.maximum, c.page, c.wanted, 0},
              kScrollRange | kScrollPage | kScrollPos | kScrollDisableNoScroll);
        EXPECT_EQ(m.get().position, c.expected) << c.maximum << " " << c.page << " " << c.wanted;
        EXPECT_EQ(m.canScroll(), c.canScroll) << c.maximum << " " << c.page;
    }
}

TEST(ScrollModel, APageLargerThanTheRangeIsCut) {
    ScrollModel m;
    // The range 0 to 99 holds 100 units, so 500 becomes 100.
    m.set(ScrollInfo{0, 99, 500, 0, 0}, kScrollRange | kScrollPage);
    EXPECT_EQ(m.get().page, 100);
}

} // namespace
} // namespace qm
