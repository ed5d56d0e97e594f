/*
 * The calls here leave the reader untouched: commands report true, numbers and conditions come out
 * as 0.
 */
#include "shell/reader.h"

namespace qm {

void scanParagraph(Reader&, const char*) {}
void closeHeading(Reader&) {}
bool executeCommand(Reader&) { return true; }
void skipTo(Reader&, char) {}
int32_t readNumber(Reader&) { return 0; }
uint8_t evaluateCondition(Reader&) { return 0; }

}  // namespace qm
