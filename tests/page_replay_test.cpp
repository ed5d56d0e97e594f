// The replayed pass: a pass over a page already laid out takes its line breaks from the
// last pass and measures nothing, a pass whose inputs are all the last pass's replays that
// pass's calls from its script, and either must make exactly the platform calls that a full
// layout makes. Two readers go through the same paints, scrolls, a narrower window and new
// fonts, one replaying and one fitting every piece anew at every pass, and their call logs
// must agree call for call: on every page of the real book, of the fixture book, and on
// every markup text of the scanner's fuzzing corpus; and through a change of each input of
// the script between two paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "page_fixture.h"

#if defined(QM_HAVE_BOOKC)
#include "real_book.h"
#endif

namespace qm {
namespace {

constexpr int32_t kWidth = 420;
constexpr int32_t kHeight = 360;

// One reader on its own headless platform, with the page fonts and a window as the page
// fixture makes them.
// The platform makes a limited number of fonts, so each reader makes its two pairs once: the
// page fonts and the smaller ones that replace them.
struct World {
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    test::PageSink sink;
    Handle light21;
    Handle bold21;
    Handle light15;
    Handle bold15;

    World(const Book& book, const std::vector<BitmapResource>& catalog, bool replay) {
        platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
        reader = std::make_unique<Reader>(book, platform);
        Reader& r = *reader;
        platform.createMainWindow("t", Rect{0, 0, kWidth + 25, kHeight + 49}, "&Menu", nullptr, 0);
        r.window.clientRect = platform.clientRect();
        r.window.pageRect = Rect{0, 0, kWidth, kHeight - ICON_BAR_HEIGHT};
        light21 = platform.createFont(-21, 300);
        bold21 = platform.createFont(-21, 700);
        light15 = platform.createFont(-15, 300);
        bold15 = platform.createFont(-15, 700);
        useFonts(light21, bold21);
        r.window.screenDpi = 96; // the picture scale of a window at 96 dpi and zoom 100
        r.window.zoom = 100;
        r.state.rebuildRequested = 0;
        r.state.pendingScreen = kScreenNone;
        r.layoutMemo.off = replay ? 0 : 1;
        sink.reader = &r;
        platform.setEventSink(&sink);
        setPageHeight(r, kHeight);
    }

    void useFonts(Handle light, Handle bold) {
        reader->window.lightFont = light;
        reader->window.boldFont = bold;
    }

    void repaint() {
        platform.invalidate();
        platform.update();
    }
};

// A call as text, every field the log holds.
std::string describe(const Call& c) {
    return std::string(callKindName(c.kind)) + " h" + std::to_string(c.handle) + " s" +
           std::to_string(c.surface) + " id" + std::to_string(c.id) + " v" +
           std::to_string(c.value) + " m" + std::to_string(c.mask) + " [" +
           std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) + "," +
           std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom) + "] sc" +
           std::to_string(c.scroll.minimum) + "," + std::to_string(c.scroll.maximum) + "," +
           std::to_string(c.scroll.page) + "," + std::to_string(c.scroll.position) + "," +
           std::to_string(c.scroll.trackPosition) + " '" + c.text + "' '" + c.caption + "'";
}

// Both readers' logs since they were last cleared must be the same, call for call.
void expectSameCalls(World& replaying, World& fitting, const std::string& where) {
    const HeadlessPlatform& a = replaying.platform;
    const HeadlessPlatform& b = fitting.platform;
    ASSERT_EQ(a.droppedCalls(), 0) << where;
    ASSERT_EQ(a.callCount(), b.callCount()) << where;
    for (int32_t i = 0; i < a.callCount(); ++i) {
        ASSERT_EQ(describe(a.call(i)), describe(b.call(i))) << where << " call " << i;
    }
}

// What the replaying reader took from its records: fits, and whole passes.
struct Replayed {
    uint32_t fits = 0;
    uint32_t passes = 0;
};

