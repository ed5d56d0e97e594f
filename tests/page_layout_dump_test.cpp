// The layout dump: what a pass records is where it drew and put things, nothing recorded
// while it is off, and its text form.

#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace qm {
namespace {

struct LayoutDumpTest : test::PageFixture {
    // A heading, a paragraph that wraps, a picture on its own line, a field and a button on
    // one line, and a button far below the page (hidden).
    void composePage() {
        Reader& r = *reader;
        addHeading(r, "Top");
        addText(r, "one two three four five six seven eight nine ten eleven twelve ");
        addParagraphBreak(r);
        addPictureResource(r, 1725);
        addEditField(r, 4);
        addHotwordTextButton(r, "Go");
        for (int i = 0; i < 20; ++i) {
            addLineBreak(r);
        }
        addHotwordTextButton(r, "Far");
        setPageHeight(r, kClient - 43);
    }
    std::vector<LayoutDumpEntry> entries(int32_t kind) const {
        std::vector<LayoutDumpEntry> out;
        for (int32_t i = 0; i < reader->layoutDump.count; ++i) {
            if (reader->layoutDump.entries[i].kind == kind) {
                out.push_back(reader->layoutDump.entries[i]);
            }
        }
        return out;
    }
};

bool sameRect(Rect a, Rect b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LayoutDumpTest, ThePassRecordsWhereItDrewAndPutEverything) {
    Reader& r = *reader;
    composePage();
    r.layoutDump.enabled = 1;
    platform.clearLog();
    paintPage(r); // moves the controls and paints again: the dump is the second pass's

    // Every control as the platform holds it: place and visibility.
    std::vector<LayoutDumpEntry> controls = entries(kDumpField);
    std::vector<LayoutDumpEntry> buttons = entries(kDumpButton);
    ASSERT_EQ(controls.size(), 1u);
    ASSERT_EQ(buttons.size(), 2u);
    controls.insert(controls.end(), buttons.begin(), buttons.end());
    const Handle windows[] = {r.controls.fieldWindows[0], r.controls.buttonWindows[0],
                              r.controls.buttonWindows[1]};
    const int32_t ids[] = {4000, 5000, 5001};
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        const HeadlessControl* c = platform.control(windows[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(controls[i].id, ids[i]);
        EXPECT_TRUE(sameRect(controls[i].area, c->rect));
        EXPECT_EQ(controls[i].shown != 0, c->visible);
    }
    EXPECT_EQ(controls[0].area.top, controls[1].area.top); // field and button share a line
    EXPECT_EQ(buttons[1].shown, 0);                        // far below the page

    // Each text piece where the pass drew it, as many pieces as DrawText calls of the last
    // pass on the page; the wrapped paragraph's pieces all name its one display item.
    int32_t lastBegin = 0;
    for (int32_t i = 0; i < platform.callCount(); ++i) {
        if (platform.call(i).kind == CallKind::BeginPaint) {
            lastBegin = i;
        }
    }
    std::vector<Call> drawn;
    for (int32_t i = lastBegin; i < platform.callCount(); ++i) {
        const Call& c = platform.call(i);
        if (c.kind == CallKind::DrawText && c.surface == kMainSurface) {
            drawn.push_back(c);
        }
    }
    std::vector<LayoutDumpEntry> heading = entries(kDumpHeading);
    std::vector<LayoutDumpEntry> text = entries(kDumpText);
    ASSERT_EQ(heading.size(), 1u);
    ASSERT_GE(text.size(), 2u);
    ASSERT_EQ(drawn.size(), heading.size() + text.size());
    EXPECT_TRUE(sameRect(heading[0].area, drawn[0].rect));
    for (size_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        const Call& c = drawn[i + 1];
        EXPECT_EQ(text[i].area.left, c.rect.left);
        EXPECT_EQ(text[i].area.top, c.rect.top);
        EXPECT_EQ(text[i].area.bottom, c.rect.bottom);
        // 7 pixels a character in the light font.
        EXPECT_EQ(text[i].area.right - text[i].area.left,
                  7 * static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(text[i].item, 1);
        if (i > 0) {
            EXPECT_GT(text[i].area.top, text[i - 1].area.top);
        }
    }
    std::vector<LayoutDumpEntry> pictures = entries(kDumpPicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].id, 1725);
    EXPECT_EQ(pictures[0].area.right - pictures[0].area.left, 16);
    EXPECT_EQ(pictures[0].area.bottom - pictures[0].area.top, 9);
    EXPECT_EQ(r.layoutDump.dropped, 0);
}

TEST_F(LayoutDumpTest, OffItRecordsNothingAndAPassStartsItAfresh) {
    Reader& r = *reader;
    composePage();
    paintPage(r);
    EXPECT_EQ(r.layoutDump.count, 0);

    r.layoutDump.enabled = 1;
    platform.invalidate();
    platform.update();
    int32_t once = r.layoutDump.count;
    EXPECT_GT(once, 0);
    platform.invalidate();
    platform.update();
    EXPECT_EQ(r.layoutDump.count, once); // not added to the last pass's record
}

TEST_F(LayoutDumpTest, TheTextNamesEveryEntryAndTheIconBarAndIsCutSafely) {
    Reader& r = *reader;
    composePage();
    r.layoutDump.enabled = 1;
    paintPage(r);
    char text[8192];
    int32_t length = formatLayoutDump(r, text, sizeof text);
    ASSERT_LT(length, static_cast<int32_t>(sizeof text));
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(text)));
    std::string dump = text;
    EXPECT_EQ(dump.rfind("page paragraph=", 0), 0u);
    EXPECT_NE(dump.find("client=300x300 origin=0\n"), std::string::npos);
    EXPECT_NE(dump.find("heading item=0 0 0 300 "), std::string::npos);
    EXPECT_NE(dump.find("picture item=3 id=1725 24 "), std::string::npos);
    const LayoutDumpEntry& far = r.layoutDump.entries[r.layoutDump.count - 1];
    char line[128];
    std::snprintf(line, sizeof line, "button item=%d id=5001 %d %d %d %d hidden\n", far.item,
                  far.area.left, far.area.top, far.area.right, far.area.bottom);
    EXPECT_NE(dump.find(line), std::string::npos);
    // The icon bar, left to right along the bottom; the last button takes the rest.
    EXPECT_NE(dump.find("icon id=513 0 275 50 300 enabled\n"), std::string::npos);
    EXPECT_NE(dump.find("icon id=511 250 275 300 300 "), std::string::npos);
    size_t lines = 0;
    for (char c : dump) {
        lines += c == '\n' ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u + static_cast<size_t>(r.layoutDump.count) + 6u);

    // Too small a buffer: what fits, NUL-terminated, and the length the whole would need.
    char small[40];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(formatLayoutDump(r, small, sizeof small), length);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_EQ(std::string(small), dump.substr(0, sizeof small - 1));
}

} // namespace
} // namespace qm
