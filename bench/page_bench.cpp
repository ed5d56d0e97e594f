// How long the reader takes to build, lay out and turn its pages on the headless platform
// (whose record of every call is part of what is measured), on one core. Every sample is one
// page build or one action of the reader, timed with the steady clock:
//
//   AssembleAndScan   assembling a paragraph's text and scanning it into a page
//   LayOut            a paint of the page as it stands: the layout pass, drawing, controls
//   RebuildAndLayOut  what navigation asks of a paint: the rebuild and the layout, each
//                     page many times in a row (and InTurn: every page in turn)
//   PageTurn          a click on one choice of a page, up to the next page laid out
//   Walk              100,000 choices through the real book, as a reader makes them
//   WalkWithoutLayout the same walk with the paints building each page but laying out
//                     nothing: the choice, the assembly and the scan
//
// Each benchmark runs three times and reports the median and the 99th percentile per sample
// (the Google Benchmark time is the median), with the median of those over the runs;
// RebuildAndLayOut also gives the median over the pages of each page's own median. A
// summary table in nanoseconds follows the benchmarks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "platform/headless/headless.h"
#include "shell/reader.h"

#if defined(QM_HAVE_PLACEHOLDER_BOOK) || defined(QM_HAVE_QUILLMOOR_BOOK)
#include "tools/bookc/book_symbol.h"
#endif
#ifdef QM_HAVE_PLACEHOLDER_BOOK
QM_DECLARE_BOOK(kPlaceholderBook)
#endif
#ifdef QM_HAVE_QUILLMOOR_BOOK
QM_DECLARE_BOOK(QM_QUILLMOOR_BOOK_SYMBOL)
#endif

namespace {

using namespace qm;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPageRounds = 201; // samples of every page
constexpr int32_t kTurnRounds = 41;  // samples of every choice of every page
constexpr int32_t kWalkSteps = 100000;
constexpr int32_t kRepetitions = 3; // runs of each benchmark; the summary takes the median

// ---- Statistics -----------------------------------------------------------------------------

struct Spread {
    double median = 0;
    double p99 = 0;
    size_t samples = 0;
};

// The median and the 99th percentile (nearest rank) of the samples.
Spread spreadOf(std::vector<double> samples) {
    Spread s;
    s.samples = samples.size();
    if (samples.empty()) {
        return s;
    }
    std::sort(samples.begin(), samples.end());
    s.median = samples[samples.size() / 2];
    auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(samples.size())));
    s.p99 = samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
    return s;
}

template <typename Action> double timeOf(Action&& action) {
    auto start = Clock::now();
    action();
    auto end = Clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
}

struct SummaryLine {
    std::string name;
    Spread spread;
    std::string note;
    double pageMedian = -1; // RebuildAndLayOut: the median of the pages' own medians
};

std::vector<SummaryLine>& summary() {
    static std::vector<SummaryLine> lines;
    return lines;
}

// Reports a spread through Google Benchmark (the time is the median) and keeps it for the
// summary table.
void report(benchmark::State& state, const std::string& name, const Spread& s,
            const std::string& note, double pageMedian = -1) {
    state.SetIterationTime(s.median * 1e-9);
    state.counters["median_ns"] = s.median;
    state.counters["p99_ns"] = s.p99;
    state.counters["samples"] = static_cast<double>(s.samples);
    summary().push_back(SummaryLine{name, s, note, pageMedian});
}

// ---- A reader on the headless platform ------------------------------------------------------