// The page each reader has composed goes through a paint, a repeated paint, scrolls down
// and back to the top, a paint at a narrower width and one with new fonts. The replaying
// reader must make the same calls as the fitting one, measure nothing in the passes that
// repeat one, and replay its script in the repeated paint; the fitting one never replays.
Replayed walkThePage(World& replaying, World& fitting, const std::string& where) {
    World* both[] = {&replaying, &fitting};
    auto each = [&](auto&& action) {
        for (World* w : both) {
            w->platform.clearLog();
            action(*w);
        }
        expectSameCalls(replaying, fitting, where);
    };
    LayoutMemo& memo = replaying.reader->layoutMemo;
    const PassScript& script = replaying.reader->passScript;
    // A pass starts in the state the last one ended in (its alignment, bold, line height),
    // so the paint after the first one may not repeat it; the one after that does.
    each([](World& w) { w.repaint(); });
    each([](World& w) { w.repaint(); });
    uint32_t replayedBefore = memo.replayed;
    uint32_t measuredBefore = memo.measured;
    uint32_t passesBefore = script.replays;
    each([](World& w) { w.repaint(); });
    EXPECT_EQ(script.replays, passesBefore + 1) << where << ": a repeated paint did not replay";
    for (int32_t request :
         {kScrollLineDown, kScrollPageDown, kScrollPageDown, kScrollLineUp, kScrollTop}) {
        each([request](World& w) { scrollPage(*w.reader, request); });
    }
    EXPECT_EQ(memo.measured, measuredBefore) << where << ": a repeated pass measured";
    Replayed replayed{memo.replayed - replayedBefore, script.replays - passesBefore};
    each([](World& w) {
        w.reader->window.pageRect.right = kWidth - 90;
        w.repaint();
    });
    each([](World& w) {
        w.useFonts(w.light15, w.bold15);
        w.repaint();
        w.repaint();
    });
    EXPECT_EQ(fitting.reader->passScript.replays, 0u) << where;
    return replayed;
}

// The scanner's fuzzing corpus, in order: each file's name and its markup, up to its first
// NUL and at most a paragraph text long.
std::vector<std::pair<std::string, std::string>> scanCorpus() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(QM_SOURCE_DIR "/fuzz/corpus/scan")) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::string>> texts;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text = text.substr(0, std::strlen(text.c_str()));
        texts.emplace_back(file.filename().string(), text.substr(0, kParagraphTextSize - 1));
    }
    return texts;
}

struct PageReplay : ::testing::Test {
    static std::vector<BitmapResource> fixtureCatalog() {
        return {test::kBitmaps, test::kBitmaps + sizeof test::kBitmaps / sizeof test::kBitmaps[0]};
    }

#if defined(QM_HAVE_BOOKC)
    // The real book, and the fixture's pictures with every picture of the book beside them at
    // a story picture's size; false when it does not compile.
    static bool compileRealBook(bookc::CompiledBook& book, std::vector<BitmapResource>& catalog) {
        std::vector<bookc::Diagnostic> diagnostics;
        if (!test::compileRealBook(book, diagnostics)) {
            return false;
        }
        catalog = test::realBookCatalog(book);
        return true;
    }
#endif

    // Every page of a book, through the rebuild that a turn to it makes.
    static void everyPage(const Book& book, const std::vector<BitmapResource>& catalog,
                          int32_t minimumReplayed) {
        World replaying(book, catalog, true);
        World fitting(book, catalog, false);
        uint32_t replayed = 0;
        for (int16_t p = 1; p <= book.text.paragraphCount + 1; ++p) {
            for (World* w : {&replaying, &fitting}) {
                Reader& r = *w->reader;
                r.state.currentParagraph = p;
                r.state.pendingScreen = kScreenNone;
                r.state.rebuildRequested = 1;
                r.window.pageRect.right = kWidth;
                w->useFonts(w->light21, w->bold21);
            }
            replayed += walkThePage(replaying, fitting, "page " + std::to_string(p)).fits;
            if (HasFatalFailure()) {
                return;
            }
        }
        EXPECT_GE(replayed, static_cast<uint32_t>(minimumReplayed));
    }
};

#if defined(QM_HAVE_BOOKC)
TEST_F(PageReplay, EveryPageOfTheRealBook) {
    bookc::CompiledBook book;
    std::vector<BitmapResource> catalog;
    ASSERT_TRUE(compileRealBook(book, catalog));
    // Each of the 147 pages replays its fits in six passes at least.
    everyPage(book.book, catalog, 147 * 6);
}
#endif

