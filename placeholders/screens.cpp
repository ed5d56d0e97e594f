/*
 * Each composer returns without adding anything to the reader, and openInventoryItem ignores the
 * number it is given.
 */
#include "shell/reader.h"

namespace qm {

void composePresentsScreen(Reader&) {}
void composeTitleScreen(Reader&) {}
void composeBookInfoScreen(Reader&) {}
void composeHelpScreen(Reader&) {}
void composeAboutScreen(Reader&) {}
void composeSoundSettingsScreen(Reader&) {}
void composeHintsPage(Reader&) {}
void composeInventoryPage(Reader&) {}
void openInventoryItem(Reader&, uint32_t) {}

}  // namespace qm
