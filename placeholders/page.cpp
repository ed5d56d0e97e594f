/*
 * Every call here returns at once: nothing is drawn, laid out or scrolled, and fitText leaves its
 * buffer and both reference arguments as the caller set them.
 */
#include "shell/reader.h"

namespace qm {

void drawHotwordButton(Reader&, int32_t, Surface, Rect) {}
bool editFieldKey(Reader&, int32_t, int32_t) { return false; }
void destroyPageControls(Reader&) {}
int32_t fitText(Reader&, char*, const char*, int32_t&, int32_t&, Handle) { return 0; }
void flushLine(Reader&) {}
void paintPage(Reader&) {}
void rebuildPage(Reader&) {}
void layOutPage(Reader&) {}
int32_t scrollPage(Reader&, int32_t) { return 0; }
void setPageHeight(Reader&, int32_t) {}

}  // namespace qm