TEST_F(PageReplay, EveryPageOfTheFixtureBook) {
    everyPage(test::kFixtureBook, fixtureCatalog(), 1);
}

TEST_F(PageReplay, TheScannersCorpus) {
    std::vector<BitmapResource> catalog = fixtureCatalog();
    World replaying(test::kFixtureBook, catalog, true);
    World fitting(test::kFixtureBook, catalog, false);
    const std::vector<std::pair<std::string, std::string>> corpus = scanCorpus();
    ASSERT_GT(corpus.size(), 100u);
    uint32_t replayed = 0;
    for (const auto& [name, text] : corpus) {
        for (World* w : {&replaying, &fitting}) {
            Reader& r = *w->reader;
            // An empty page (paragraph 4 has no words) and the text scanned onto it.
            r.state.currentParagraph = 4;
            r.state.pendingScreen = kScreenNone;
            r.window.pageRect.right = kWidth;
            w->useFonts(w->light21, w->bold21);
            rebuildPage(r);
            scanParagraph(r, text.c_str());
            r.state.rebuildRequested = 0;
        }
        replayed += walkThePage(replaying, fitting, name).fits;
        if (HasFatalFailure()) {
            return;
        }
    }
    EXPECT_GT(replayed, 1000u);
}

// A page that changes under the records is fitted anew: a text joined to the last one, and
// a page emptied and filled with a text of the same length at the same place.
TEST_F(PageReplay, AChangedPageIsFittedAnew) {
    std::vector<BitmapResource> catalog = fixtureCatalog();
    World replaying(test::kFixtureBook, catalog, true);
    World fitting(test::kFixtureBook, catalog, false);
    const char* first = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm ";
    const char* joined = "nnnn oooo pppp ";
    const char* second =
        "aaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb ccccccccccccc ddddddddddddddddd ";
    ASSERT_EQ(std::strlen(first) + std::strlen(joined), std::strlen(second));
    auto each = [&](auto&& action) {
        for (World* w : {&replaying, &fitting}) {
            w->platform.clearLog();
            action(*w);
        }
        expectSameCalls(replaying, fitting, "changed page");
    };
    each([&](World& w) {
        addText(*w.reader, first);
        w.repaint();
    });
    each([&](World& w) {
        addText(*w.reader, joined);
        w.repaint();
    });
    each([&](World& w) {
        Reader& r = *w.reader;
        r.displayList.count = 0;
        r.textPool.count = 0;
        addText(r, second);
        w.repaint();
    });
    EXPECT_NE(replaying.platform.countCalls(CallKind::DrawText), 0);
}

// ---- Fits kept across visits ------------------------------------------------------------------

// Shows paragraph p on both readers, as a turn to it does, and compares their calls.
void showOnBoth(World& replaying, World& fitting, int16_t p, const std::string& where) {
    for (World* w : {&replaying, &fitting}) {
        Reader& r = *w->reader;
        w->platform.clearLog();
        r.state.currentParagraph = p;
        r.state.pendingScreen = kScreenNone;
        r.state.rebuildRequested = 1;
        w->repaint();
    }
    expectSameCalls(replaying, fitting, where);
}