// The sizes of the program's own bitmaps, read from the BMP files of the resources; any
// picture of the book that is not among them is taken at a story picture's size.
std::vector<BitmapResource> bitmapCatalog(const Book& book) {
    std::vector<BitmapResource> catalog;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(QM_SOURCE_DIR) / "resources/pictures/bmp";
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".bmp") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        unsigned char header[26] = {};
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
            continue;
        }
        auto field = [&](int offset) {
            return static_cast<int32_t>(header[offset] | header[offset + 1] << 8 |
                                        header[offset + 2] << 16 |
                                        static_cast<uint32_t>(header[offset + 3]) << 24);
        };
        auto id = static_cast<uint16_t>(std::atoi(entry.path().stem().string().c_str()));
        catalog.push_back(BitmapResource{id, field(18), std::abs(field(22))});
    }
    auto known = [&](uint16_t id) {
        return std::any_of(catalog.begin(), catalog.end(),
                           [id](const BitmapResource& b) { return b.id == id; });
    };
    for (int32_t i = 0; i < book.pictureCount; ++i) {
        if (!known(book.pictures[i].bitmapId)) {
            catalog.push_back(BitmapResource{book.pictures[i].bitmapId, 320, 260});
        }
    }
    for (uint16_t id = kIconRestart; id <= kIconNextDisabled; ++id) {
        if (!known(id)) {
            catalog.push_back(BitmapResource{id, 40, 22});
        }
    }
    return catalog;
}

// A reader in the program's own window (a screen 768 pixels high), past its opening
// sequence: the book information screen is on show.
struct Session {
    std::string name;
    const Book& book;
    std::vector<BitmapResource> catalog;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<Reader> reader;
    std::vector<int16_t> pages;     // every paragraph number
    std::vector<int16_t> textPages; // those with text
    StoryState startStory;

    Session(const std::string& bookName, const Book& tables)
        : name(bookName), book(tables), catalog(bitmapCatalog(tables)),
          platform(std::make_unique<HeadlessPlatform>()) {
        platform->setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
        reader = std::make_unique<Reader>(book, *platform);
        reader->saved.bytes[kSavedSound] = 1;
        createMainWindow(*reader);
        platform->advanceTime(2 * kOpeningDelayMs); // presents, title, book information
        for (int16_t p = 1; p <= book.text.paragraphCount; ++p) {
            pages.push_back(p);
            if (paragraphHasText(book, p)) {
                textPages.push_back(p);
            }
        }
        startStory = reader->story;
    }

    // What navigation does to show a page, and the paint that builds it.
    void show(int16_t paragraph) {
        Reader& r = *reader;
        r.state.currentParagraph = paragraph;
        r.state.returnParagraph = paragraph;
        r.state.pendingScreen = kScreenNone;
        r.state.inStory = 1;
        r.scroll.pageOrigin = 0;
        r.state.rebuildRequested = 1;
        paintPage(r);
    }

    // What a rebuild does before it composes a page: the last page's controls go and the
    // page is emptied.
    void emptyPage(int16_t paragraph) {
        Reader& r = *reader;
        destroyPageControls(r);
        r.controls.buttonCount = 0;
        r.controls.fieldCount = 0;
        r.controls.provisionalY = 0;
        r.displayList.count = 0;
        r.textPool.count = 0;
        r.pending.count = 0;
        r.pending.poolCount = 0;
        r.state.nextTarget.kind = kTargetNone;
        r.state.prevTarget.kind = kTargetNone;
        r.state.currentParagraph = paragraph;
    }
};

// ---- The choices on the page on show ------------------------------------------------------

struct Choice {
    enum Kind { Button, Field, Next } kind;
    int32_t id;
    Handle control;
    const char* answers[3];
    int32_t answerCount;
};

struct Choices {
    Choice list[kMaxHotwords + 1];
    int32_t count = 0;
};

// The page's hotwords (buttons and answer fields); when it has none, Next if it is on;
// none at all on an ending. The hotword table belongs to the last paragraph scanned, so
// the inventory and hints pages, which are not scanned, have no hotwords of their own.
void findChoices(const Reader& r, Choices& out) {
    out.count = 0;
    int16_t page = r.state.currentParagraph;
    bool scanned = page != kInventoryParagraph && page != kHintsParagraph;
    int32_t hotwords = scanned ? std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords) : 0;
    for (int32_t i = 0; i < hotwords; ++i) {
        const Hotword& h = r.hotwords.records[i];
        Choice c{};
        c.id = h.controlId;
        if (h.controlId >= kHotwordButtonIdBase) {
            int32_t index = h.controlId - kHotwordButtonIdBase;
            if (index >= r.controls.buttonCount) {
                continue;
            }
            c.kind = Choice::Button;
            c.control = r.controls.buttonWindows[index];
        } else if (h.controlId >= kEditFieldIdBase) {
            int32_t index = h.controlId - kEditFieldIdBase;
            if (index >= r.controls.fieldCount) {
                continue;
            }
            c.kind = Choice::Field;
            c.control = r.controls.fieldWindows[index];
            for (const char* answer : {h.answer1, h.answer2, h.answer3}) {
                if (answer[0] != '\0') {
                    c.answers[c.answerCount++] = answer;
                }
            }
        } else {
            continue;
        }
        out.list[out.count++] = c;
    }
    if (out.count == 0 && r.state.nextTarget.kind != kTargetNone) {
        out.list[out.count++] = Choice{Choice::Next, IDC_NEXT, 0, {}, 0};
    }
}

