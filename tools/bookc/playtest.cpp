// `bookc play --random`: playthroughs at random on the reader's own main window.

#include "tools/bookc/playtest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <sstream>
#include <thread>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/preview.h"

namespace bookc {

namespace {

// The walk's own random numbers (splitmix64), the same on every machine; the reader's
// chance hotwords roll the reader's own generator.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        // Adding an odd constant takes the state through every 64-bit value before one repeats.
        // The mixing below works on a copy and does not feed back, so any seed will do, zero
        // included.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n - 1, each as likely.
    uint64_t below(uint64_t n) {
        // The limit is a multiple of n, and draws at or above it are thrown away, as a bare
        // remainder would favour the low values. In eight bits with n = 10 the limit would be 250,
        // and 250 to 255 would be drawn again. n must not be zero; the callers see to that.
        uint64_t limit = UINT64_MAX - UINT64_MAX % n;
        uint64_t v = next();
        while (v >= limit) {
            v = next();
        }
        return v % n;
    }

  private:
    uint64_t state_;
};

// The replays' seeds are drawn below this (`bookc play --seed` takes up to 4294967295); it
// stays, so that a seed of `play --random` plays the games it always played.
constexpr uint32_t kReaderSeeds = 1000000000;
const char* const kWrongWords[] = {"xyzzy", "qwerty", "zzz", "mumble", "q"};

bool isCharacter(const qm::Item& item) {
    return item.name != nullptr && std::strcmp(item.name, "Character") == 0;
}

// One way on from the page on show.
struct Option {
    std::string choice;  // as `bookc play` takes it; for a field, its identifier alone
    int16_t record = -1; // an answer field's hotword record
};

// One walker with its own reader. run() seeds and plays its games; play() loops over waysOn() and
// act() until the page is an ending, the steps run out or the game is stuck; pageBuilt(),
// messages() and stuck() write what happened into report_. replay_ grows with each choice, so a
// copy taken at any moment holds the way to that point. The book, the model and the options are
// kept by reference and must outlive the walk.
class Walk {
  public:
    Walk(const CompiledBook& book, const StoryModel& model, const RandomPlayOptions& options)
        : book_(book), model_(model), options_(options), random_(0), session_(book) {
        session_.platform().confirmAnswer = true;
    }

    // Plays the games first, first + stride... up to the last; each game's choices come
    // from its own numbers, so that the games are the same whoever plays them.
    RandomPlayReport run(int first, int stride) {
        for (int game = first; game <= options_.games; game += stride) {
            // The seed is put through the generator before the game number is added. A plain sum
            // would make game 2 of seed 1 the same as game 1 of seed 2, since both give 3.
            random_ = Random(Random(options_.seed).next() + static_cast<uint64_t>(game));
            play(game);
            ++report_.games;
        }
        return report_;
    }