// A page seen before takes its fits from the last visit when its text is the same, and makes
// exactly the calls of a full layout: on every page of the real book, seen three times, once
// more after the fonts are made anew (which drops every kept fit), and on the scanner's
// corpus, each text twice on the same paragraph and then the next text in its place.
#if defined(QM_HAVE_BOOKC)
TEST_F(PageReplay, APageSeenBeforeTakesItsFits) {
    bookc::CompiledBook book;
    std::vector<BitmapResource> catalog;
    ASSERT_TRUE(compileRealBook(book, catalog));
    World replaying(book.book, catalog, true);
    World fitting(book.book, catalog, false);
    Reader& r = *replaying.reader;
    // Pages whose first pass measured nothing, in each round.
    auto round = [&](const std::string& name) {
        int32_t unmeasured = 0;
        for (int16_t p = 1; p <= book.book.text.paragraphCount; ++p) {
            uint32_t before = r.layoutMemo.measured;
            uint32_t taken = r.keptFits.taken;
            showOnBoth(replaying, fitting, p, name + ", page " + std::to_string(p));
            if (HasFatalFailure()) {
                return -1;
            }
            // The second paint replays; a page that took its fits measures nothing at all.
            if (r.keptFits.taken != taken) {
                EXPECT_EQ(r.layoutMemo.measured, before) << name << ", page " << p;
                ++unmeasured;
            }
        }
        return unmeasured;
    };
    const int32_t pages = book.book.text.paragraphCount;
    EXPECT_EQ(round("first visits"), 0);
    // Pages that hand out an item or read one may compose another text the next time.
    EXPECT_GE(round("second visits"), pages * 8 / 10);
    // The pages seen before replay their first pass too, from the script kept with the fits.
    const uint32_t adoptedBefore = r.keptFits.scriptsAdopted;
    EXPECT_GE(round("third visits"), pages * 9 / 10);
    EXPECT_GE(r.keptFits.scriptsAdopted - adoptedBefore, static_cast<uint32_t>(pages * 8 / 10));
    EXPECT_EQ(r.keptFits.emptied, 0u);
    for (World* w : {&replaying, &fitting}) {
        makePageFonts(*w->reader);
    }
    EXPECT_EQ(round("after new fonts"), 0);
}
#endif

