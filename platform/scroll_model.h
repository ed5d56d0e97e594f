// A vertical scroll bar's own state and clamping, shared by the backends that have no
// native scroll bar to do it for them.
#pragma once

#include "platform/platform.h"

namespace qm {

class ScrollModel {
public:
    // Applies the fields named by mask, then clamps the position into its range.
    void set(const ScrollInfo& info, uint32_t mask);
    ScrollInfo get() const { return info_; }
    void setTrackPosition(int32_t position) { info_.trackPosition = position; }
    // The largest position the bar can take.
    int32_t maximumPosition() const;
    // A bar whose range fits in its page has nothing to scroll; with kScrollDisableNoScroll
    // it is then shown disabled.
    bool canScroll() const;
    bool disableNoScroll() const { return disableNoScroll_; }

private:
    ScrollInfo info_{0, 100, 0, 0, 0};
    bool disableNoScroll_ = false;
};

}  // namespace qm