  private:
    void play(int game) {
        qm::Reader& r = session_.reader();
        qm::HeadlessPlatform& platform = session_.platform();
        // The reader's seed is the first number drawn, so it depends on the run's seed and the
        // game number alone. Step 0 stands for messages shown while the start page is built.
        replay_ = Replay{game, 0, static_cast<uint32_t>(random_.below(kReaderSeeds)), {}};
        seenThisGame_.clear();
        messagesThisGame_.clear();
        platform.clearLog();
        // The session is opened once; later games put the same reader back to its start by hand.
        // State that play can change has to be reset in the other branch, or a game would depend
        // on the ones before it and its replay line would go another way.
        if (!opened_) {
            PreviewOptions start;
            start.seeded = true;
            start.seed = replay_.readerSeed;
            session_.apply(start);
            session_.open(options_.start);
            opened_ = true;
        } else {
            // A new game, as a fresh reader starts one.
            qm::resetItems(r.story);
            qm::resetRestartPoints(r.story);
            for (int16_t i = 0; i < r.story.restartPointCount; ++i) {
                r.story.restartPoints[i].paragraphIndex = r.book.restartPoints[i].paragraphIndex;
                std::memset(r.story.restartSnapshots[i], 0, sizeof r.story.restartSnapshots[i]);
            }
            r.scanner.headingCapture = 0;
            r.layout.layoutBold = 0;
            // Set before the start page is built, so that whatever the reader rolls there already
            // comes from this game's seed.
            r.random.state = replay_.readerSeed;
            r.random.randomSeeded = 1;
            r.state.pendingScreen = qm::kScreenNone;
            qm::GoToParagraph(r, options_.start, qm::kGoStory);
        }
        pageBuilt(-1, 0);

        for (int step = 1;; ++step) {
            // Asked before the step limit, so a game whose last permitted choice leads to an
            // ending counts as ended. A start page that is itself an ending ends the game after no
            // choices.
            if (endsHere()) {
                ++report_.ended;
                ++report_.endings[r.state.currentParagraph];
                return;
            }
            if (step > options_.steps) {
                ++report_.atLimit;
                return;
            }
            // A step is one turn of this loop: a side trip to an item can add two choices to the
            // replay but counts once here and in report_.steps.
            replay_.step = step;
            ++report_.steps;
            std::vector<Option> options = waysOn();
            if (options.empty()) {
                stuck(r.state.currentParagraph, "no way leads on from the page");
                return;
            }
            // A value of 0 turns side trips off without drawing a random number, and 1 makes each
            // step a side trip. With 20, one step in 20 on average becomes one.
            bool sideTrip = options_.sideTripOneIn > 0 &&
                            random_.below(static_cast<uint64_t>(options_.sideTripOneIn)) == 0;
            if (sideTrip) {
                // One of the menu's pages, or one of the items the inventory lists, each as
                // likely.
                std::vector<std::string> trips = {"restart", "objective", "credits"};
                for (int16_t i = 0; i < r.story.itemCount && i < qm::kMaxItems; ++i) {
                    if (r.story.items[i].held == 1 || isCharacter(r.story.items[i])) {
                        trips.push_back("item " + std::to_string(i));
                    }
                }
                std::string trip = trips[random_.below(trips.size())];
                if (trip.rfind("item ", 0) != 0) {
                    if (!act(Option{trip, -1})) {
                        return;
                    }
                } else {
                    if (!act(Option{"information", -1})) {
                        return;
                    }
                    // Looked up after the inventory has been opened, since a button must be on
                    // show to be chosen; substr(5) drops "item " and leaves the index. On -1 the
                    // step ends in the inventory, and the next one picks a way on from there.
                    int16_t id = r.screens.inventoryButtons[std::stoi(trip.substr(5))];
                    if (id != -1 && !act(Option{std::to_string(id), -1})) {
                        return;
                    }
                }
            } else if (!act(options[random_.below(options.size())])) {
                return;
            }
        }
    }

