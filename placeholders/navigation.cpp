/*
 * Nothing here changes the reader; compareAnswer ignores both strings and returns 1 for any pair,
 * equal ones included.
 */
#include "shell/reader.h"

namespace qm {

void ShowSpecialScreen(Reader&, int32_t) {}
void GoToParagraph(Reader&, int16_t, int32_t) {}
void VisitParagraph(Reader&, int16_t) {}
void RunSpecialScreen(Reader&) {}
void UpdateIconBar(Reader&, int32_t, int32_t, int32_t) {}
void OpeningTimerStep(Reader&) {}
void chooseHotword(Reader&, uint32_t, const char*) {}
int32_t compareAnswer(const char*, const char*) { return 1; }

}  // namespace qm
