/*
 * Merges masked updates into the stored bar state, then re-clamps the position on each call, so a
 * shrunken range pulls it back.
 */
#include "platform/scroll_model.h"

namespace qm {

void ScrollModel::set(const ScrollInfo& info, uint32_t mask) {
    if (mask & kScrollRange) {
        info_.minimum = info.minimum;
        info_.maximum = info.maximum;
    }
    // Runs after the range so the page is capped against the new span.
    if (mask & kScrollPage) {
        int32_t page = info.page < 0 ? 0 : info.page;
        int32_t span = info_.maximum - info_.minimum + 1;
        info_.page = page > span ? span : page;
    }
    if (mask & kScrollPos) {
        info_.position = info.position;
    }
    // Sticks: later calls without this bit leave it on.
    if (mask & kScrollDisableNoScroll) {
        disableNoScroll_ = true;
    }
    int32_t top = maximumPosition();
    if (info_.position > top) {
        info_.position = top;
    }
    if (info_.position < info_.minimum) {
        info_.position = info_.minimum;
    }
}

int32_t ScrollModel::maximumPosition() const {
    // Range 0 to 100 with page 10 gives 100 - 9 = 91.
    int32_t page = info_.page > 0 ? info_.page - 1 : 0;
    int32_t top = info_.maximum - page;
    return top < info_.minimum ? info_.minimum : top;
}

bool ScrollModel::canScroll() const { return maximumPosition() > info_.minimum; }

}  // namespace qm
