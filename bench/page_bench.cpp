// How long the reader takes to build and lay out its pages, on the headless platform (whose
// own record of every call is part of what is measured). For each book: a rebuild and paint
// of every paragraph in turn (what choosing a hotword costs), and after the benchmarks a
// table of the time per page, for a rebuild and for a paint of an unchanged page (what
// every WM_PAINT costs).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"

#ifdef QM_HAVE_PLACEHOLDER_BOOK
#include "tools/bookc/book_symbol.h"
QM_DECLARE_BOOK(kPlaceholderBook)
#endif
#ifdef QM_HAVE_QUILLMOOR_BOOK
#include "tools/bookc/book_symbol.h"
QM_DECLARE_BOOK(QM_QUILLMOOR_BOOK_SYMBOL)
#endif

namespace {

using namespace qm;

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
    for (int32_t i = 0; i < book.pictureCount; ++i) {
        uint16_t id = book.pictures[i].bitmapId;
        bool known = std::any_of(catalog.begin(), catalog.end(),
                                 [id](const BitmapResource& b) { return b.id == id; });
        if (!known) {
            catalog.push_back(BitmapResource{id, 320, 260});
        }
    }
    for (uint16_t id = kIconRestart; id <= kIconNextDisabled; ++id) {
        bool known = std::any_of(catalog.begin(), catalog.end(),
                                 [id](const BitmapResource& b) { return b.id == id; });
        if (!known) {
            catalog.push_back(BitmapResource{id, 40, 22});
        }
    }
    return catalog;
}

// A reader in the program's own window (a screen 768 pixels high), its first page shown.
struct Bench {
    const char* name;
    std::vector<BitmapResource> catalog;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<Reader> reader;
    std::vector<int16_t> pages;

    Bench(const char* bookName, const Book& book)
        : name(bookName), catalog(bitmapCatalog(book)),
          platform(std::make_unique<HeadlessPlatform>()) {
        platform->setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
        reader = std::make_unique<Reader>(book, *platform);
        reader->saved.bytes[kSavedSound] = 1;
        createMainWindow(*reader);
        for (int16_t p = 1; p <= book.text.paragraphCount; ++p) {
            pages.push_back(p);
        }
    }

    // What navigation does to show a page, and the paint that builds it.
    void show(int16_t paragraph) {
        Reader& r = *reader;
        platform->clearLog();
        r.state.currentParagraph = paragraph;
        r.state.pendingScreen = kScreenNone;
        r.state.inStory = 1;
        r.scroll.pageOrigin = 0;
        r.state.rebuildRequested = 1;
        paintPage(r);
    }

    void repaint() {
        platform->clearLog();
        paintPage(*reader);
    }
};

std::vector<std::unique_ptr<Bench>>& benches() {
    static std::vector<std::unique_ptr<Bench>> all;
    return all;
}

void rebuildEveryPage(benchmark::State& state, Bench* bench) {
    for (auto _ : state) {
        for (int16_t p : bench->pages) {
            bench->show(p);
        }
        benchmark::ClobberMemory();
    }
    auto pages = static_cast<double>(bench->pages.size());
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(
        pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Step> double medianOf(Step step) {
    constexpr int kRuns = 41;
    double runs[kRuns];
    for (double& run : runs) {
        auto start = std::chrono::steady_clock::now();
        step();
        run = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                  .count();
    }
    std::nth_element(runs, runs + kRuns / 2, runs + kRuns);
    return runs[kRuns / 2];
}

// For each page the median of many rebuilds (and of many paints of the page as it stands),
// then the spread of those medians over the pages.
void printPageTable(Bench& bench) {
    struct PageTime {
        int16_t paragraph;
        double rebuild;
        double paint;
    };
    std::vector<PageTime> times;
    for (int16_t p : bench.pages) {
        double rebuild = medianOf([&] { bench.show(p); });
        double paint = medianOf([&] { bench.repaint(); });
        times.push_back(PageTime{p, rebuild, paint});
    }
    std::printf("%s: %zu pages, nanoseconds per page (median of 41 runs of each page)\n",
                bench.name, times.size());
    std::printf("  %-8s %18s %18s\n", "", "rebuild + layout", "paint (layout)");
    auto row = [&](const char* label, double fraction) {
        auto index = static_cast<size_t>(fraction * static_cast<double>(times.size() - 1));
        std::vector<PageTime> byRebuild = times;
        std::sort(byRebuild.begin(), byRebuild.end(),
                  [](const PageTime& a, const PageTime& b) { return a.rebuild < b.rebuild; });
        std::vector<PageTime> byPaint = times;
        std::sort(byPaint.begin(), byPaint.end(),
                  [](const PageTime& a, const PageTime& b) { return a.paint < b.paint; });
        std::printf("  %-8s %10.0f (p %3d) %10.0f (p %3d)\n", label, byRebuild[index].rebuild,
                    byRebuild[index].paragraph, byPaint[index].paint, byPaint[index].paragraph);
    };
    row("fastest", 0.0);
    row("median", 0.5);
    row("90%", 0.9);
    row("slowest", 1.0);
    double rebuildSum = 0;
    double paintSum = 0;
    for (const PageTime& t : times) {
        rebuildSum += t.rebuild;
        paintSum += t.paint;
    }
    auto count = static_cast<double>(times.size());
    std::printf("  %-8s %10.0f        %10.0f\n", "mean", rebuildSum / count, paintSum / count);
}

void addBook(const char* name, const Book& book) {
    auto bench = std::make_unique<Bench>(name, book);
    Bench* b = bench.get();
    benches().push_back(std::move(bench));
    benchmark::RegisterBenchmark((std::string("RebuildAndLayOutEveryPage/") + name).c_str(),
                                 rebuildEveryPage, b)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    addBook("fixture", test::kFixtureBook);
#ifdef QM_HAVE_PLACEHOLDER_BOOK
    addBook("placeholder", kPlaceholderBook);
#endif
#ifdef QM_HAVE_QUILLMOOR_BOOK
    addBook("quillmoor", QM_QUILLMOOR_BOOK_SYMBOL);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& bench : benches()) {
        printPageTable(*bench);
    }
    return 0;
}
