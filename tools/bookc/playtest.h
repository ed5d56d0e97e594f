// `bookc play --random`: many playthroughs of a book at random, on the reader itself, and
// what they reached, where they ended and every message they met.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/bookc/compiler.h"
#include "tools/bookc/story.h"

namespace bookc {

struct RandomPlayOptions {
    int games = 1;
    uint64_t seed = 0;
    int steps = 500;        // choices a game makes at most
    int16_t start = 2;      // the paragraph every game starts at
    int sideTripOneIn = 10; // a choice is a side trip (inventory, menu page) once in so many
    int threads = 1;        // the games are shared among so many readers at once
};

// A game and the choices it made, as `bookc play` takes them, to see it again.
struct Replay {
    int game = 0;            // from 1
    int step = 0;            // the choice after which it happened; 0: the first page
    uint32_t readerSeed = 0; // the reader's random generator at the start of the game
    std::vector<std::string> choices;
};

struct PageReach {
    long visits = 0; // every time the page was built
    int games = 0;   // the games that built it at least once
};

struct MessageSeen {
    std::string text;
    int16_t paragraph = 0; // the page on show when it appeared
    long count = 0;
    int games = 0;
    Replay first;
};

// A game that could go no further: a page with no way on, or a choice that built no page.
struct Stuck {
    int16_t paragraph = 0;
    std::string why;
    int games = 0;
    Replay first;
};

struct RandomPlayReport {
    int games = 0;
    int ended = 0;   // reached an ending
    int atLimit = 0; // made the most choices allowed
    long steps = 0;
    std::map<int16_t, PageReach> pages;
    std::map<int16_t, int> endings;    // every ending of the book, with the games that ended there
    std::vector<int16_t> neverReached; // pages with text no game built
    std::vector<MessageSeen> messages;
    std::vector<Stuck> stuck;
};

RandomPlayReport playRandomly(const CompiledBook& book, const StoryModel& model,
                              const RandomPlayOptions& options);

// The report as text; `path` is the book as it was named, for the replays.
std::string describeRandomPlay(const CompiledBook& book, const StoryModel& model,
                               const RandomPlayReport& report, const RandomPlayOptions& options,
                               const std::string& path);

} // namespace bookc
