// Items and restart points: the story's variables and the places it can go back to.

#include <cstring>

#include "book/book.h"

namespace qm {

// Copies a book's item and restart point definitions into the changeable story state, then saves
// and brings back the items for each restart point. initStoryState comes first, because it sets
// the counts that bound the loops and index checks of the other functions. A save fills the
// snapshot row of one restart point, and a restore copies that row back into the items and returns
// the point's paragraph index.
void initStoryState(StoryState& story, const Book& book) {
    // Also zeroes the snapshots and the slots past the counts, which the loops below do not fill.
    std::memset(&story, 0, sizeof story);
    int16_t items = book.itemCount < kMaxItems ? book.itemCount : kMaxItems;
    for (int16_t i = 0; i < items; ++i) {
        const ItemDefinition& d = book.items[i];
        story.items[i] = Item{d.name, 0, 0, d.stateCount, d.paragraphIndex, d.stateNames};
    }
    // A negative count copies nothing and is stored as 0.
    story.itemCount = items < 0 ? 0 : items;
    int16_t points =
        book.restartPointCount < kMaxRestartPoints ? book.restartPointCount : kMaxRestartPoints;
    for (int16_t p = 0; p < points; ++p) {
        const RestartPointDefinition& d = book.restartPoints[p];
        story.restartPoints[p] = RestartPoint{d.title, 0, d.paragraphIndex};
    }
    story.restartPointCount = points < 0 ? 0 : points;
}

void resetItems(StoryState& story) {
    for (int16_t i = 0; i < story.itemCount; ++i) {
        story.items[i].value = 0;
        story.items[i].held = 0;
    }
}

void resetRestartPoints(StoryState& story) {
    for (int16_t p = 0; p < story.restartPointCount; ++p) {
        story.restartPoints[p].saved = 0;
    }
}

void saveRestartPoint(StoryState& story, int16_t r, int16_t currentParagraph) {
    if (r < 0 || r >= story.restartPointCount) {
        return;
    }
    story.restartPoints[r].saved = 1;
    // The index is one below the paragraph number: paragraph 12 is stored as 11.
    story.restartPoints[r].paragraphIndex = static_cast<int16_t>(currentParagraph - 1);
    for (int16_t i = 0; i < story.itemCount; ++i) {
        story.restartSnapshots[r][i] = ItemSnapshot{story.items[i].held, story.items[i].value};
    }
}

int16_t restoreRestartPoint(StoryState& story, int16_t r) {
    if (r < 0 || r >= story.restartPointCount) {
        return -1;
    }
    for (int16_t i = 0; i < story.itemCount; ++i) {
        story.items[i].held = story.restartSnapshots[r][i].held;
        story.items[i].value = story.restartSnapshots[r][i].value;
    }
    return story.restartPoints[r].paragraphIndex;
}

bool itemHasStateName(const StoryState& story, int16_t i, uint8_t value) {
    // With three states, values 0 to 2 pass.
    return i >= 0 && i < story.itemCount && story.items[i].stateNames != nullptr &&
           value < story.items[i].stateCount;
}

}  // namespace qm
