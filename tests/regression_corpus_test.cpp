// Every input of the fuzz targets' corpora (fuzz/corpus/<target>/: the seeds, and the
// inputs that once broke the reader, named regression-*) fed through its target's driver
// in the ordinary build, so that they run on every test run and not only when fuzzing.

#include <gtest/gtest.h>

#if defined(QM_HAVE_BOOKC)

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/drivers.h"

namespace {

namespace fs = std::filesystem;

using Driver = std::string (*)(const uint8_t*, size_t);

std::vector<fs::path> corpus(const std::string& target) {
    std::vector<fs::path> files;
    fs::path folder = fs::path(QM_SOURCE_DIR) / "fuzz" / "corpus" / target;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Target {
    const char* name;
    Driver driver;
    size_t least; // seeds the corpus must hold at least
};

TEST(RegressionCorpus, EveryInputOfEveryTargetRunsWithoutAFault) {
    const Target targets[] = {
        {"scan", qm::fuzz::runScanText, 100},         {"condition", qm::fuzz::runCondition, 30},
        {"saved_state", qm::fuzz::runSavedState, 20}, {"session", qm::fuzz::runSession, 20},
        {"book", qm::fuzz::runBookSource, 5},
    };
    for (const Target& t : targets) {
        std::vector<fs::path> files = corpus(t.name);
        EXPECT_GE(files.size(), t.least) << t.name;
        for (const fs::path& file : files) {
            std::string data = contents(file);
            EXPECT_EQ(t.driver(reinterpret_cast<const uint8_t*>(data.data()), data.size()), "")
                << t.name << ": " << file.filename().string();
        }
    }
}

// The drivers see faults: a reader whose counts or buffers left their tables is reported,
// and so is a control the page has lost track of.
TEST(RegressionCorpus, TheReaderCheckReportsBrokenLimits) {
    qm::fuzz::Session s(qm::fuzz::quillmoorBook().book);
    s.openPage();
    qm::Reader& r = s.reader();
    EXPECT_EQ(qm::fuzz::checkReader(r, s.platform(), "fresh"), "");

    struct Break {
        const char* name;
        void (*apply)(qm::Reader&, qm::HeadlessPlatform&);
        const char* report;
    };
    const Break breaks[] = {
        {"word length", [](qm::Reader& b, qm::HeadlessPlatform&) { b.scanner.wordLength = 300; },
         "word buffer length 300"},
        {"word buffer NUL",
         [](qm::Reader& b, qm::HeadlessPlatform&) {
             std::fill(std::begin(b.scanner.wordBuffer), std::end(b.scanner.wordBuffer), 'w');
         },
         "word buffer without its NUL"},
        {"hotword count",
         [](qm::Reader& b, qm::HeadlessPlatform&) { b.hotwords.hotwordCount = 101; },
         "hotword count 101"},
        {"operand count",
         [](qm::Reader& b, qm::HeadlessPlatform&) { b.conditions.operandCount = -1; },
         "operand count -1"},
        {"display list", [](qm::Reader& b, qm::HeadlessPlatform&) { b.displayList.count = 401; },
         "display list count 401"},
        {"a lost control",
         [](qm::Reader&, qm::HeadlessPlatform& p) {
             p.createControl(qm::ControlKind::PushButton, 5000, "lost", qm::Rect{0, 0, 9, 9});
         },
         "1 controls alive, the page knows of 0"},
        {"an item held twice",
         [](qm::Reader& b, qm::HeadlessPlatform&) { b.story.items[0].held = 2; }, "item 0 held 2"},
    };
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.name);
        qm::fuzz::Session broken(qm::fuzz::quillmoorBook().book);
        broken.openPage();
        b.apply(broken.reader(), broken.platform());
        std::string report = qm::fuzz::checkReader(broken.reader(), broken.platform(), "step");
        EXPECT_NE(report.find(std::string("step: ") + b.report), std::string::npos) << report;
    }
}

// The condition target compares the evaluator with a reading of the condition as a formula;
// that reading must take the well-formed conditions, with their values, and nothing else.
TEST(RegressionCorpus, TheConditionModelReadsWellFormedConditionsOnly) {
    qm::StoryState story{};
    story.itemCount = 2;
    story.items[0].value = 2; // item 0 at 2 and held, item 1 at 0 and not held
    story.items[0].held = 1;
    struct Case {
        const char* text;
        int value; // -1: not taken
    };
    const Case cases[] = {
        {"(%0 = 2)", 1},
        {"(%1 x %0)", 0},
        {"!(X %1)", 1},
        {"((X %0) & (%1 = 0))", 1},
        {"((%1 = 5) & (X %0))", 0},
        {"((%0 = 1) | (%0 = 2) | (%0 = 3))", 1},
        {"( % 0 = 2 )", 1},
        {"(%0 X) & !(%1 y 1)", 0},
        {"(%0 = 2) & (%1 = 0) | (%0 = 9)", 1},
        {"(%0 x 1) | (%1 = 1) & (%0 = 9)", 0},
        {"(%7 = 0)", 1}, // an item the book does not have reads as 0
        {"", -1},
        {"%0 = 2", -1},
        {"(%0 = 2", -1},
        {"(%0 = 2))", -1},
        {"(%0 = (2))", -1},
        {"(%0 = 2) (%1 = 0)", -1},
        {"(%0 = 99999)", -1},
        {"(%0 ? 2)", -1},
        {"(X 0)", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qm::fuzz::ConditionModel(story, c.text, std::strlen(c.text)).evaluate(), c.value)
            << c.text;
    }
}

// The scan target compares the page with a reading of the text; that reading must give the
// page the scanner is meant to make, and take no text with a command it does not know.
TEST(RegressionCorpus, TheScanModelReadsTextsOfLayoutCommands) {
    const qm::Book& book = qm::fuzz::quillmoorBook().book;
    qm::StoryState story{};
    qm::initStoryState(story, book);
    std::string v0 = std::to_string(book.pictures[0].bitmapId);
    struct Case {
        const char* text;
        std::vector<std::string> page; // empty with taken false: not read
        bool taken;
    };
    const Case cases[] = {
        {"one two <U> three ", {"T:one two ", "U"}, true},
        {"<H>My <a>Title<J> text <G>", {"H:My  Title", "T:text "}, true},
        {"x { y } z <G>", {"T:x  y z "}, true},
        {"<U } more <G>", {"T:more "}, true},
        {"<A 1 <U> <G>", {"U"}, true},
        {"<O>{ empty } after <G>", {"T:after "}, true},
        {"<O (%0 = 0)>{ A <U>} <o (%0 = 1)>{ B <U>} <E>{ C <U>} <G>", {"T:A ", "U"}, true},
        {"<E>{ never } <W 1> <W 3> <V 0> <v 99> <T> <B> <D> <P> <G>",
         {"W1", "V" + v0, "Tab", "B", "D", "P"},
         true},
        {"<H><J><J> a <a><a> <G>", {"H:", "T:a   "}, true},
        {"<M \"Go\" 1> <G>", {}, false},
        {"<O (%0 = (1))>{ x } <G>", {}, false},
    };
    for (const Case& c : cases) {
        qm::fuzz::ScanModel model(book, story);
        EXPECT_EQ(model.read(c.text), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(model.page(), c.page) << c.text;
        }
        // and the scanner agrees
        EXPECT_EQ(qm::fuzz::runScanText(reinterpret_cast<const uint8_t*>(c.text),
                                        std::strlen(c.text)),
                  "");
    }
}

} // namespace

#endif
