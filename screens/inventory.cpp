// The inventory page: the item named "Character" on a line of its own, then every held
// item with its state; choosing an item opens its own paragraph as a side trip.

#include <cstring>

#include "shell/reader.h"

namespace qm {

namespace {

constexpr const char* kCharacter = "Character";

int16_t inventoryItemCount(const Reader& r) {
    return r.story.itemCount < kMaxItems ? r.story.itemCount : static_cast<int16_t>(kMaxItems);
}

bool isCharacter(const Item& item) {
    return item.name != nullptr && std::strcmp(item.name, kCharacter) == 0;
}

const char* itemName(const Item& item) {
    return item.name != nullptr ? item.name : "";
}

// The name of the item's current state, or null when its value names none of its states
// (an item without states, or a value from outside that lies beyond them).
const char* stateName(const Reader& r, int16_t i) {
    const Item& item = r.story.items[i];
    return itemHasStateName(r.story, i, item.value) ? item.stateNames[item.value] : nullptr;
}

} // namespace

void composeInventoryPage(Reader& r) {
    int16_t count = inventoryItemCount(r);
    int16_t characterIndex = -1;
    for (int16_t i = 0; i < count; ++i) {
        const Item& item = r.story.items[i];
        if (!isCharacter(item)) {
            r.screens.inventoryButtons[i] = -1;
            continue;
        }
        addText(r, "You are : ");
        // Without a state name to show, the button carries the item's own name.
        const char* state = stateName(r, i);
        r.screens.inventoryButtons[i] =
            addHotwordTextButton(r, state != nullptr ? state : itemName(item));
        addLineBreak(r);
        characterIndex = i;
    }

    addText(r, "You have the following items");
    for (int16_t i = 0; i < count; ++i) {
        const Item& item = r.story.items[i];
        if (item.held != 1 || i == characterIndex) {
            continue;
        }
        addLineBreak(r);
        r.screens.inventoryButtons[i] = addHotwordTextButton(r, itemName(item));
        if (const char* state = stateName(r, i)) {
            addText(r, " : ");
            addText(r, state);
        }
    }
}

void openInventoryItem(Reader& r, uint32_t controlId) {
    auto id = static_cast<int16_t>(controlId & 0xFFFFu);
    int16_t count = inventoryItemCount(r);
    for (int16_t i = 0; i < count; ++i) {
        // -1 marks an item without a button: no command carries it.
        if (r.screens.inventoryButtons[i] != -1 && r.screens.inventoryButtons[i] == id) {
            VisitParagraph(r, r.story.items[i].paragraphIndex);
            return;
        }
    }
}

} // namespace qm
