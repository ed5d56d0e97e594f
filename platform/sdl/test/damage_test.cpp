// The list of the window's changed rectangles: merged where they meet, clipped to the
// window, the closest pair made one when there are too many, and the whole window when
// they cover most of it.

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/sdl_damage.h"

namespace qm::sdl {
namespace {

std::vector<SDL_Rect> rectsOf(const DamageList& d) {
    return std::vector<SDL_Rect>(d.rects(), d.rects() + d.count());
}

bool same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// A window of 1000 x 1000 with nothing changed yet.
DamageList fresh() {
    DamageList d;
    d.setBounds(1000, 1000);
    EXPECT_TRUE(d.all()); // a new size: all of it is shown again
    d.clear();
    EXPECT_TRUE(d.empty());
    return d;
}

TEST(DamageList, RectanglesThatMeetAreOneAndTheRestStayApart) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        std::vector<SDL_Rect> kept;
    };
    const std::vector<Case> cases = {
        {"one", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
        {"overlapping", {{10, 10, 20, 20}, {20, 20, 20, 20}}, {{10, 10, 30, 30}}},
        {"side by side", {{10, 10, 20, 20}, {30, 10, 5, 20}}, {{10, 10, 25, 20}}},
        {"apart", {{10, 10, 20, 20}, {100, 100, 5, 5}}, {{10, 10, 20, 20}, {100, 100, 5, 5}}},
        {"a third that joins two",
         {{0, 0, 10, 10}, {50, 0, 10, 10}, {5, 0, 50, 4}},
         {{0, 0, 60, 10}}},
        {"clipped to the window", {{-5, 990, 20, 30}}, {{0, 990, 15, 10}}},
        {"outside it, or empty", {{1000, 0, 10, 10}, {5, 5, 0, 9}, {5, 5, 9, -1}}, {}},
    };
    for (const Case& c : cases) {
        DamageList d = fresh();
        for (const SDL_Rect& r : c.added) {
            d.add(r);
        }
        std::vector<SDL_Rect> got = rectsOf(d);
        ASSERT_EQ(got.size(), c.kept.size()) << c.what;
        for (const SDL_Rect& want : c.kept) {
            bool found = false;
            for (const SDL_Rect& r : got) {
                found = found || same(r, want);
            }
            EXPECT_TRUE(found) << c.what << ": " << want.x << "," << want.y << " " << want.w << "x"
                               << want.h << " is missing";
        }
    }
}

TEST(DamageList, TooManyMergeTheClosestPairAndMostOfTheWindowIsAllOfIt) {
    DamageList d = fresh();
    // Nine small squares on a diagonal, far apart, but the last two close together.
    for (int32_t i = 0; i < DamageList::kMaxRects; ++i) {
        d.add(SDL_Rect{i * 100, i * 100, 10, 10});
    }
    EXPECT_EQ(d.count(), DamageList::kMaxRects);
    d.add(SDL_Rect{(DamageList::kMaxRects - 1) * 100 + 12, (DamageList::kMaxRects - 1) * 100, 10,
                   10});
    ASSERT_EQ(d.count(), DamageList::kMaxRects);
    bool merged = false;
    for (const SDL_Rect& r : rectsOf(d)) {
        merged = merged || same(r, SDL_Rect{(DamageList::kMaxRects - 1) * 100,
                                            (DamageList::kMaxRects - 1) * 100, 22, 10});
    }
    EXPECT_TRUE(merged);
    EXPECT_EQ(d.area(), (DamageList::kMaxRects - 1) * 100 + 220);

    // Three quarters of the window and more: the whole window, and it stays so.
    d = fresh();
    d.add(SDL_Rect{0, 0, 1000, 700});
    EXPECT_FALSE(d.all());
    d.add(SDL_Rect{0, 800, 1000, 100});
    EXPECT_TRUE(d.all());
    EXPECT_EQ(d.count(), 0);
    EXPECT_EQ(d.area(), 1000 * 1000);
    d.add(SDL_Rect{0, 0, 1, 1});
    EXPECT_TRUE(d.all());
    d.clear();
    EXPECT_TRUE(d.empty());
}

} // namespace
} // namespace qm::sdl
