// The fits kept across visits: each entry is a header, the page's records, the script of its
// first pass and its text pool, one after the other in the store's bytes.

#include <cstring>

#include "page/pass_script.h"
#include "shell/reader.h"

namespace qm {

namespace {

// The records after the header start at a multiple of 8, as the store's bytes do.
struct alignas(8) KeptEntry {
    int32_t capacity; // bytes the entry may take where it lies
    Handle lightFont;
    Handle boldFont;
    int16_t poolCount;
    int16_t fitCount;
    int32_t scriptBytes; // 0: no script kept
};

constexpr int32_t kAlignment = 8;

int32_t entrySize(int32_t fitCount, int32_t scriptBytes, int32_t poolCount) {
    auto size = static_cast<int32_t>(sizeof(KeptEntry) + sizeof(FitRecord) * fitCount) +
                scriptBytes + poolCount;
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

FitRecord* entryFits(KeptEntry* entry) {
    return reinterpret_cast<FitRecord*>(entry + 1);
}

unsigned char* entryScript(KeptEntry* entry) {
    return reinterpret_cast<unsigned char*>(entryFits(entry) + entry->fitCount);
}

char* entryPool(KeptEntry* entry) {
    return reinterpret_cast<char*>(entryScript(entry) + entry->scriptBytes);
}

} // namespace

void clearKeptFits(KeptFits& kept) {
    std::memset(kept.offsets, 0xff, sizeof kept.offsets);
    kept.used = 0;
    kept.takenFor = -1;
    kept.scriptAt = -1;
    kept.scriptAdoptedFor = -1;
}

void forgetFits(Reader& r) {
    forgetLayout(r);
    clearKeptFits(r.keptFits);
}

void keepFits(Reader& r) {
    KeptFits& kept = r.keptFits;
    const LayoutMemo& memo = r.layoutMemo;
    const int16_t p = r.state.currentParagraph;
    if (p < 0 || p >= kKeptFitParagraphs) {
        return;
    }
    // A page that took its fits and measured nothing more, and replayed the script kept with
    // them (or has none to keep), leaves its entry as it is.
    const int32_t scriptBytes = keptScriptSize(r);
    const bool unchanged = kept.takenFor == p && kept.measuredThen == memo.measured &&
                           (kept.scriptAdoptedFor == p || scriptBytes == 0);
    kept.takenFor = -1;
    kept.scriptAdoptedFor = -1;
    if (unchanged && kept.offsets[p] >= 0) {
        return;
    }
    const int32_t last = kept.offsets[p];
    kept.offsets[p] = -1;
    // Only records the whole pass made, on the page as it stands.
    if (memo.off != 0 || memo.count > kKeptFitRecords || memo.cursor > memo.count ||
        memo.revision != r.displayList.revision || memo.lightFont != r.window.lightFont ||
        memo.boldFont != r.window.boldFont) {
        return;
    }
    const int32_t size = entrySize(memo.count, scriptBytes, r.textPool.count);
    // A page whose text changes from visit to visit takes the place of its last entry where
    // it fits there, so that the store does not fill with old entries.
    int32_t at = kept.used;
    int32_t capacity = size;
    if (last >= 0 && reinterpret_cast<KeptEntry*>(kept.bytes + last)->capacity >= size) {
        at = last;
        capacity = reinterpret_cast<KeptEntry*>(kept.bytes + last)->capacity;
    } else if (kept.used + size > kKeptFitBytes) {
        clearKeptFits(kept);
        ++kept.emptied;
        at = 0;
    }
    auto* entry = reinterpret_cast<KeptEntry*>(kept.bytes + at);
    entry->capacity = capacity;
    entry->lightFont = r.window.lightFont;
    entry->boldFont = r.window.boldFont;
    entry->poolCount = r.textPool.count;
    entry->fitCount = memo.count;
    entry->scriptBytes = scriptBytes;
    std::memcpy(entryFits(entry), memo.fits, sizeof(FitRecord) * static_cast<size_t>(memo.count));
    if (scriptBytes > 0) {
        writeKeptScript(r, entryScript(entry));
    }
    std::memcpy(entryPool(entry), r.textPool.chars, static_cast<size_t>(r.textPool.count));
    kept.offsets[p] = at;
    if (at == kept.used) {
        kept.used += size;
    }
}

void takeKeptFits(Reader& r) {
    KeptFits& kept = r.keptFits;
    LayoutMemo& memo = r.layoutMemo;
    const int16_t p = r.state.currentParagraph;
    kept.takenFor = -1;
    kept.scriptAt = -1;
    if (memo.off != 0 || p < 0 || p >= kKeptFitParagraphs || kept.offsets[p] < 0) {
        return;
    }
    auto* entry = reinterpret_cast<KeptEntry*>(kept.bytes + kept.offsets[p]);
    if (entry->lightFont != r.window.lightFont || entry->boldFont != r.window.boldFont ||
        entry->poolCount != r.textPool.count ||
        std::memcmp(entryPool(entry), r.textPool.chars, static_cast<size_t>(entry->poolCount)) !=
            0) {
        return;
    }
    std::memcpy(memo.fits, entryFits(entry),
                sizeof(FitRecord) * static_cast<size_t>(entry->fitCount));
    memo.count = entry->fitCount;
    ++kept.taken;
    kept.takenFor = p;
    kept.measuredThen = memo.measured;
    if (entry->scriptBytes > 0) {
        kept.scriptAt = static_cast<int32_t>(entryScript(entry) - kept.bytes);
        kept.scriptRevision = r.displayList.revision;
    }
}

} // namespace qm
