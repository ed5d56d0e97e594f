// The headless platform's own promises, where it takes short cuts: a recorded call shows
// nothing of the call recorded before it in the same place of the log, texts are cut to
// fit, the bitmap catalogue is looked up by identifier (its first entry counts, a new
// catalogue replaces the old one), and text is measured in the metrics of the font as made.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/headless/headless.h"

namespace qm {
namespace {

TEST(HeadlessPlatformTest, ARecordedCallShowsOnlyItsOwnFields) {
    HeadlessPlatform p;
    const std::string longText(300, 'w');
    p.messageBox(longText.c_str(), "Caption");
    p.drawText(kMainSurface, 7, "abcdef", 6, Rect{1, 2, 3, 4}, kTextCentre);
    p.setScrollInfo(ScrollInfo{1, 2, 3, 4, 5}, kScrollAll, true);
    EXPECT_EQ(std::string(p.call(0).text), std::string(kCallTextSize - 1, 'w'));
    EXPECT_STREQ(p.call(0).caption, "Caption");
    EXPECT_STREQ(p.call(1).text, "abcdef");
    EXPECT_EQ(p.call(1).value, 6);

    // The same places of the log again, by calls that use other fields.
    p.clearLog();
    p.invalidate();
    p.drawText(kMainSurface, 3, "xyz", 2, Rect{}, 0);
    p.stopSound();
    const Call& first = p.call(0);
    EXPECT_EQ(first.kind, CallKind::Invalidate);
    EXPECT_STREQ(first.text, "");
    EXPECT_STREQ(first.caption, "");
    EXPECT_EQ(first.handle, 0);
    EXPECT_EQ(first.value, 0);
    EXPECT_EQ(first.mask, 0u);
    EXPECT_EQ(first.rect.right, 0);
    const Call& second = p.call(1);
    EXPECT_STREQ(second.text, "xy"); // only the characters drawn
    EXPECT_EQ(second.rect.left, 0);
    EXPECT_EQ(second.rect.bottom, 0);
    EXPECT_EQ(second.mask, 0u);
    EXPECT_EQ(second.surface, kMainSurface);
    const Call& third = p.call(2);
    EXPECT_EQ(third.scroll.minimum, 0);
    EXPECT_EQ(third.scroll.trackPosition, 0);
    EXPECT_EQ(third.value, 0);
    EXPECT_STREQ(third.text, "");
}

TEST(HeadlessPlatformTest, DrawnTextIsKeptAsDrawnUpToTheTextSize) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    HeadlessPlatform p;
    for (int32_t length = 0; length <= 300; ++length) {
        p.clearLog();
        p.playSound("a longer name than what follows it");
        p.clearLog();
        p.drawText(kMainSurface, 1, text.c_str(), length, Rect{}, 0);
        size_t kept = std::min<size_t>(static_cast<size_t>(length), kCallTextSize - 1);
        ASSERT_EQ(std::string(p.call(0).text), text.substr(0, kept)) << length;
        ASSERT_EQ(p.call(0).value, length);
    }
}

TEST(HeadlessPlatformTest, ACallPastTheLogIsCountedAndNotKept) {
    HeadlessPlatform p;
    for (int32_t i = 0; i < HeadlessPlatform::kLogCapacity + 3; ++i) {
        p.drawText(kMainSurface, 1, "piece", 5, Rect{i, 0, 0, 0}, 0);
    }
    EXPECT_EQ(p.callCount(), HeadlessPlatform::kLogCapacity);
    EXPECT_EQ(p.droppedCalls(), 3);
    EXPECT_EQ(p.call(HeadlessPlatform::kLogCapacity - 1).rect.left,
              HeadlessPlatform::kLogCapacity - 1);
}

TEST(HeadlessPlatformTest, BitmapsTakeTheirSizeFromTheCatalogue) {
    HeadlessPlatform p;
    const BitmapResource first[] = {{1100, 10, 20}, {1705, 30, 40}, {1100, 99, 99}};
    p.setBitmapCatalog(first, 3);
    Handle a = p.loadBitmap(1100);
    Handle b = p.loadBitmap(1705);
    Size size{};
    ASSERT_TRUE(p.bitmapSize(a, &size));
    EXPECT_EQ(size.width, 10); // the first entry of an identifier counts
    EXPECT_EQ(size.height, 20);
    ASSERT_TRUE(p.bitmapSize(b, &size));
    EXPECT_EQ(size.width, 30);
    EXPECT_EQ(p.loadBitmap(1706), 0);
    EXPECT_EQ(p.loadBitmap(0), 0);
    EXPECT_EQ(p.loadBitmap(65535), 0);

    // A new catalogue replaces the old one, for bitmaps already loaded too.
    const BitmapResource second[] = {{1705, 50, 60}, {65535, 1, 2}};
    p.setBitmapCatalog(second, 2);
    EXPECT_FALSE(p.bitmapSize(a, &size));
    ASSERT_TRUE(p.bitmapSize(b, &size));
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(p.loadBitmap(1100), 0);
    Handle c = p.loadBitmap(65535);
    ASSERT_NE(c, 0);
    ASSERT_TRUE(p.bitmapSize(c, &size));
    EXPECT_EQ(size.height, 2);

    // An empty catalogue knows no bitmap.
    p.setBitmapCatalog(second, 0);
    EXPECT_EQ(p.loadBitmap(1705), 0);
    EXPECT_FALSE(p.bitmapSize(b, &size));
}

TEST(HeadlessPlatformTest, TextIsMeasuredInTheMetricsOfItsFont) {
    HeadlessPlatform p;
    Handle light = p.createFont(-21, 300);
    Handle bold = p.createFont(-21, 700);
    Handle small = p.createFont(13, 599);
    struct Case {
        Handle font;
        int32_t length;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {light, 10, 70, 25}, {bold, 10, 80, 25}, {small, 3, 21, 17}, {light, -4, 0, 25},
        {0, 5, 35, 16},      {99, 5, 35, 16}, // no such font: the window's default font
    };
    for (const Case& c : cases) {
        Size s = p.measureText(c.font, "irrelevant", c.length);
        EXPECT_EQ(s.width, c.width) << c.font << " " << c.length;
        EXPECT_EQ(s.height, c.height) << c.font << " " << c.length;
    }
    // A deleted font measures as the default font does, as the default font is now.
    p.deleteFont(bold);
    p.defaultMetrics = TextMetrics{20, 9};
    Size s = p.measureText(bold, "x", 2);
    EXPECT_EQ(s.width, 18);
    EXPECT_EQ(s.height, 20);
}

} // namespace
} // namespace qm
