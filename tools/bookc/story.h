// The shape of a book's story: what every page offers, where each choice leads and under
// which condition, which pages can be reached, and which end the story. `bookc check`,
// `bookc map` and `bookc play --random` are built on it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/bookc/compiler.h"

namespace bookc {

// One destination of a choice.
struct Branch {
    int32_t index = 0; // the paragraph index the markup wrote (the paragraph is index + 1)
    std::string label; // what selects it: "1-10 of 20", "\"yes\"", "anything else"; or ""
};

// One way on from a page: a hotword (a button or an answer field), or the Next or Prev icon.
struct StoryChoice {
    char kind = 'M';     // the hotword's kind (M g m N Q R L d S u), or 'n' / 'p': Next, Prev
    std::string label;   // the button's label; "picture N" for a picture button
    int16_t subject = 0; // N Q R: the item; u: the restart point
    int32_t amount = 0;  // R: the state it sets (as the markup wrote it)
    std::vector<Branch> branches; // u: the paragraphs where its restart point can be recorded
    int line = 0;
    std::string command;   // the command between '<' and '>'
    std::string condition; // in words, the conditions it stands under; "" when none
    std::string brief;     // the same, short: "if A", "else if B", "else"
};

// One command of a paragraph, as the scanner collects it, with what running it alone on a
// reader showed.
struct StoryCommand {
    std::string text; // between '<' and '>'
    int line = 0;
    std::string condition;             // in words, the conditions it stands under; "" when none
    std::vector<std::string> messages; // the message boxes the reader showed
};

struct StoryPage {
    int16_t number = 0;
    int line = 0; // of its @paragraph
    std::string heading;
    bool empty = false;       // given with no text
    bool conditional = false; // it has O, o, E or u commands
    std::vector<StoryCommand> commands;
    std::vector<StoryChoice> choices;
    int hotwordCommands = 0;            // hotword commands, whatever the conditions
    std::set<int16_t> itemsTaken;       // N (at once or chosen)
    std::set<int16_t> restartsRecorded; // s
    std::set<int16_t> picturesShown;    // picture rows, buttons included
    std::set<int16_t> soundsPlayed;     // sound rows
    bool ending = false;  // every way on leads back to the beginning or the restart page
    bool deadEnd = false; // no way on at all
};

struct StoryModel {
    std::vector<StoryPage> pages; // in source order
    std::map<int16_t, size_t> byNumber;
    std::set<int16_t> reachable;     // paragraph numbers the reader can get to
    std::set<int16_t> alongTheStory; // those it can get to on the story path, not aside
    std::vector<bool> itemCanBeHeld;
    std::set<int16_t> picturesUsed; // header pictures included
    std::set<int16_t> soundsUsed;

    const StoryPage* page(int16_t number) const;
};

// The pages that have a fixed role (2 to 7) or belong to an item.
bool isFixedPage(int16_t number);

// Runs every command of every paragraph alone on a reader of its own (whatever the
// conditions around it, with every restart point recorded) and puts the story together.
StoryModel analyseStory(const CompiledBook& book);

// A condition in words, with the items' names and states ("Lantern held and Lantern is
// burning bright"); the condition's own text when it is not well formed.
std::string describeCondition(const CompiledBook& book, const std::string& condition);

} // namespace bookc