TEST_F(PageReplay, TheCorpusOnOneParagraphTakesOnlyItsOwnFits) {
    std::vector<BitmapResource> catalog = fixtureCatalog();
    World replaying(test::kFixtureBook, catalog, true);
    World fitting(test::kFixtureBook, catalog, false);
    std::vector<std::pair<std::string, std::string>> corpus = scanCorpus();
    corpus.resize(std::min<size_t>(corpus.size(), 200));
    // First two texts of the same length whose lines break elsewhere (the words go to the
    // page at the command), and at the end the corpus.
    std::vector<std::pair<std::string, std::string>> texts = {
        {"same length, one", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm "
                             "nnnn oooo pppp <P>"},
        {"same length, two", "aaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb ccccccccccccc "
                             "ddddddddddddddddd <P>"}};
    // Then two with the same text between other breaks: the same pool, other items.
    texts.emplace_back("paragraph break", "aaaa bbbb <P>cccc dddd eeee <P>");
    texts.emplace_back("line break", "aaaa bbbb <U>cccc dddd eeee <P>");
    ASSERT_EQ(texts[0].second.size(), texts[1].second.size());
    texts.insert(texts.end(), corpus.begin(), corpus.end());
    const KeptFits& kept = replaying.reader->keptFits;
    uint32_t takenBefore = kept.taken;
    for (const auto& [name, text] : texts) {
        for (int visit = 0; visit < 2; ++visit) {
            for (World* w : {&replaying, &fitting}) {
                Reader& r = *w->reader;
                w->platform.clearLog();
                // An empty page (paragraph 4 has no words) and the text scanned onto it, as
                // a rebuild would leave it, then its first paint.
                r.state.currentParagraph = 4;
                r.state.pendingScreen = kScreenNone;
                rebuildPage(r);
                scanParagraph(r, text.c_str());
                r.state.rebuildRequested = 0;
                beginLayoutPass(r);
                r.platform.beginPaint();
                runLayoutPass(r);
                updateScrollRange(r);
                r.platform.endPaint();
                keepFits(r);
            }
            expectSameCalls(replaying, fitting, name + " visit " + std::to_string(visit));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    // Most second visits took the fits of the first.
    EXPECT_GT(kept.taken - takenBefore, static_cast<uint32_t>(texts.size() / 2));
    EXPECT_GT(kept.scriptsAdopted, static_cast<uint32_t>(texts.size() / 2));
}

// ---- Each input of the script ------------------------------------------------------------
//
// A page is painted until its passes repeat (and the repeated one is replayed), then one
// input of the pass changes between two paints: the replaying reader must make the calls of
// a full layout in that paint and in the two after it, and (where the page allows a script)
// replay the last of them again. The paint after the change lays the page out anew, or
// replays with the changed input taken live (the focus rule, a picture's drawing), or
// replays up to a picture that measures otherwise and goes on as a full pass from there.

enum class Seen { Anew, Live, Resumed };

struct InputCase {
    const char* name;
    std::function<void(World&)> compose; // the page, on an empty one
    std::function<void(World&)> change;  // what changes before the next paint
    Seen seen = Seen::Anew;
    bool before = true; // the page's repeated pass is replayed before the change
    bool after = true;  // and after it
};

// An answer field between texts on one line, and one more line.
void composeField(World& w) {
    Reader& r = *w.reader;
    addText(r, "Answer: ");
    addEditField(r, 6);
    addText(r, " and the words after the field. ");
    addLineBreak(r);
    addText(r, "A second line.");
}

void composeButton(World& w) {
    Reader& r = *w.reader;
    addText(r, "Go ");
    addHotwordTextButton(r, "Knock");
    addText(r, " or wait at the gate. ");
    addHotwordTextButton(r, "Leave");
}

// A small picture in a centred line with a text and a field after it, and a line below.
constexpr uint16_t kSmallPicture = 1725;
void composePicture(World& w) {
    Reader& r = *w.reader;
    addHeading(r, "The Mill");
    addAlignment(r, 1);
    addPictureResource(r, kSmallPicture);
    addText(r, " beside the picture ");
    addEditField(r, 4);
    addLineBreak(r);
    addAlignment(r, 0);
    addText(r, "The wheel turns slowly in the grey water, and the miller waits by the door.");
}

// A page whose last pass ends centred, in bold, with a tab on its first line.
void composeCarried(World& w) {
    Reader& r = *w.reader;
    addText(r, "One");
    addTab(r);
    addText(r, "two three four five six seven eight nine ten eleven twelve thirteen. ");
    addLineBreak(r);
    addText(r, "Fourteen fifteen. ");
    addAlignment(r, 1);
    addBoldOn(r);
    addText(r, "Centred and bold to the end.");
}

void composeLongPage(World& w) {
    std::string words;
    for (int i = 0; i < 600; ++i) {
        words += "ab ";
    }
    w.reader->window.pageRect.right = 80; // a word a line: a call a line
    addText(*w.reader, words.c_str());
}

void composePictures(World& w) {
    for (int32_t i = 0; i <= kPassScriptPictures; ++i) {
        addPictureResource(*w.reader, kSmallPicture);
    }
}

void moveFocus(World& w) {
    w.reader->focus.moved = 1;
}

void changePicture(World& w, int32_t afterLoads, int32_t width, int32_t height) {
    w.platform.changeBitmapLater(kSmallPicture, afterLoads, width, height);
}

const InputCase kInputCases[] = {
    {"the keyboard moved the focus", composeField, moveFocus, Seen::Live},
    {"a zoom that keeps the margins", composePicture,
     [](World& w) { w.reader->window.zoom = 102; }},
    {"a field grows", composeField, [](World& w) { w.reader->controls.fields[0].width += 35; }},
    {"a field grows taller", composeField,
     [](World& w) { w.reader->controls.fields[0].height += 10; }},
    {"a button grows", composeButton, [](World& w) { w.reader->controls.buttons[0].width += 30; }},
    {"a button shows a picture", composeButton,
     [](World& w) { w.reader->controls.buttons[0].bitmap = w.platform.loadBitmap(1719); }},
    {"a field's window made anew", composeField,
     [](World& w) {
         w.reader->controls.fieldWindows[0] = w.platform.createControl(
             ControlKind::EditField, kEditFieldIdBase, "", Rect{0, 0, 10, 10});
     }},
    {"a control added to the page", composeField,
     [](World& w) { addHotwordTextButton(*w.reader, "Late"); }},
    {"the layout dump on", composePicture, [](World& w) { w.reader->layoutDump.enabled = 1; },
     Seen::Anew, true, false},
    {"a picture measures otherwise", composePicture, [](World& w) { changePicture(w, 0, 30, 12); },
     Seen::Resumed},
    {"a picture fails to load", composePicture, [](World& w) { changePicture(w, 0, 0, 0); },
     Seen::Resumed},
    {"a picture draws otherwise than it measured", composePicture,
     [](World& w) { changePicture(w, 1, 30, 12); }, Seen::Live},
    {"a picture fails to load for its drawing", composePicture,
     [](World& w) { changePicture(w, 1, 0, 0); }, Seen::Live},
    {"the page's lower edge hides the field", composeField,
     [](World& w) { w.reader->window.pageRect.bottom = 20; }},
    {"a wider client under the heading", composePicture,
     [](World& w) {
         w.platform.resizeMainWindow(Size{kWidth + 25 + 80, kHeight + 49});
     }},
    {"the alignment carried in", composeCarried, [](World& w) { w.reader->layout.alignment = 0; }},
    {"the layout's bold carried in", composeCarried,
     [](World& w) { w.reader->layout.layoutBold = 0; }},
    {"the drawing's bold carried in", composeCarried,
     [](World& w) { w.reader->layout.drawBold = 0; }},
    {"a taller first line carried in", composeCarried,
     [](World& w) { w.reader->layout.lineHeight += 7; }},
    {"another tab unit", composeCarried, [](World& w) { w.reader->layout.tabUnit = 40; }},
    {"another font height", composeCarried, [](World& w) { w.reader->layout.fontHeight = 30; }},
    {"a pass with more calls than the script holds", composeLongPage, moveFocus, Seen::Anew, false,
     false},
    {"more pictures than the script holds", composePictures, moveFocus, Seen::Anew, false, false},
};

TEST_F(PageReplay, EachInputOfTheScript) {
    for (const InputCase& c : kInputCases) {
        SCOPED_TRACE(c.name);
        std::vector<BitmapResource> catalog = fixtureCatalog();
        World replaying(test::kFixtureBook, catalog, true);
        World fitting(test::kFixtureBook, catalog, false);
        const PassScript& script = replaying.reader->passScript;
        auto each = [&](auto&& action) {
            for (World* w : {&replaying, &fitting}) {
                w->platform.clearLog();
                action(*w);
            }
            expectSameCalls(replaying, fitting, c.name);
        };
        // Passes laid out in full, replayed through, and replayed up to a picture, so far.
        auto counts = [&script] {
            return std::vector<uint32_t>{script.passes - script.replays,
                                         script.replays - script.resumed, script.resumed};
        };
        for (World* w : {&replaying, &fitting}) {
            Reader& r = *w->reader;
            r.state.currentParagraph = 4; // no words of its own
            rebuildPage(r);
            c.compose(*w);
            r.state.rebuildRequested = 0;
        }
        each([](World& w) { w.repaint(); });
        each([](World& w) { w.repaint(); });
        uint32_t before = script.replays;
        each([](World& w) { w.repaint(); });
        EXPECT_EQ(script.replays - before, c.before ? 1u : 0u) << "before the change";
        std::vector<uint32_t> start = counts();
        each([&](World& w) {
            c.change(w);
            w.repaint();
        });
        // The first pass after the change is of its kind (a second paint, when it moved
        // controls, replays), and one that replays lays nothing out in full.
        std::vector<uint32_t> changed = counts();
        auto kind = static_cast<size_t>(c.seen);
        EXPECT_GT(changed[kind], start[kind]) << "the change was not met as it should be";
        if (c.seen != Seen::Anew) {
            EXPECT_EQ(changed[0], start[0]) << "the change was not met as it should be";
        }
        each([](World& w) { w.repaint(); });
        before = script.replays;
        each([](World& w) { w.repaint(); });
        EXPECT_EQ(script.replays - before, c.after ? 1u : 0u) << "after the change";
        EXPECT_NE(replaying.platform.countCalls(CallKind::DrawText) +
                      replaying.platform.countCalls(CallKind::DrawBitmap),
                  0);
        if (replaying.reader->layoutDump.enabled != 0) {
            char a[4096];
            char b[4096];
            formatLayoutDump(*replaying.reader, a, sizeof a);
            formatLayoutDump(*fitting.reader, b, sizeof b);
            EXPECT_STREQ(a, b);
            EXPECT_GT(replaying.reader->layoutDump.count, 3);
        }
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
