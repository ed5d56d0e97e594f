/*
 * Starting up here ends in failure with exit code 1, and the event handlers ignore their
 * arguments, both key handlers reporting false.
 */
#include "shell/reader.h"

namespace qm {

const MenuItem kMainMenu[] = {{IDM_EXIT, "&Exit"}};
const int32_t kMainMenuCount = 1;

// exitCode is written without a null test, so the caller must pass a valid pointer.
bool startUp(Reader&, int32_t* exitCode) {
    *exitCode = 1;
    return false;
}
int32_t shutDown(Reader&) { return 0; }
void createMainWindow(Reader&) {}

void Reader::onCreate() {}
void Reader::onSize(int32_t, int32_t) {}
void Reader::onPaint() {}
void Reader::onCommand(uint32_t, uint32_t) {}
bool Reader::onKeyDown(int32_t) { return false; }
bool Reader::onEditKey(int32_t, int32_t) { return false; }
void Reader::onTimer(int32_t) {}
void Reader::onVScroll(int32_t) {}
void Reader::onDrawItem(int32_t, Surface, Rect) {}
void Reader::onSizing(Rect*) {}
void Reader::onDestroy() {}

}  // namespace qm
