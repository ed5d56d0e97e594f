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
        {"scan", qm::fuzz::runScanText, 100},
        {"condition", qm::fuzz::runCondition, 30},
        {"saved_state", qm::fuzz::runSavedState, 20},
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

} // namespace

#endif
