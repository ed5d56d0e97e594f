// quillmoor_sdl_bench: how fast the desktop reader is where a reader feels it, on SDL's
// offscreen driver with the software renderer, the real fonts and the real pictures.
//
//  - Start-up: from the moment the process is started to the first page presented, for
//    a first run (the opening screen) and for a run that resumes at a saved page (the
//    book's longest page). Each run is a fresh process: this program started again.
//  - Page turns: from a click on a hotword to the next page presented, for the first
//    hotword of every page; and, for every page of the book, from the navigation call
//    to the page presented.
//  - With --turns T: a long session of T page turns, and the memory it leaves behind.
//  - With --memory-test: every page shown, then 10,000 random page turns and every page
//    again; fails unless the highest resident set stays under 28 MB and the resident set
//    at the end is within 1% of the one after the first pass. With --sound the pages' sounds
//    play as well, on SDL's dummy driver (ctest runs it both ways).
//  - With --sound-stall [--sound]: for the clicks whose page asks for a sound, the time from
//    the click to the main thread free for the next input.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/desktop.h"
#include "platform/sdl/hotword_click.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The 99th percentile, nearest rank.
double percentile99(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    auto rank = static_cast<size_t>(0.99 * static_cast<double>(v.size()) + 0.999999);
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

double maximum(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

qm::SdlOptions benchOptions() {
    qm::SdlOptions o;
    o.className = "QuillmoorBench";
    o.videoDriver = "offscreen";
    o.renderDriver = "software";
    o.audio = false;
    o.messageBoxes = false;
    o.screenHeight = 768;
    return o;
}

// ---- Start-up: the child ------------------------------------------------------------------

void reportAndLeave(void*) {
    std::printf("presented %lld\n", static_cast<long long>(nowNs()));
    std::fflush(stdout);
    _exit(0);
}

int startupChild() {
    qm::SdlOptions options = benchOptions();
    options.presented = reportAndLeave;
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "%s\n", platform.error());
        return 1;
    }
    qm::runDesktopReader(platform);
    return 1; // the first present leaves before this
}

// ---- Start-up: the parent -----------------------------------------------------------------