    // The page's ways on: its buttons (or the inventory's), its answer fields, and the
    // Next, Prev and Rtrn icons while they are enabled.
    std::vector<Option> waysOn(bool icons = true) {
        qm::Reader& r = session_.reader();
        qm::HeadlessPlatform& platform = session_.platform();
        std::vector<Option> out;
        // A control of the page, by its identifier: the page's own tables say which.
        auto onPage = [&](int32_t id) {
            qm::Handle handle = 0;
            // Both kinds of control share one run of numbers, fields below kHotwordButtonIdBase
            // and buttons from it upwards. If that base were 1000 and the page had 3 buttons, 1002
            // would be the last to pass, and 1003 would leave the handle at 0.
            if (id >= qm::kHotwordButtonIdBase &&
                id - qm::kHotwordButtonIdBase < r.controls.buttonCount) {
                handle = r.controls.buttonWindows[id - qm::kHotwordButtonIdBase];
            } else if (id >= qm::kEditFieldIdBase && id < qm::kHotwordButtonIdBase &&
                       id - qm::kEditFieldIdBase < r.controls.fieldCount) {
                handle = r.controls.fieldWindows[id - qm::kEditFieldIdBase];
            }
            const qm::HeadlessControl* c = platform.control(handle);
            // A handle alone is not enough: the control must still be alive and carry the same
            // identifier, so an entry left from an earlier page is not offered.
            return c != nullptr && c->alive && c->id == id;
        };
        if (r.state.inventoryShown != 0) {
            for (int16_t i = 0; i < r.story.itemCount && i < qm::kMaxItems; ++i) {
                int16_t id = r.screens.inventoryButtons[i];
                if (id != -1 && onPage(id)) {
                    out.push_back(Option{std::to_string(id), -1});
                }
            }
        } else if (r.state.currentParagraph != qm::kHintsParagraph) {
            // The hints page gets past both branches and is left with the icons. Elsewhere the
            // count is capped, so that the loop stays within kMaxHotwords records.
            int count = std::min<int>(r.hotwords.hotwordCount, qm::kMaxHotwords);
            for (int16_t h = 0; h < count; ++h) {
                int32_t id = r.hotwords.records[h].controlId;
                if (!onPage(id)) {
                    continue;
                }
                bool field = id >= qm::kEditFieldIdBase && id < qm::kHotwordButtonIdBase;
                // A field keeps its record's index, which typed() needs to find the answers; for a
                // button, -1 tells act() that there is nothing to type.
                out.push_back(Option{std::to_string(id), field ? h : int16_t{-1}});
            }
        }
        if (icons) {
            if (r.state.nextTarget.kind != qm::kTargetNone) {
                out.push_back(Option{"next", -1});
            }
            if (r.state.prevTarget.kind != qm::kTargetNone) {
                out.push_back(Option{"prev", -1});
            }
            if (r.state.inStory == 0) {
                out.push_back(Option{"return", -1});
            }
        }
        return out;
    }

    // For an answer field: one of its answers or a wrong word, each as likely.
    std::string typed(const Option& option) {
        qm::Reader& r = session_.reader();
        const qm::Hotword& h = r.hotwords.records[option.record];
        std::vector<std::string> answers;
        for (const char* a : {h.answer1, h.answer2, h.answer3}) {
            if (a[0] != '\0') {
                // strnlen keeps the read within kAnswerSize characters, whether or not the answer
                // has a closing zero.
                answers.emplace_back(a, strnlen(a, qm::kAnswerSize));
            }
        }
        int index = h.controlId - qm::kEditFieldIdBase;
        size_t room = index >= 0 && index < r.controls.fieldCount
                          ? static_cast<size_t>(std::max<int>(1, r.controls.fields[index].maxChars))
                          : 19;
        std::string wrong;
        for (const char* w : kWrongWords) {
            // A wrong word is cut to what the field holds: with room for 3, "xyzzy" becomes "xyz".
            // The comparison uses the cut word, because cutting could turn it into one of the
            // answers, and then the next word is tried.
            std::string cut = std::string(w).substr(0, room);
            bool matches = std::any_of(answers.begin(), answers.end(), [&](const std::string& a) {
                return qm::compareAnswer(a.c_str(), cut.c_str()) == 0;
            });
            if (!matches) {
                wrong = cut;
                break;
            }
        }
        // Two answers make three candidates, so the wrong word comes up one time in three. Adding
        // it here also means that below() gets at least 1 when the record has no answers.
        answers.push_back(wrong);
        return answers[random_.below(answers.size())];
    }