// The reader makes a choice through the window's events: a click on a button, an answer
// typed into its field and committed with Return, or the Next icon. `pick` chooses among
// a field's accepted answers.
void makeChoice(Session& s, const Choice& c, uint32_t pick) {
    switch (c.kind) {
    case Choice::Button:
        s.platform->click(c.control);
        break;
    case Choice::Field: {
        const char* answer =
            c.answerCount > 0 ? c.answers[pick % static_cast<uint32_t>(c.answerCount)] : "";
        s.platform->typeText(c.control, answer);
        s.reader->onEditKey(c.id, kKeyReturn);
        break;
    }
    case Choice::Next:
        s.reader->onCommand(IDC_NEXT, 0);
        break;
    }
}

// ---- The benchmarks ---------------------------------------------------------------------------

void assembleAndScan(benchmark::State& state, Session* s, const std::string& name) {
    Reader& r = *s->reader;
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (int32_t round = 0; round < kPageRounds; ++round) {
            for (int16_t p : s->textPages) {
                s->platform->clearLog();
                s->emptyPage(p);
                samples.push_back(timeOf([&] {
                    assembleParagraph(r.book, r.platform, p, r.paragraphText);
                    scanParagraph(r, r.paragraphText);
                }));
            }
        }
    }
    r.story = s->startStory;
    s->show(kBeginningParagraph); // a whole page on show again
    report(state, name, spreadOf(samples), "per page with text");
}

void layOut(benchmark::State& state, Session* s, const std::string& name) {
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (int32_t round = 0; round < kPageRounds; ++round) {
            for (int16_t p : s->pages) {
                s->show(p);
                s->platform->clearLog();
                samples.push_back(timeOf([&] { paintPage(*s->reader); }));
            }
        }
    }
    report(state, name, spreadOf(samples), "per page, a paint of the page on show");
}

// A rebuild and layout of every page: `inTurn` takes the pages one after the other in each
// round (a new page every time), otherwise each page is built all its rounds in a row.
// Besides the spread of all samples, the median of the pages' own medians.
void rebuildAndLayOutPages(benchmark::State& state, Session* s, const std::string& name,
                           bool inTurn) {
    std::vector<double> samples;
    std::vector<std::vector<double>> byPage(s->pages.size());
    auto sample = [&](size_t i) {
        s->platform->clearLog();
        double t = timeOf([&] { s->show(s->pages[i]); });
        samples.push_back(t);
        byPage[i].push_back(t);
    };
    for (auto _ : state) {
        samples.clear();
        for (auto& page : byPage) {
            page.clear();
        }
        if (inTurn) {
            for (int32_t round = 0; round < kPageRounds; ++round) {
                for (size_t i = 0; i < s->pages.size(); ++i) {
                    sample(i);
                }
            }
        } else {
            for (size_t i = 0; i < s->pages.size(); ++i) {
                for (int32_t round = 0; round < kPageRounds; ++round) {
                    sample(i);
                }
            }
        }
    }
    std::vector<double> pageMedians;
    for (const auto& page : byPage) {
        pageMedians.push_back(spreadOf(page).median);
    }
    Spread pages = spreadOf(pageMedians);
    state.counters["page_median_ns"] = pages.median;
    report(state, name, spreadOf(samples), inTurn ? "pages in turn" : "each page in a row",
           pages.median);
}

void rebuildAndLayOut(benchmark::State& state, Session* s, const std::string& name) {
    rebuildAndLayOutPages(state, s, name, false);
}

