// Building, laying out, painting and scrolling a page allocate nothing. This file replaces
// the program's operator new and delete, and counts the allocations made while a page is
// being handled.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "page_fixture.h"

#ifdef QM_HAVE_PLACEHOLDER_BOOK
#include "tools/bookc/book_symbol.h"
QM_DECLARE_BOOK(kPlaceholderBook)
#endif

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load()) {
        ++allocations;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (counting.load()) {
        ++allocations;
    }
    auto align = static_cast<std::size_t>(alignment);
    std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// Out of line, so that the compiler, which takes delete for the library's own, does not see
// free meet a pointer from new: the replacements pair malloc with free themselves.
[[gnu::noinline]] void release(void* p) {
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = allocateAligned(size, alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace qm {
namespace {

struct PageAllocations : test::PageFixture {
    char longWord[321] = {}; // a word wider than the line

    void composeEverything() {
        Reader& r = *reader;
        addHeading(r, "The Mill at Quillmoor");
        addAlignment(r, 1);
        addText(r, "The wheel turns slowly in the grey water, and the miller ");
        addBoldOn(r);
        addText(r, "waits");
        addBoldOff(r);
        addText(r, " for you by the door.");
        addParagraphBreak(r);
        addAlignment(r, 0);
        addPicture(r, 4, 1);
        addText(r, "A small picture stays on the line. ");
        addTab(r);
        addText(r, "Tabbed.");
        addLineBreak(r);
        addPicture(r, 1, 0);
        addText(r, "Answer: ");
        addEditField(r, 8);
        addHotwordTextButton(r, "Knock");
        addHotwordPictureButton(r, 4);
        addAlignment(r, 2);
        addText(r, longWord);
        addLineBreak(r);
        for (int i = 0; i < 30; ++i) {
            addText(r, "line ");
            addLineBreak(r);
        }
    }
};

TEST_F(PageAllocations, BuildingLayingOutPaintingAndScrollingAllocateNothing) {
    Reader& r = *reader;
    r.speech.readToMe = 1; // every new page is read aloud too
    std::memset(longWord, 'w', sizeof longWord - 1);
    allocations = 0;
    counting = true;
    // Every page of the book and every built-in source, through the rebuild.
    for (int16_t p = 1; p <= r.book.text.paragraphCount + 1; ++p) {
        r.state.currentParagraph = p;
        r.state.pendingScreen = kScreenNone;
        r.state.rebuildRequested = 1;
        paintPage(r);
    }
    for (int32_t screen : {kScreenPresents, kScreenTitle, kScreenBookInfo, kScreenHelp,
                           kScreenAbout, kScreenSoundSettings}) {
        r.state.currentParagraph = 2;
        r.state.pendingScreen = screen;
        r.state.rebuildRequested = 1;
        paintPage(r);
    }
    counting = false;
    int32_t built = allocations.load();

    // A page with every kind of item, composed by hand.
    r.state.currentParagraph = 5;
    r.state.rebuildRequested = 0;
    rebuildPage(r);
    counting = true;
    composeEverything();
    paintPage(r);
    paintPage(r);
    for (int32_t request : {kScrollLineDown, kScrollPageDown, kScrollBottom, kScrollLineUp,
                            kScrollPageUp, kScrollTop}) {
        scrollPage(r, request);
    }
    platform.dragThumb(40);
    editFieldKey(r, kEditFieldIdBase, kKeyDown);
    drawHotwordButton(r, kHotwordButtonIdBase, 5, Rect{0, 0, 40, 29});
    drawHotwordButton(r, kHotwordButtonIdBase + 1, 5, Rect{0, 0, 22, 22});
    setPageHeight(r, 500);
    paintPage(r);
    r.state.rebuildRequested = 1;
    paintPage(r);
    counting = false;

    EXPECT_EQ(built, 0);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(platform.utteranceCount(), 0); // the pages were read
    // The counter counts: the same calls in a test that allocates are seen.
    counting = true;
    std::string copy = std::string(longWord) + "!";
    counting = false;
    EXPECT_GT(allocations.load(), 0);
}

#ifdef QM_HAVE_PLACEHOLDER_BOOK
// Every page of a compiled book, with its hotwords, fields, pictures and sounds.
TEST(PageAllocationsOfABook, EveryPageIsBuiltAndPaintedWithoutAllocating) {
    HeadlessPlatform platform;
    std::vector<BitmapResource> catalog;
    for (int32_t i = 0; i < kPlaceholderBook.pictureCount; ++i) {
        catalog.push_back(BitmapResource{kPlaceholderBook.pictures[i].bitmapId, 320, 260});
    }
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    auto reader = std::make_unique<Reader>(kPlaceholderBook, platform);
    Reader& r = *reader;
    r.saved.bytes[kSavedSound] = 1;
    r.speech.readToMe = 1;
    createMainWindow(r);
    int32_t built = 0;
    allocations = 0;
    counting = true;
    for (int16_t p = 1; p <= kPlaceholderBook.text.paragraphCount; ++p) {
        platform.clearLog();
        GoToParagraph(r, p, kGoStory);
        scrollPage(r, kScrollPageDown);
        scrollPage(r, kScrollTop);
        built += platform.countCalls(CallKind::BeginPaint) > 0 ? 1 : 0;
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(built, kPlaceholderBook.text.paragraphCount);
    EXPECT_EQ(platform.doubleDeletes(), 0);
}
#endif

} // namespace
} // namespace qm