    // Makes one choice as `bookc play` makes it; false when the game cannot go on.
    bool act(const Option& option) {
        qm::Reader& r = session_.reader();
        qm::HeadlessPlatform& platform = session_.platform();
        std::string text = option.choice;
        if (option.record >= 0) {
            text += "=" + typed(option);
        }
        Choice choice;
        std::string error;
        // Noted before the choice is made, since the current paragraph may change with it and a
        // failure belongs to the page the choice was made on.
        int16_t shown = r.state.currentParagraph;
        platform.clearLog();
        int before = session_.rebuilds();
        // Added before the attempt, so that the replay of a choice that fails includes the choice
        // itself.
        replay_.choices.push_back(text);
        if (!parseChoice(text, choice, error) || !session_.act(choice, error)) {
            stuck(shown, "the choice " + text + " cannot be made: " + error);
            return false;
        }
        // An act can succeed without building a page. The game stops then, and the whole log
        // belongs to the page the choice was made on.
        if (session_.rebuilds() == before) {
            messages(shown, 0, platform.callCount());
            stuck(shown, "the choice " + text + " builds no page");
            return false;
        }
        pageBuilt(shown, session_.lastRebuildCall());
        return true;
    }

    // The page just built: its visit, and the messages of the log, those before `split`
    // shown on the page `before` (where the choice was made).
    void pageBuilt(int16_t before, int32_t split) {
        qm::Reader& r = session_.reader();
        int16_t p = r.state.currentParagraph;
        if (before >= 0) {
            // With a split of 7, calls 0 to 6 belong to the page left behind and those from 7 on
            // to the new one. For the start page there is none behind, and the whole log is its
            // own.
            messages(before, 0, split);
        }
        messages(p, before >= 0 ? split : 0, session_.platform().callCount());
        PageReach& reach = report_.pages[p];
        ++reach.visits;
        // insert() tells whether the page is new to this game, so coming back raises the visits
        // but not the games.
        if (seenThisGame_.insert(p).second) {
            ++reach.games;
        }
    }

    void messages(int16_t paragraph, int32_t from, int32_t to) {
        const qm::HeadlessPlatform& platform = session_.platform();
        for (int32_t i = from; i < to; ++i) {
            const qm::Call& c = platform.call(i);
            if (c.kind != qm::CallKind::MessageBox) {
                continue;
            }
            std::string text = c.text;
            // Two messages are the same finding when both page and text agree. A new one starts
            // with counts of 0, which are raised below for new and known ones alike, and keeps the
            // replay of its first sighting.
            auto it = std::find_if(
                report_.messages.begin(), report_.messages.end(),
                [&](const MessageSeen& m) { return m.paragraph == paragraph && m.text == text; });
            if (it == report_.messages.end()) {
                report_.messages.push_back(MessageSeen{text, paragraph, 0, 0, replay_});
                it = report_.messages.end() - 1;
            }
            ++it->count;
            if (messagesThisGame_.insert(std::to_string(paragraph) + " " + text).second) {
                ++it->games;
            }
        }
    }

    void stuck(int16_t paragraph, const std::string& why) {
        auto it = std::find_if(report_.stuck.begin(), report_.stuck.end(), [&](const Stuck& s) {
            return s.paragraph == paragraph && s.why == why;
        });
        if (it == report_.stuck.end()) {
            report_.stuck.push_back(Stuck{paragraph, why, 0, replay_});
            it = report_.stuck.end() - 1;
        }
        // No set is needed to count games here, as a game stops at its first call of stuck().
        ++it->games;
    }

    bool endsHere() {
        const StoryPage* page = model_.page(session_.reader().state.currentParagraph);
        return page != nullptr && page->ending;
    }

    const CompiledBook& book_;
    const StoryModel& model_;
    const RandomPlayOptions& options_;
    Random random_;
    PreviewSession session_;
    bool opened_ = false;
    Replay replay_;
    std::set<int16_t> seenThisGame_;
    std::set<std::string> messagesThisGame_;
    RandomPlayReport report_;
};

// A word for the shell, quoted when it needs it.
std::string shellWord(const std::string& s) {
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::strchr("=_.-/+,:", c) != nullptr;
    });
    if (plain) {
        return s;
    }
    std::string out = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added, and the quoting opened again: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string pageName(const StoryModel& model, int16_t p) {
    if (p == qm::kInventoryParagraph) {
        return "6 (the inventory)";
    }
    if (p == qm::kHintsParagraph) {
        return "7 (the hints page)";
    }
    const StoryPage* page = model.page(p);
    std::string name = std::to_string(p);
    if (page != nullptr && !page->heading.empty()) {
        name += " \"" + page->heading + "\"";
    }
    return name;
}