void rebuildAndLayOutInTurn(benchmark::State& state, Session* s, const std::string& name) {
    rebuildAndLayOutPages(state, s, name, true);
}

// Every choice of every page of the story, each from a fresh story state.
void pageTurn(benchmark::State& state, Session* s, const std::string& name) {
    Reader& r = *s->reader;
    std::vector<double> samples;
    Choices choices;
    for (auto _ : state) {
        samples.clear();
        for (int32_t round = 0; round < kTurnRounds; ++round) {
            for (int16_t p : s->textPages) {
                r.story = s->startStory;
                s->show(p);
                findChoices(r, choices);
                int32_t count = choices.count;
                for (int32_t c = 0; c < count; ++c) {
                    // The page is built anew for every choice, and with it its controls.
                    r.story = s->startStory;
                    s->show(p);
                    findChoices(r, choices);
                    s->platform->clearLog();
                    Choice choice = choices.list[c];
                    samples.push_back(timeOf([&] { makeChoice(*s, choice, 0); }));
                }
            }
        }
    }
    r.story = s->startStory;
    report(state, name, spreadOf(samples), "per choice of every page: choose, rebuild, lay out");
}

// From the book information screen of a fresh reader: at each step the reader takes choice
// k = ((step + 1) * 2654435761 mod 2^32) >> 16 modulo the page's choices, and on an
// ending starts the book again (menu command 500, answered Yes).
//
// Without layout, the window's paints go to a sink that builds the page a paint would build
// and lays nothing out; every other event goes to the reader.
struct BuildOnlySink final : WindowEvents {
    Reader* r = nullptr;
    void onCreate() override { r->onCreate(); }
    void onSize(int32_t width, int32_t height) override { r->onSize(width, height); }
    void onPaint() override {
        if (r->state.rebuildRequested != 0) {
            rebuildPage(*r);
        }
        r->state.rebuildRequested = 0;
    }
    void onCommand(uint32_t id, uint32_t notification) override { r->onCommand(id, notification); }
    bool onKeyDown(int32_t key) override { return r->onKeyDown(key); }
    bool onEditKey(int32_t id, int32_t key) override { return r->onEditKey(id, key); }
    void onTimer(int32_t id) override { r->onTimer(id); }
    void onVScroll(int32_t request) override { r->onVScroll(request); }
    void onDrawItem(int32_t id, Surface surface, Rect area) override {
        r->onDrawItem(id, surface, area);
    }
    void onSizing(Rect* proposed) override { r->onSizing(proposed); }
    void onDpiChanged(int32_t dpi) override { r->onDpiChanged(dpi); }
    void onDestroy() override { r->onDestroy(); }
};

void walkPages(benchmark::State& state, Session* book, const std::string& name, bool layOut) {
    std::vector<double> samples;
    samples.reserve(kWalkSteps);
    Choices choices;
    int32_t restarts = 0;
    int32_t messages = 0;
    std::vector<bool> seen(static_cast<size_t>(book->book.text.paragraphCount) + 1);
    uint32_t passes = 0;
    uint32_t replayed = 0;
    for (auto _ : state) {
        auto fresh = std::make_unique<Session>(book->name, book->book);
        Session* s = fresh.get();
        Reader& r = *s->reader;
        BuildOnlySink buildOnly;
        buildOnly.r = &r;
        if (!layOut) {
            s->platform->setEventSink(&buildOnly);
        }
        samples.clear();
        s->platform->confirmAnswer = true;
        for (int32_t step = 0; step < kWalkSteps; ++step) {
            uint32_t k = (static_cast<uint32_t>(step + 1) * 2654435761u) >> 16;
            findChoices(r, choices);
            s->platform->clearLog();
            if (choices.count == 0) {
                ++restarts;
                samples.push_back(timeOf([&] { r.onCommand(IDM_BEGINNING, 0); }));
            } else {
                Choice choice = choices.list[k % static_cast<uint32_t>(choices.count)];
                samples.push_back(timeOf([&] { makeChoice(*s, choice, k); }));
            }
            messages += s->platform->countCalls(CallKind::MessageBox);
            int16_t page = r.state.currentParagraph;
            if (page >= 1 && page <= s->book.text.paragraphCount) {
                seen[static_cast<size_t>(page)] = true;
            }
        }
        passes = r.passScript.passes;
        replayed = r.passScript.replays;
    }
    auto visited = std::count(seen.begin(), seen.end(), true);
    state.counters["restarts"] = restarts;
    state.counters["messages"] = messages;
    state.counters["pages_seen"] = static_cast<double>(visited);
    state.counters["passes_replayed"] = static_cast<double>(replayed);
    char note[160];
    std::snprintf(note, sizeof note,
                  "per step; %d restarts, %ld pages seen, %d messages, %u of %u passes replayed",
                  restarts, static_cast<long>(visited), messages, replayed, passes);
    report(state, name, spreadOf(samples), note);
}

