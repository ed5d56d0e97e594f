// The pages the reader composes itself: the opening screens, help, about, sound
// settings, hints, and the inventory.
#pragma once

#include <cstdint>

#include "book/book.h"

namespace qm {

struct Reader;

struct ScreenState {
    int16_t soundCheckBox;                 // button index of the Sound check box
    int16_t readToMeCheckBox;              // button index of the "Read to me" box, -1 for none
    int16_t inventoryButtons[kMaxItems];   // control identifier per item, -1 for none
};

void composePresentsScreen(Reader& r);
void composeTitleScreen(Reader& r);
void composeBookInfoScreen(Reader& r);
void composeHelpScreen(Reader& r);
void composeAboutScreen(Reader& r);
void composeSoundSettingsScreen(Reader& r);
void composeHintsPage(Reader& r);

void composeInventoryPage(Reader& r);
void openInventoryItem(Reader& r, uint32_t controlId);

}  // namespace qm
