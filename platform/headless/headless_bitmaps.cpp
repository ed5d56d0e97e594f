// The headless platform's bitmaps: the catalogue of picture resources, and bitmaps loaded,
// measured, drawn and deleted, each call recorded.

#include <algorithm>

#include "platform/headless/headless.h"

namespace qm {

// ---- Bitmaps ------------------------------------------------------------------------------

void HeadlessPlatform::setBitmapCatalog(const BitmapResource* list, int32_t count) {
    // Only the pointer is kept, and catalogEntry hands out addresses inside this array, so the
    // list must outlive its use here.
    catalog_ = list;
    catalogCount_ = count;
    if (!catalogIndex_) {
        catalogIndex_.reset(new int32_t[kCatalogIndexSize]);
    }
    // Clearing the whole index first makes identifiers of an earlier catalogue miss instead of
    // pointing into the new one.
    std::fill(catalogIndex_.get(), catalogIndex_.get() + kCatalogIndexSize, -1);
    // Running backwards lets a lower position overwrite a higher one: with identifiers 7, 9, 7,
    // slot 7 gets 2 and then 0, so the entry at 0 is found.
    for (int32_t i = count - 1; i >= 0; --i) { // the first entry of an identifier counts
        catalogIndex_[list[i].id] = i;
    }
}

const BitmapResource* HeadlessPlatform::catalogEntry(uint16_t resourceId) const {
    if (catalogCount_ <= 0 || !catalogIndex_) {
        return nullptr;
    }
    int32_t index = catalogIndex_[resourceId];
    return index >= 0 ? &catalog_[index] : nullptr;
}

void HeadlessPlatform::changeBitmapLater(uint16_t id, int32_t afterLoads, int32_t width,
                                         int32_t height) {
    changedId_ = id;
    // With afterLoads 2, the next two loads of this identifier are ordinary and the third is
    // changed. The countdown then stays at 0, so later loads are changed as well; a negative
    // argument acts as 0.
    changeCountdown_ = afterLoads < 0 ? 0 : afterLoads;
    changedSize_ = Size{width, height};
}

Handle HeadlessPlatform::loadBitmap(uint16_t resourceId) {
    Call& c = record(CallKind::LoadBitmap);
    c.id = resourceId;
    bool changed = false;
    if (changeCountdown_ >= 0 && resourceId == changedId_) {
        if (changeCountdown_ == 0) {
            changed = true;
        } else {
            --changeCountdown_;
        }
    }
    // A changed load does not consult the catalogue: its size alone decides, so a width or height
    // of 0 or less makes the load fail. The failed attempt stays in the call log.
    if (changed ? changedSize_.width <= 0 || changedSize_.height <= 0
                : catalogEntry(resourceId) == nullptr) {
        return 0;
    }
    // Handles are not reused until the table is full (so that a double delete is caught);
    // then the dead slots are used again.
    int32_t slot = bitmapCount_;
    if (slot >= kMaxBitmaps) {
        slot = -1;
        for (int32_t i = 0; i < kMaxBitmaps; ++i) {
            // The search starts just after the slot reused last and wraps round, so a slot freed a
            // moment ago is not taken again while other dead ones come before it.
            int32_t k = (bitmapReuse_ + i) % kMaxBitmaps;
            if (!bitmapAlive_[k]) {
                slot = k;
                break;
            }
        }
        if (slot < 0) {
            return 0;
        }
        bitmapReuse_ = (slot + 1) % kMaxBitmaps;
    } else {
        ++bitmapCount_;
    }
    bitmapIds_[slot] = resourceId;
    bitmapAlive_[slot] = true;
    // Only the flag is kept per slot. bitmapSize reads changedSize_ when asked, so a later
    // changeBitmapLater also alters the size of changed bitmaps already loaded.
    bitmapChanged_[slot] = changed;
    c.handle = slot + 1;
    return slot + 1;
}

bool HeadlessPlatform::bitmapSize(Handle bitmap, Size* size) {
    // A handle is its slot plus 1, which keeps 0 free for "none"; bitmapCount_ counts the slots
    // ever used, not the bitmaps alive.
    if (bitmap <= 0 || bitmap > bitmapCount_ || !bitmapAlive_[bitmap - 1]) {
        return false;
    }
    if (bitmapChanged_[bitmap - 1]) {
        *size = changedSize_;
        return true;
    }
    // The size comes from the catalogue set now, so replacing the catalogue can change the answer
    // for a loaded bitmap or make it fail.
    const BitmapResource* entry = catalogEntry(bitmapIds_[bitmap - 1]);
    if (entry == nullptr) {
        return false;
    }
    *size = Size{entry->width, entry->height};
    return true;
}

void HeadlessPlatform::drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y,
                                  int32_t width, int32_t height) {
    Call& c = record(CallKind::DrawBitmap);
    c.surface = surface;
    c.handle = bitmap;
    // A slot keeps its identifier after deletion, so drawing a deleted bitmap is still recorded
    // with the identifier it had.
    c.id = (bitmap > 0 && bitmap <= bitmapCount_) ? bitmapIds_[bitmap - 1] : 0;
    c.rect = Rect{x, y, x + width, y + height};
}

void HeadlessPlatform::deleteBitmap(Handle bitmap) {
    Call& c = record(CallKind::DeleteBitmap);
    c.handle = bitmap;
    if (bitmap <= 0 || bitmap > bitmapCount_) {
        return;
    }
    c.id = bitmapIds_[bitmap - 1];
    // Only a handle that was once given out counts as a double delete; 0 and handles out of range
    // have returned above.
    if (!bitmapAlive_[bitmap - 1]) {
        ++doubleDeletes_;
        return;
    }
    bitmapAlive_[bitmap - 1] = false;
}

void HeadlessPlatform::expectBitmaps(const uint16_t* resourceIds, int32_t count) {
    // Kept apart from the call log, which the page's drawing tests read call by call.
    expectedCount_ = resourceIds == nullptr ? 0 : std::clamp(count, 0, kMaxExpectedBitmaps);
    // A null list has set the count to 0, so this copies an empty range.
    std::copy(resourceIds, resourceIds + expectedCount_, expected_);
    ++hintCount_;
    // The hint is not in the call log itself, so logCount_ is kept to place it among the recorded
    // calls.
    hintAtCall_ = logCount_;
}

int32_t HeadlessPlatform::aliveBitmaps() const {
    int32_t n = 0;
    for (int32_t i = 0; i < bitmapCount_; ++i) {
        n += bitmapAlive_[i] ? 1 : 0;
    }
    return n;
}

} // namespace qm