void walk(benchmark::State& state, Session* book, const std::string& name) {
    walkPages(state, book, name, true);
}

void walkWithoutLayout(benchmark::State& state, Session* book, const std::string& name) {
    walkPages(state, book, name, false);
}

// Rebuilds of every page in turn as Google Benchmark iterations: the mean per page.
void rebuildEveryPage(benchmark::State& state, Session* s) {
    for (auto _ : state) {
        for (int16_t p : s->pages) {
            s->platform->clearLog();
            s->show(p);
        }
        benchmark::ClobberMemory();
    }
    auto pages = static_cast<double>(s->pages.size());
    state.counters["per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::vector<std::unique_ptr<Session>>& sessions() {
    static std::vector<std::unique_ptr<Session>> all;
    return all;
}

void addBook(const char* name, const Book& book, bool story) {
    sessions().push_back(std::make_unique<Session>(name, book));
    Session* s = sessions().back().get();
    auto add = [&](const char* what, void (*run)(benchmark::State&, Session*, const std::string&)) {
        std::string full = std::string(what) + "/" + name;
        benchmark::RegisterBenchmark(full.c_str(), run, s, full)
            ->Iterations(1)
            ->Repetitions(kRepetitions)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kNanosecond);
    };
    add("AssembleAndScan", assembleAndScan);
    add("LayOut", layOut);
    add("RebuildAndLayOut", rebuildAndLayOut);
    add("RebuildAndLayOutInTurn", rebuildAndLayOutInTurn);
    if (story) {
        add("PageTurn", pageTurn);
        add("Walk", walk);
        add("WalkWithoutLayout", walkWithoutLayout);
    }
    benchmark::RegisterBenchmark((std::string("RebuildEveryPage/") + name).c_str(),
                                 rebuildEveryPage, s)
        ->Unit(benchmark::kMicrosecond);
}

// One line for each benchmark: with repetitions, the median over the runs of each figure.
void printSummary() {
    if (summary().empty()) {
        return;
    }
    auto medianOf = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("\n%-34s %8s %8s %8s %5s\n", "nanoseconds per sample", "median", "p99", "samples",
                "runs");
    std::vector<std::string> done;
    for (const SummaryLine& line : summary()) {
        if (std::find(done.begin(), done.end(), line.name) != done.end()) {
            continue;
        }
        done.push_back(line.name);
        std::vector<double> medians, p99s, pageMedians;
        for (const SummaryLine& run : summary()) {
            if (run.name == line.name) {
                medians.push_back(run.spread.median);
                p99s.push_back(run.spread.p99);
                pageMedians.push_back(run.pageMedian);
            }
        }
        std::printf("%-34s %8.0f %8.0f %8zu %5zu  %s", line.name.c_str(), medianOf(medians),
                    medianOf(p99s), line.spread.samples, medians.size(), line.note.c_str());
        if (line.pageMedian >= 0) {
            std::printf("; median of the page medians %.0f", medianOf(pageMedians));
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    addBook("fixture", test::kFixtureBook, false);
#ifdef QM_HAVE_PLACEHOLDER_BOOK
    addBook("placeholder", kPlaceholderBook, false);
#endif
#ifdef QM_HAVE_QUILLMOOR_BOOK
    addBook("quillmoor", QM_QUILLMOOR_BOOK_SYMBOL, true);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