// Starts this program again in a fresh folder (with the saved state given, if any) and
// returns the milliseconds from the start to its first page presented, or -1.
double startOnce(const std::vector<uint8_t>& savedState) {
    char pattern[] = "/tmp/quillmoor-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return -1;
    }
    std::string folder = pattern;
    if (!savedState.empty()) {
        std::string file = folder + "/" + qm::kWindowClassName + ".dat";
        FILE* f = std::fopen(file.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(savedState.data(), 1, savedState.size(), f);
            std::fclose(f);
        }
    }
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    int64_t start = nowNs();
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (chdir(folder.c_str()) != 0) {
            _exit(1);
        }
        execl("/proc/self/exe", "quillmoor_sdl_bench", "--startup-child", nullptr);
        _exit(1);
    }
    close(out[1]);
    char line[128] = {};
    size_t got = 0;
    for (;;) {
        ssize_t n = read(out[0], line + got, sizeof line - 1 - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    long long presented = 0;
    if (std::sscanf(line, "presented %lld", &presented) != 1) {
        return -1;
    }
    return static_cast<double>(presented - start) / 1e6;
}

std::vector<uint8_t> savedStateAt(int16_t paragraph) {
    std::vector<uint8_t> record(qm::SAVED_STATE_SIZE, 0);
    record[qm::kSavedParagraph] = static_cast<uint8_t>(paragraph & 0xFF);
    record[qm::kSavedParagraph + 1] = static_cast<uint8_t>(paragraph >> 8);
    record[qm::kSavedSound] = 1;
    record[qm::kSavedMarker] = static_cast<uint8_t>(qm::SAVED_STATE_MARKER);
    return record;
}

// ---- Page turns, in this process ------------------------------------------------------------

struct PageTimes {
    int16_t paragraph = 0;
    int32_t contentHeight = 0;
    std::vector<double> navigate; // navigation call to page presented
};

// A "Field: value kB" line's value from one of the process's /proc files, or -1.
long procKb(const char* path, const char* field) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atol(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// A line of /proc/self/status in kilobytes (VmRSS, VmHWM), or -1.
long statusKb(const char* field) {
    return procKb("/proc/self/status", field);
}

// The resident set of this process, in kilobytes.
long residentKb() {
    return statusKb("VmRSS");
}

// ---- A long session, in this process ------------------------------------------------------

// Turns `turns` pages, every page of the book in turn, each presented. The caches of
// pictures and rendered texts fill and drop their older half as they go, so the resident
// set swings by about a megabyte: the highest resident set of the first tenth of the
// turns (the caches full) is compared with the highest of the last tenth. Fails when it
// grew by more than 1% or the control table by any slot.
int longSession(qm::SdlPlatform& platform, qm::Reader& r, long turns) {
    std::vector<int16_t> order;
    for (int16_t p = 1; p <= r.book.text.paragraphCount; ++p) {
        if (qm::paragraphHasText(r.book, p)) {
            order.push_back(p);
        }
    }
    if (order.empty() || turns < 100) {
        std::fprintf(stderr, "quillmoor_sdl_bench: --turns needs 100 or more\n");
        return 1;
    }
    auto turn = [&](long i) {
        qm::GoToParagraph(r, order[static_cast<size_t>(i) % order.size()], qm::kGoStory);
        platform.pumpUntilPresented(1000);
        platform.killTimer(qm::kOpeningTimerId);
        r.state.pendingScreen = qm::kScreenNone;
    };
    long tenth = turns / 10;
    long sampleEvery = std::max(1L, turns / 100);
    long firstPeak = 0;
    long lastPeak = 0;
    size_t firstSlots = 0;
    std::vector<long> tenths;
    int64_t start = nowNs();
    for (long i = 0; i < turns; ++i) {
        turn(i);
        if ((i + 1) % sampleEvery == 0 || i + 1 == turns) {
            long kb = residentKb();
            if (i < tenth) {
                firstPeak = std::max(firstPeak, kb);
                firstSlots = platform.controlSlots();
            } else if (i >= turns - tenth) {
                lastPeak = std::max(lastPeak, kb);
            }
            if ((i + 1) % tenth == 0) {
                tenths.push_back(kb);
            }
        }
    }
    double seconds = static_cast<double>(nowNs() - start) / 1e9;
    size_t lastSlots = platform.controlSlots();
    double growth =
        firstPeak > 0 ? 100.0 * static_cast<double>(lastPeak - firstPeak) / firstPeak : 100.0;
    std::printf("Long session: %ld page turns in %.1f s\n", turns, seconds);
    std::printf("  resident set at each tenth (kB):");
    for (long kb : tenths) {
        std::printf(" %ld", kb);
    }
    std::printf(
        "\n  highest resident set: %ld kB in the first tenth, %ld kB in the last (%+.2f%%)\n",
        firstPeak, lastPeak, growth);
    std::printf("  control slots: %zu after the first tenth, %zu at the end\n", firstSlots,
                lastSlots);
    bool flat = firstPeak > 0 && growth <= 1.0 && lastSlots == firstSlots;
    std::printf("Memory stays flat within 1%%: %s\n", flat ? "yes" : "NO");
    return flat ? 0 : 1;
}

// ---- The memory test ------------------------------------------------------------------------

// The resident set in kilobytes as the page tables give it (smaps_rollup), or -1. VmRSS
// comes from counters that each thread brings up to date only now and then, and can be a
// few hundred kilobytes off.
long exactResidentKb() {
    return procKb("/proc/self/smaps_rollup", "Rss");
}

constexpr long kMemoryTurns = 10000;
constexpr long kPeakLimitKb = 28 * 1024;

int memoryTest(qm::SdlPlatform& platform, qm::Reader& r) {
    std::vector<int16_t> pages;
    for (int16_t p = 1; p <= r.book.text.paragraphCount; ++p) {
        if (qm::paragraphHasText(r.book, p)) {
            pages.push_back(p);
        }
    }
    // Each page is read for a moment: the loop idles, decoding the pictures of the pages
    // it leads to, before the next turn.
    auto show = [&](int16_t p) {
        qm::GoToParagraph(r, p, qm::kGoStory);
        platform.pumpUntilPresented(1000);
        platform.killTimer(qm::kOpeningTimerId);
        r.state.pendingScreen = qm::kScreenNone;
        platform.pumpUntilIdle(1000);
    };
    for (int16_t p : pages) {
        show(p);
    }
    long afterFirstPass = exactResidentKb();
    uint32_t seed = 17;
    for (long i = 0; i < kMemoryTurns; ++i) {
        seed = seed * 1664525u + 1013904223u; // the same walk every run
        show(pages[(seed >> 8) % pages.size()]);
    }
    // Every page once more in the same order, so that the caches of texts and pictures
    // (least recently used first out) hold what they held after the first pass: what the
    // resident set gained since then is what the session kept.
    for (int16_t p : pages) {
        show(p);
    }
    long atEnd = exactResidentKb();
    long peak = statusKb("VmHWM");
    double change = 100.0 * static_cast<double>(atEnd - afterFirstPass) /
                    static_cast<double>(afterFirstPass > 0 ? afterFirstPass : 1);
    std::printf("Every page (%zu) shown: resident set %ld kB\n", pages.size(), afterFirstPass);
    std::printf("After %ld random page turns and every page again: %ld kB (%+.2f%%)\n",
                kMemoryTurns, atEnd, change);
    std::printf("Highest resident set: %ld kB (limit %ld kB)\n", peak, kPeakLimitKb);
    std::printf("Sound: %s\n", platform.audioOpen() ? "on, decoded as it plays" : "off");
    bool ok =
        peak > 0 && peak < kPeakLimitKb && afterFirstPass > 0 && change <= 1.0 && change >= -1.0;
    std::printf("Memory test: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}

// ---- The main thread's stall when a sound starts ---------------------------------------------

// For every page, a click on its first hotword with sound on (SDL's dummy driver): the time
// from the click to the moment the main thread is free for the next input (the page
// presented and its sound started). The clicks whose page starts a sound are reported, the
// slowest first, beside the same clicks with sound off: the difference is what starting a
// sound costs the main thread.
int soundStall(qm::SdlPlatform& platform, qm::Reader& r) {
    struct Click {
        int16_t from = 0;
        int16_t to = 0;
        std::string sound;
        double ms = 0;
    };
    std::vector<Click> withSound;
    for (int16_t p = 1; p <= r.book.text.paragraphCount; ++p) {
        if (!qm::paragraphHasText(r.book, p)) {
            continue;
        }
        qm::GoToParagraph(r, p, qm::kGoStory);
        platform.pumpUntilPresented(1000);
        platform.killTimer(qm::kOpeningTimerId);
        r.state.pendingScreen = qm::kScreenNone;
        int32_t x = 0;
        int32_t y = 0;
        if (!qm::firstHotwordCentre(platform, &x, &y)) {
            continue;
        }
        platform.stopSound();
        qm::pushClick(x, y);
        int64_t start = nowNs();
        platform.pumpUntilPresented(1000);
        double ms = static_cast<double>(nowNs() - start) / 1e6;
        if (platform.playingSound()[0] != '\0') {
            withSound.push_back(Click{p, r.state.currentParagraph, platform.playingSound(), ms});
        }
        platform.killTimer(qm::kOpeningTimerId);
        r.state.pendingScreen = qm::kScreenNone;
    }
    std::sort(withSound.begin(), withSound.end(),
              [](const Click& a, const Click& b) { return a.ms > b.ms; });
    std::vector<double> times;
    for (const Click& c : withSound) {
        times.push_back(c.ms);
    }
    std::printf("Click to the next input handled, on the %zu clicks that start a sound%s\n",
                withSound.size(), platform.audioOpen() ? "" : " (no audio device)");
    std::printf("  median %7.2f ms   max %7.2f ms\n", median(times), maximum(times));
    for (size_t i = 0; i < withSound.size() && i < 5; ++i) {
        std::printf("  %d to %d, %-18s %7.2f ms\n", withSound[i].from, withSound[i].to,
                    withSound[i].sound.c_str(), withSound[i].ms);
    }
    return 0;
}

// Hotword clicks to the next page presented: the times, what each frame copied, how many of
// them had to decode a picture, and the slowest.
struct ClickTimes {
    std::vector<double> ms;
    std::vector<double> bytes;
    int32_t decoding = 0; // clicks whose page decoded a picture when it asked for it
    int32_t scaling = 0;  // clicks whose page made a picture at another size to draw it
    double slowest = 0;
    int16_t slowestFrom = 0;
    int16_t slowestTo = 0;
};

// A click on the first hotword of page `from`, which is on show, timed to the next page
// presented; nothing when the page has no hotword. A page whose hotwords are all below the
// window (at a zoom above 100%) is first scrolled down a window at a time, as a reader
// would, until one shows, the loop idle after each scroll.
void clickFirstHotword(qm::SdlPlatform& platform, qm::Reader& r, int16_t from, ClickTimes& times) {
    int32_t x = 0;
    int32_t y = 0;
    if (!qm::scrollToFirstHotword(platform, r, &x, &y)) {
        return;
    }
    int64_t decodedBefore = platform.picturesDecodedOnRequest();
    int64_t scaledBefore = platform.picturesScaledOnRequest();
    qm::pushClick(x, y);
    int64_t start = nowNs();
    platform.pumpUntilPresented(1000);
    double ms = static_cast<double>(nowNs() - start) / 1e6;
    times.ms.push_back(ms);
    times.bytes.push_back(static_cast<double>(platform.lastFrameBytes()));
    if (platform.picturesDecodedOnRequest() != decodedBefore) {
        ++times.decoding;
    }
    if (platform.picturesScaledOnRequest() != scaledBefore) {
        ++times.scaling;
    }
    if (ms > times.slowest) {
        times.slowest = ms;
        times.slowestFrom = from;
        times.slowestTo = r.state.currentParagraph;
    }
    platform.killTimer(qm::kOpeningTimerId);
    r.state.pendingScreen = qm::kScreenNone;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 15;
    int rounds = 5;
    long turns = 0;
    bool memory = false;
    bool sound = false;
    bool stall = false;
    int zoom = qm::kZoomDefault;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--startup-child") == 0) {
            return startupChild();
        }
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--turns") == 0 && i + 1 < argc) {
            turns = std::max(1L, std::atol(argv[++i]));
        } else if (std::strcmp(argv[i], "--memory-test") == 0) {
            memory = true;
        } else if (std::strcmp(argv[i], "--sound") == 0) {
            sound = true;
        } else if (std::strcmp(argv[i], "--sound-stall") == 0) {
            stall = true;
        } else if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc) {
            zoom = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: quillmoor_sdl_bench [--runs N] [--rounds R] [--zoom PERCENT] | "
                         "--turns T | --memory-test [--sound] | --sound-stall [--sound]\n");
            return 2;
        }
    }

    // Page turns first: they also find the longest page, where a resumed start begins.
    qm::SdlOptions options = benchOptions();
    options.memoryStateFile = true;
    options.singleInstance = false;
    if (sound) {
        // The pages' sounds play too (on SDL's dummy driver), so that their decoding counts
        // in the memory measured.
        options.audio = true;
        options.audioDriver = "dummy";
    }
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "quillmoor_sdl_bench: %s\n", platform.error());
        return 1;
    }
    qm::Reader& r = qm::desktopReader(platform);
    int32_t code = 0;
    if (!qm::startUp(r, &code)) {
        std::fprintf(stderr, "quillmoor_sdl_bench: the reader did not start\n");
        return 1;
    }
    platform.killTimer(qm::kOpeningTimerId);
    r.state.pendingScreen = qm::kScreenNone;
    if (zoom != qm::kZoomDefault) {
        qm::setZoom(r, zoom); // the page, its fonts and its pictures drawn larger
    }
    platform.pump();
    if (stall) {
        return soundStall(platform, r);
    }
    if (memory) {
        return memoryTest(platform, r);
    }
    if (turns > 0) {
        return longSession(platform, r, turns);
    }

    // Every page, `rounds` times: the navigation call to the page presented, then a click on
    // its first hotword to the next page presented. The reader reads the page before the
    // click: the event loop runs idle (decoding ahead the pictures of the pages the page leads
    // to) until it has nothing left to do, as it has long before a hand can click.
    std::vector<PageTimes> pages;
    ClickTimes clicks;
    for (int16_t p = 1; p <= r.book.text.paragraphCount; ++p) {
        if (!qm::paragraphHasText(r.book, p)) {
            continue;
        }
        PageTimes page;
        page.paragraph = p;
        for (int round = 0; round < rounds; ++round) {
            int64_t start = nowNs();
            qm::GoToParagraph(r, p, qm::kGoStory);
            platform.pumpUntilPresented(1000);
            page.navigate.push_back(static_cast<double>(nowNs() - start) / 1e6);
            page.contentHeight = r.scroll.lastContentHeight;
            platform.killTimer(qm::kOpeningTimerId);
            platform.pumpUntilIdle(1000);
            clickFirstHotword(platform, r, p, clicks);
        }
        pages.push_back(page);
    }
    // The same clicks at once after the page is presented, with no idle time before them: the
    // pictures of the next page are decoded when it asks for them.
    ClickTimes hasty;
    for (int16_t p = 1; p <= r.book.text.paragraphCount; ++p) {
        if (!qm::paragraphHasText(r.book, p)) {
            continue;
        }
        for (int round = 0; round < rounds; ++round) {
            qm::GoToParagraph(r, p, qm::kGoStory);
            platform.pumpUntilPresented(1000);
            platform.killTimer(qm::kOpeningTimerId);
            clickFirstHotword(platform, r, p, hasty);
        }
    }

    std::vector<double> navigateMedians;
    std::vector<double> firstVisits; // the first build of each page: nothing cached yet
    const PageTimes* longest = nullptr;
    const PageTimes* slowest = nullptr;
    for (const PageTimes& page : pages) {
        navigateMedians.push_back(median(page.navigate));
        if (!page.navigate.empty()) {
            firstVisits.push_back(page.navigate.front());
        }
        if (longest == nullptr || page.contentHeight > longest->contentHeight) {
            longest = &page;
        }
        if (slowest == nullptr || median(page.navigate) > median(slowest->navigate)) {
            slowest = &page;
        }
    }

    // Letters typed into the first answer field of the book, and taken out again: from the
    // key to the frame presented, and what the frame copied.
    std::vector<double> typing;
    std::vector<double> typingBytes;
    for (int16_t p = 1; p <= r.book.text.paragraphCount && typing.empty(); ++p) {
        if (!qm::paragraphHasText(r.book, p)) {
            continue;
        }
        qm::GoToParagraph(r, p, qm::kGoStory);
        platform.pumpUntilPresented(1000);
        platform.killTimer(qm::kOpeningTimerId);
        r.state.pendingScreen = qm::kScreenNone;
        qm::SdlControlInfo info;
        if (!platform.controlInfo(platform.focusedControl(), &info) ||
            info.kind != qm::ControlKind::EditField) {
            continue;
        }
        for (int i = 0; i < 20 * rounds; ++i) {
            SDL_Event e{};
            if (i % 2 == 0) {
                e.type = SDL_TEXTINPUT;
                SDL_strlcpy(e.text.text, "w", sizeof e.text.text);
            } else {
                e.type = SDL_KEYDOWN;
                e.key.keysym.sym = SDLK_BACKSPACE;
            }
            SDL_PushEvent(&e);
            int64_t start = nowNs();
            platform.pumpUntilPresented(1000);
            typing.push_back(static_cast<double>(nowNs() - start) / 1e6);
            typingBytes.push_back(static_cast<double>(platform.lastFrameBytes()));
        }
    }
    qm::Rect client = platform.clientRect();
    int windowW = 0;
    int windowH = 0;
    SDL_GetWindowSize(platform.window(), &windowW, &windowH);
    double wholeKb = 4.0 * (client.right * client.bottom + windowW * windowH) / 1024;

    std::vector<double> fresh;
    std::vector<double> resumed;
    int16_t resumeAt = longest != nullptr ? longest->paragraph : qm::kBeginningParagraph;
    for (int i = 0; i < runs; ++i) {
        double a = startOnce({});
        double b = startOnce(savedStateAt(resumeAt));
        if (a >= 0) {
            fresh.push_back(a);
        }
        if (b >= 0) {
            resumed.push_back(b);
        }
    }

    std::printf("Quillmoor desktop reader: offscreen driver, software renderer, zoom %d%%\n\n",
                r.window.zoom);
    std::printf("Start-up, process start to first page presented (%zu runs each)\n", fresh.size());
    std::printf("  first run, opening screen      median %7.2f ms   max %7.2f ms\n", median(fresh),
                maximum(fresh));
    std::printf("  resumed at paragraph %-3d       median %7.2f ms   max %7.2f ms\n", resumeAt,
                median(resumed), maximum(resumed));
    std::printf("\nHotword click to next page presented (%zu clicks)\n", clicks.ms.size());
    std::printf("  all pages                      median %7.2f ms   max %7.2f ms   p99 %7.2f ms",
                median(clicks.ms), maximum(clicks.ms), percentile99(clicks.ms));
    std::printf("  (slowest: %d to %d)\n", clicks.slowestFrom, clicks.slowestTo);
    std::printf("  clicks that decoded a picture  %d of %zu (the page read first: the loop idle)\n",
                clicks.decoding, clicks.ms.size());
    if (r.window.zoom != qm::kZoomDefault) {
        std::printf("  clicks that scaled a picture   %d of %zu (the page read first)\n",
                    clicks.scaling, clicks.ms.size());
    }
    std::printf("  clicked at once, no idle time  median %7.2f ms   max %7.2f ms   p99 %7.2f ms\n",
                median(hasty.ms), maximum(hasty.ms), percentile99(hasty.ms));
    std::printf("  clicks that decoded a picture  %d of %zu (clicked at once)\n", hasty.decoding,
                hasty.ms.size());
    if (r.window.zoom != qm::kZoomDefault) {
        std::printf("  clicks that scaled a picture   %d of %zu (clicked at once)\n", hasty.scaling,
                    hasty.ms.size());
    }
    std::printf("\nBytes copied per frame (the page into the window's image, that onto the "
                "screen; a\nwhole window of %dx%d copies %.0f kB)\n",
                windowW, windowH, wholeKb);
    std::printf("  hotword click, page turned     median %7.1f kB  max %7.1f kB\n",
                median(clicks.bytes) / 1024, maximum(clicks.bytes) / 1024);
    std::printf("  a letter typed or taken out    median %7.1f kB  max %7.1f kB\n",
                median(typingBytes) / 1024, maximum(typingBytes) / 1024);
    std::printf(
        "\nA letter typed into an answer field, or taken out, to the frame presented (%zu)\n",
        typing.size());
    std::printf("  key to frame                   median %7.3f ms   max %7.3f ms   p99 %7.3f ms\n",
                median(typing), maximum(typing), percentile99(typing));
    std::printf("\nNavigation to page presented (%zu pages, %d rounds each)\n", pages.size(),
                rounds);
    std::printf("  median of the pages            median %7.2f ms   max %7.2f ms\n",
                median(navigateMedians), maximum(navigateMedians));
    std::printf("  first visit of each page       median %7.2f ms   max %7.2f ms\n",
                median(firstVisits), maximum(firstVisits));
    if (longest != nullptr) {
        std::printf("  longest page, paragraph %-3d    median %7.2f ms   first %7.2f ms   (%d "
                    "pixels high)\n",
                    longest->paragraph, median(longest->navigate), longest->navigate.front(),
                    longest->contentHeight);
    }
    if (slowest != nullptr) {
        std::printf("  slowest page, paragraph %-3d    median %7.2f ms\n", slowest->paragraph,
                    median(slowest->navigate));
    }
    bool ok = longest == nullptr || median(longest->navigate) < 16.0;
    std::printf("\nThe longest page turns in under 16 ms: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
