// The reader the fuzz targets drive: the Quillmoor book compiled from its source, and a
// fresh reader on a fresh headless platform for every input.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/compiler.h"

namespace qm::fuzz {

// The Quillmoor book, compiled once from its source in the repository.
inline const bookc::CompiledBook& quillmoorBook() {
    static const bookc::CompiledBook* book = [] {
        auto* b = new bookc::CompiledBook;
        std::vector<bookc::Diagnostic> diagnostics;
        if (!bookc::compileBookFile(QM_SOURCE_DIR "/book/quillmoor.book", *b, diagnostics)) {
            std::fprintf(stderr, "fuzz: the Quillmoor book does not compile\n");
            for (const bookc::Diagnostic& d : diagnostics) {
                std::fprintf(stderr, "%s\n", d.toString().c_str());
            }
            std::abort();
        }
        return b;
    }();
    return *book;
}

// FNV-1a: the choices a driver makes (which hotword, which answer) follow from its input,
// so that every run of an input takes the same road.
inline uint32_t inputHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

// A fresh reader on a fresh headless platform. Every picture of the book's table loads,
// at the size of a story picture, and so do the icon-bar pictures.
class Session {
  public:
    explicit Session(const Book& book) : platform_(std::make_unique<HeadlessPlatform>()) {
        for (int32_t i = 0; i < book.pictureCount; ++i) {
            catalog_.push_back(BitmapResource{book.pictures[i].bitmapId, 320, 260});
        }
        for (uint16_t id = kIconRestart; id <= kIconNextDisabled; ++id) {
            catalog_.push_back(BitmapResource{id, 40, 22});
        }
        platform_->setBitmapCatalog(catalog_.data(), static_cast<int32_t>(catalog_.size()));
        reader_ = std::make_unique<Reader>(book, *platform_);
    }

    HeadlessPlatform& platform() { return *platform_; }
    Reader& reader() { return *reader_; }

    // The main window as the program makes it on a 768-pixel screen (a 520 by 700 frame),
    // with its two page fonts and its measured default font, but without the icon bar, and
    // with the reader as the window's event sink. No page is pending.
    void openPage() {
        HeadlessPlatform& p = *platform_;
        Reader& r = *reader_;
        p.createMainWindow("Quillmoor", Rect{20, 0, 540, 700}, "&Menu", nullptr, 0);
        Rect client = p.clientRect();
        r.window.clientRect = client;
        r.window.pageRect = Rect{0, 0, client.right, client.bottom - ICON_BAR_HEIGHT};
        r.window.lightFont = p.createFont(-21, 300);
        r.window.boldFont = p.createFont(-21, 700);
        TextMetrics metrics = p.defaultFontMetrics();
        r.layout.fontHeight = metrics.height;
        r.layout.averageCharWidth = metrics.averageCharWidth;
        r.layout.tabUnit = 2 * metrics.averageCharWidth;
        r.layout.lineHeight = metrics.height;
        r.layout.rightLimit = r.window.pageRect.right - kRightMargin;
        r.saved.bytes[kSavedSound] = 1;
        r.state.rebuildRequested = 0;
        r.state.pendingScreen = kScreenNone;
        p.setEventSink(&r);
        setPageHeight(r, client.bottom);
    }

  private:
    std::vector<BitmapResource> catalog_; // outlives the platform that reads it
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<Reader> reader_;
};

// The core allocates nothing. The fuzz programs count the heap allocations that the
// reader's thread makes while a step of the core runs (fuzz_target.h installs the hook that
// counts them); where no hook is installed the count stays 0.
struct AllocationCount {
    bool counting = false;
    int64_t count = 0;
};

inline AllocationCount& allocationCount() {
    static AllocationCount count;
    return count;
}

// Runs one step of the core (a call into the reader, directly or through the platform) and
// adds a line to `out` when the step allocated.
template <class Step> void coreStep(std::string& out, const std::string& where, Step&& step) {
    AllocationCount& a = allocationCount();
    int64_t before = a.count;
    a.counting = true;
    step();
    a.counting = false;
    if (a.count != before) {
        out +=
            where + ": the core made " + std::to_string(a.count - before) + " heap allocations\n";
    }
}

} // namespace qm::fuzz
