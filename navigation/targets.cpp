// The Next and Prev targets, set while a page is built and shown by the icon bar.

#include "shell/reader.h"

namespace qm {

void SetNextParagraph(Reader& r, int16_t index) {
    r.state.nextTarget = NavTarget{kTargetParagraph, index};
}

void SetPrevParagraph(Reader& r, int16_t index) {
    r.state.prevTarget = NavTarget{kTargetParagraph, index};
}

void SetPrevScreen(Reader& r, int32_t screen) {
    r.state.prevTarget = NavTarget{kTargetScreen, static_cast<int16_t>(screen)};
}

void FollowTarget(Reader& r, NavTarget target) {
    if (target.kind == kTargetParagraph) {
        GoToParagraph(r, static_cast<int16_t>(target.value + 1), kGoFollow);
    } else if (target.kind == kTargetScreen) {
        ShowSpecialScreen(r, target.value);
    }
}

} // namespace qm