std::string replayLine(const Replay& replay, const RandomPlayOptions& options,
                       const std::string& path) {
    std::string s = "bookc play " + shellWord(path);
    if (options.start != qm::kBeginningParagraph) {
        s += " --start " + std::to_string(options.start);
    }
    s += " --seed " + std::to_string(replay.readerSeed);
    for (const std::string& c : replay.choices) {
        s += " " + shellWord(c);
    }
    return s;
}

std::string plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

RandomPlayReport playRandomly(const CompiledBook& book, const StoryModel& model,
                              const RandomPlayOptions& options) {
    // No more threads than games, but at least one, even when there are no games to play or the
    // option asks for none.
    int threads = std::max(1, std::min(options.threads, options.games));
    std::vector<RandomPlayReport> parts(static_cast<size_t>(threads));
    {
        // A failure in a reader (memory, most likely) goes on to the caller once every
        // reader has ended, as if the games had run on the caller's thread.
        std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
        std::vector<std::thread> workers;
        try {
            for (int t = 0; t < threads; ++t) {
                // The thread number is captured by value because the loop goes on changing it.
                // Each thread writes its own places in parts and failures, so no lock is needed.
                // With 3 threads the first plays games 1, 4, 7 and the second 2, 5, 8.
                workers.emplace_back([&, t] {
                    try {
                        parts[static_cast<size_t>(t)] =
                            Walk(book, model, options).run(t + 1, threads);
                    } catch (...) {
                        // An exception that left a thread's function would end the whole program,
                        // so it is kept for the calling thread.
                        failures[static_cast<size_t>(t)] = std::current_exception();
                    }
                });
            }
        } catch (...) {
            // The threads already started must be joined before the exception goes on: destroying
            // a joinable std::thread ends the program, and they still write to parts.
            for (std::thread& w : workers) {
                w.join();
            }
            throw; // no thread could be started
        }
        for (std::thread& w : workers) {
            w.join();
        }
        for (const std::exception_ptr& failure : failures) {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
    }
    // The parts together: counts added, and of each finding its first game.
    RandomPlayReport report;
    // Enters each ending with zero games, so that one no game reached still appears in the report,
    // marked "(never)".
    for (const StoryPage& page : model.pages) {
        if (page.ending) {
            report.endings[page.number] = 0;
        }
    }
    for (const RandomPlayReport& part : parts) {
        report.games += part.games;
        report.ended += part.ended;
        report.atLimit += part.atLimit;
        report.steps += part.steps;
        for (const auto& [p, reach] : part.pages) {
            report.pages[p].visits += reach.visits;
            report.pages[p].games += reach.games;
        }
        for (const auto& [p, games] : part.endings) {
            report.endings[p] += games;
        }
        for (const MessageSeen& m : part.messages) {
            auto it = std::find_if(report.messages.begin(), report.messages.end(),
                                   [&](const MessageSeen& n) {
                                       return n.paragraph == m.paragraph && n.text == m.text;
                                   });
            if (it == report.messages.end()) {
                report.messages.push_back(m);
                continue;
            }
            it->count += m.count;
            it->games += m.games;
            // Each part met its games in rising order, so its first is its lowest; the lowest over
            // the parts is the first of the whole run, however the games were split.
            if (m.first.game < it->first.game) {
                it->first = m.first;
            }
        }
        for (const Stuck& s : part.stuck) {
            auto it = std::find_if(report.stuck.begin(), report.stuck.end(), [&](const Stuck& n) {
                return n.paragraph == s.paragraph && n.why == s.why;
            });
            if (it == report.stuck.end()) {
                report.stuck.push_back(s);
                continue;
            }
            it->games += s.games;
            if (s.first.game < it->first.game) {
                it->first = s.first;
            }
        }
    }
    // Done after the merge, since a page one thread missed may have been reached by another.
    for (const StoryPage& page : model.pages) {
        if (!page.empty && report.pages.count(page.number) == 0) {
            report.neverReached.push_back(page.number);
        }
    }
    // The order of finding depends on how the games were split among the threads; sorting by page
    // and then text takes that out of the report.
    std::sort(report.messages.begin(), report.messages.end(),
              [](const MessageSeen& a, const MessageSeen& b) {
                  return a.paragraph != b.paragraph ? a.paragraph < b.paragraph : a.text < b.text;
              });
    std::sort(report.stuck.begin(), report.stuck.end(), [](const Stuck& a, const Stuck& b) {
        return a.paragraph != b.paragraph ? a.paragraph < b.paragraph : a.why < b.why;
    });
    return report;
}

// Lays the merged report out as plain text, from totals to single findings. Each message and each
// dead stop comes with a command line that replays its first game up to that point.
std::string describeRandomPlay(const CompiledBook& book, const StoryModel& model,
                               const RandomPlayReport& report, const RandomPlayOptions& options,
                               const std::string& path) {
    (void)book;
    std::ostringstream out;
    out << "random play of " << path << ": " << plural(report.games, "game", "games")
        << " from paragraph " << options.start << ", seed " << options.seed << ", at most "
        << plural(options.steps, "choice", "choices") << " each\n";
    // A game gets stuck at most once, so the counts of the separate findings add up to a number of
    // games, with none counted twice.
    int stuckGames = 0;
    for (const Stuck& s : report.stuck) {
        stuckGames += s.games;
    }
    out << "games: " << report.ended << " reached an ending, " << report.atLimit
        << " stopped at the step limit, " << stuckGames << " could go no further\n";
    out << "choices: " << report.steps;
    // Without games there is nothing to divide by, and the mean is left out. 7 choices in 2 games
    // print as 3.5.
    if (report.games > 0) {
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.1f", static_cast<double>(report.steps) / report.games);
        out << " (" << mean << " a game)";
    }
    out << "\n\n";

    out << "endings (games that ended there):\n";
    if (report.endings.empty()) {
        out << "  none: the book has no ending\n";
    }
    for (const auto& [p, games] : report.endings) {
        out << "  " << pageName(model, p) << ": " << games << (games == 0 ? " (never)" : "")
            << '\n';
    }
    out << '\n';

    out << "pages reached (visits, games):\n";
    for (const auto& [p, reach] : report.pages) {
        out << "  " << pageName(model, p) << ": " << reach.visits << ", " << reach.games << '\n';
    }
    out << '\n';

    if (report.neverReached.empty()) {
        out << "never reached: none\n";
    } else {
        out << "never reached (" << report.neverReached.size() << " pages with text):\n";
        for (int16_t p : report.neverReached) {
            const StoryPage* page = model.page(p);
            out << "  " << pageName(model, p) << ", line " << (page != nullptr ? page->line : 0)
                << '\n';
        }
    }

    if (report.messages.empty()) {
        out << "messages: none\n";
    } else {
        out << "messages:\n";
        for (const MessageSeen& m : report.messages) {
            out << "  paragraph " << pageName(model, m.paragraph) << ": \"" << m.text << "\", "
                << plural(m.count, "time", "times") << " in " << plural(m.games, "game", "games")
                << "; first in game " << m.first.game << " after "
                << plural(m.first.step, "choice", "choices") << ":\n    "
                << replayLine(m.first, options, path) << '\n';
        }
    }

    // Left out altogether when no game got stuck, unlike the messages, which then say "none".
    if (!report.stuck.empty()) {
        out << "could go no further:\n";
        for (const Stuck& s : report.stuck) {
            out << "  paragraph " << pageName(model, s.paragraph) << ": " << s.why << ", in "
                << plural(s.games, "game", "games") << "; first in game " << s.first.game
                << ":\n    " << replayLine(s.first, options, path) << '\n';
        }
    }
    return out.str();
}

} // namespace bookc
