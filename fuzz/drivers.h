// The paths the fuzz targets drive through the reader, shared by the fuzz programs
// (fuzz/*_fuzzer.cpp) and by the regression tests (tests/regression_*_test.cpp), so that
// an input that once broke the reader is fed to it in exactly the same way.
//
// Each driver takes arbitrary bytes, runs one path on a fresh reader on the headless
// platform and returns what it found wrong: an empty text when every table, buffer and
// count stayed inside its limits, else one line per fault. Faults that the sanitizers see
// (a read or write outside an allocation, undefined behaviour) end the program instead.
//
//   runScanText        a paragraph text: scan, lay out, paint, scroll, resize, and choose
//                      one of its hotwords through the main window
//   runCondition       items in the states of the first bytes, then the rest as the
//                      condition of an O command
//   runSavedState      the bytes as the saved-state file: start-up, the opening sequence,
//                      the inventory and its items, the item state print, the restart page,
//                      and shutdown
//   runSession         the bytes as a reader's events on the Quillmoor book: clicks,
//                      answers, menu commands, icons, keys, time, sizes, scrolling,
//                      drawing and closing, over up to four runs of the program
//   runBookSource      the bytes as a book source: compile, and when it compiles, check the
//                      tables, then build every paragraph's page through navigation; when
//                      it does not, check what compiled
//   runLanguageServer  (fuzz/lsp_driver.h) the bytes as what an editor sends `bookc lsp`
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "fuzz/models.h"
#include "fuzz/session.h"
#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/check.h"
#include "tools/bookc/compiler.h"

namespace qm::fuzz {

constexpr size_t kLongTextLimit = 4096; // longer inputs are cut to this for the long scan

namespace detail {

// Chooses one hotword of the page as the reader would: a button is clicked, an answer
// field gets a typed text and Return.
inline void chooseOneHotword(Session& s, uint32_t hash, const std::string& typed,
                             const std::string& where, std::string& out) {
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    int32_t count = std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords);
    if (count <= 0) {
        return;
    }
    const Hotword& h = r.hotwords.records[hash % static_cast<uint32_t>(count)];
    int32_t id = h.controlId;
    if (id >= kEditFieldIdBase && id < kHotwordButtonIdBase) {
        int32_t index = id - kEditFieldIdBase;
        if (index < r.controls.fieldCount) {
            std::string text;
            switch ((hash >> 8) % 3) {
            case 0:
                text.assign(h.answer1, strnlen(h.answer1, kAnswerSize));
                break;
            case 1:
                text.assign(h.answer2, strnlen(h.answer2, kAnswerSize));
                break;
            default:
                text = typed;
                break;
            }
            coreStep(out, where, [&] { p.typeText(r.controls.fieldWindows[index], text.c_str()); });
        }
        coreStep(out, where, [&] { r.onEditKey(id, kKeyReturn); });
    } else {
        coreStep(out, where, [&] { r.onCommand(static_cast<uint32_t>(id), 0); });
    }
}

inline void scanOnePage(Session& s, const char* text, size_t length, uint32_t hash,
                        const std::string& typed, const std::string& label, std::string& out) {
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    // The scanner reads an exact copy, so that a read past the text's NUL is seen; the
    // paragraph buffer holds the same text, as after an assembly.
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length);
    copy[length] = '\0';
    size_t kept = std::min<size_t>(length, kParagraphTextSize - 1);
    std::memcpy(r.paragraphText, text, kept);
    r.paragraphText[kept] = '\0';

    ScanModel model(r.book, r.story);
    bool modelled = r.scanner.headingCapture == 0 && model.read(copy.get()) && !model.full();
    coreStep(out, label + " scan", [&] { scanParagraph(r, copy.get()); });
    out += checkReader(r, p, label + " scan");
    if (modelled && pageTokens(r) != model.page()) {
        detail::fault(out, label + " scan", pageDifference(pageTokens(r), model.page()));
    }
    coreStep(out, label + " paint", [&] { paintPage(r); });
    out += checkReader(r, p, label + " paint");
    coreStep(out, label + " scroll", [&] {
        r.onVScroll(kScrollPageDown);
        r.onVScroll(kScrollBottom);
    });
    out += checkReader(r, p, label + " scroll");
    // Narrow, then a client area with no room for the page (minimized), then back.
    const int32_t sizes[][2] = {{176, 150}, {0, 0}, {496, 676}};
    for (const auto& size : sizes) {
        std::string where = label + " size " + std::to_string(size[0]);
        coreStep(out, where, [&] {
            r.onSize(size[0], size[1]);
            p.invalidate();
            p.update();
        });
        out += checkReader(r, p, where);
    }
    chooseOneHotword(s, hash, typed, label + " choice", out);
    out += checkReader(r, p, label + " choice");
    coreStep(out, label + " posted", [&] { p.dispatchPosted(); });
    out += checkReader(r, p, label + " posted");
}

} // namespace detail

inline std::string runScanText(const uint8_t* data, size_t size) {
    std::string out;
    uint32_t hash = inputHash(data, size);
    const auto* text = reinterpret_cast<const char*>(data);
    size_t length = strnlen(text, size);
    std::string typed(text + (length > 24 ? length - 24 : 0), text + length);

    {
        Session s(quillmoorBook().book);
        s.openPage();
        detail::scanOnePage(s, text, std::min<size_t>(length, kParagraphTextSize - 1), hash, typed,
                            "text", out);
    }
    if (length > kParagraphTextSize - 1) {
        // The scanner takes any text, not only what the paragraph buffer holds.
        Session s(quillmoorBook().book);
        s.openPage();
        detail::scanOnePage(s, text, std::min(length, kLongTextLimit), hash, typed, "long text",
                            out);
    }
    return out;
}

// The first bytes give every item of the book a value (any byte) and a held flag (the low
// bit of the next byte); the rest, up to its first NUL, is the condition after "O".
inline std::string runCondition(const uint8_t* data, size_t size) {
    std::string out;
    // Conditions draw nothing: one platform serves every input, and only its log of
    // messages is read, so a fresh reader on it is all an input needs.
    static HeadlessPlatform platform;
    platform.clearLog();
    auto reader = std::make_unique<Reader>(quillmoorBook().book, platform);
    Reader& r = *reader;
    size_t at = 0;
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        r.story.items[i].value = at < size ? data[at] : 0;
        ++at;
        r.story.items[i].held = at < size ? (data[at] & 1) : 0;
        ++at;
    }
    at = std::min(at, size);
    const auto* rest = reinterpret_cast<const char*>(data) + at;
    size_t length = std::min<size_t>(strnlen(rest, size - at), kCommandBufferSize - 2);

    // Runs the condition as an O or o command after a chain whose value so far is `before`;
    // true when the evaluation took an operand from an empty stack or filled a stack, where
    // the value is the evaluator's own and no formula's.
    auto run = [&](char letter, uint8_t before, bool* result) {
        MarkupScanner& sc = r.scanner;
        sc.commandBuffer[0] = letter;
        std::memcpy(sc.commandBuffer + 1, rest, length);
        sc.commandBuffer[length + 1] = '\0';
        sc.commandLength = static_cast<int16_t>(length + 1);
        sc.lastCondition = before;
        int32_t first = platform.callCount();
        coreStep(out, "condition", [&] { *result = executeCommand(r); });
        for (int32_t i = first; i < platform.callCount(); ++i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::MessageBox &&
                (std::strcmp(c.text, "Can't remove an operand from an empty stack!") == 0 ||
                 std::strstr(c.text, "stack overflow") != nullptr)) {
                return true;
            }
        }
        return false;
    };
    StoryState story = r.story;

    bool result = false;
    bool stackTrouble = run('O', 1, &result);
    uint8_t value = r.scanner.lastCondition;
    out += checkReader(r, platform, "O");
    if (result != (value != 0)) {
        detail::fault(out, "O",
                      "answered " + std::to_string(result) + " for the value " +
                          std::to_string(value));
    }
    // A well-formed condition has the value that its reading as a formula gives.
    int expected = ConditionModel(r.story, rest, length).evaluate();
    if (expected >= 0 && !stackTrouble && value != expected) {
        detail::fault(out, "O",
                      "gave " + std::to_string(value) + " where the condition " +
                          detail::shown(std::string(rest, length)) + " reads " +
                          std::to_string(expected));
    }
    // Nothing survives an evaluation, not even in the stacks' slots: the same condition
    // gives the same value again when it is tried as an o after a false chain.
    bool again = false;
    run('o', 0, &again);
    if (again != result || r.scanner.lastCondition != value) {
        detail::fault(out, "o",
                      "gave " + std::to_string(r.scanner.lastCondition) + " where O gave " +
                          std::to_string(value));
    }
    out += checkReader(r, platform, "o");
    // An o after a true condition is false and reads nothing.
    int32_t before = platform.callCount();
    if (run('o', 1, &again) || again || r.scanner.lastCondition != 1 ||
        platform.callCount() != before) {
        detail::fault(out, "o after a true condition", "was tried");
    }
    // A condition reads the items and changes none of them.
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        if (r.story.items[i].value != story.items[i].value ||
            r.story.items[i].held != story.items[i].held) {
            detail::fault(out, "O", "item " + std::to_string(i) + " changed");
        }
    }
    return out;
}

// Offsets of the record that are written back as they were read.
inline bool savedByteIsReserved(int32_t offset) {
    if (offset >= 3 && offset < kSavedMarker) {
        return true;
    }
    if (offset >= kSavedItemSlots && offset < kSavedSnapshots) {
        int32_t inSlot = (offset - kSavedItemSlots) % kSavedItemSlotSize;
        return inSlot != 4 && inSlot != 5;
    }
    return offset > kSavedRestartSaved && offset < SAVED_STATE_SIZE;
}

constexpr size_t kSavedStateInputLimit = 200;

inline std::string runSavedState(const uint8_t* data, size_t size) {
    std::string out;
    size = std::min(size, kSavedStateInputLimit);
    Session s(quillmoorBook().book);
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    p.setStateFile(data, static_cast<int32_t>(size));

    int32_t code = -1;
    bool started = false;
    coreStep(out, "start-up", [&] { started = startUp(r, &code); });
    if (!started) {
        detail::fault(out, "start-up", "refused to start, exit code " + std::to_string(code));
        return out;
    }
    out += checkReader(r, p, "first paint");

    // Where the reader starts: the record's paragraph when the record is whole, marked and
    // names a story paragraph of the book (one with text, not the inventory's 6 or the
    // hints' 7), else the beginning; the sound setting is the file's byte 2 (none: off).
    bool whole = size >= static_cast<size_t>(SAVED_STATE_SIZE);
    bool marked = whole && data[kSavedMarker] == SAVED_STATE_MARKER &&
                  data[kSavedMarker + 1] == 0 && data[kSavedMarker + 2] == 0 &&
                  data[kSavedMarker + 3] == 0;
    auto saved = static_cast<int16_t>(
        whole ? static_cast<uint16_t>(data[kSavedParagraph] | (data[kSavedParagraph + 1] << 8))
              : 0);
    bool story = saved >= 1 && saved <= r.book.text.paragraphCount && saved != 6 && saved != 7 &&
                 paragraphHasText(r.book, saved);
    int16_t starts = marked && story ? saved : kBeginningParagraph;
    if (r.state.returnParagraph != starts) {
        detail::fault(out, "start-up",
                      "returns to paragraph " + std::to_string(r.state.returnParagraph) +
                          ", the file says " + std::to_string(starts));
    }
    if (r.saved.bytes[kSavedSound] != (size > 2 ? data[kSavedSound] : 0)) {
        detail::fault(out, "start-up", "sound setting not the file's");
    }
    // At the beginning the first page is the presents screen, which changes nothing: the
    // items and the restart point are still as loaded. A loaded value is the file's where
    // the item has a state of that number (or no states at all), and one of its states
    // where it has not.
    if (starts == kBeginningParagraph && marked) {
        auto loaded = [&](const std::string& what, int16_t i, uint8_t got, uint8_t file) {
            uint8_t states = r.story.items[i].stateCount;
            bool good = states == 0 || file < states ? got == file : got < states;
            if (!good) {
                detail::fault(out, "start-up",
                              what + " of item " + std::to_string(i) + " loaded as " +
                                  std::to_string(got) + " from " + std::to_string(file));
            }
        };
        for (int16_t i = 0; i < std::min<int16_t>(r.story.itemCount, kSavedItemSlotCount); ++i) {
            const uint8_t* slot = data + kSavedItemSlots + i * kSavedItemSlotSize;
            loaded("the value", i, r.story.items[i].value, slot[4]);
            if (r.story.items[i].held != (slot[5] != 0 ? 1 : 0)) {
                detail::fault(out, "start-up", "held flag of item " + std::to_string(i));
            }
            if (r.story.restartPointCount > 0) {
                const ItemSnapshot& snapshot = r.story.restartSnapshots[0][i];
                loaded("the restart value", i, snapshot.value, data[kSavedSnapshots + 2 * i + 1]);
                if (snapshot.held != (data[kSavedSnapshots + 2 * i] != 0 ? 1 : 0)) {
                    detail::fault(out, "start-up",
                                  "restart held flag of item " + std::to_string(i));
                }
            }
        }
        if (r.story.restartPointCount > 0 &&
            r.story.restartPoints[0].saved != (data[kSavedRestartSaved] != 0 ? 1 : 0)) {
            detail::fault(out, "start-up", "restart point's saved flag");
        }
    }
    // The opening sequence, when the reader starts at the beginning.
    for (int32_t step = 0; step < 2; ++step) {
        std::string where = "opening step " + std::to_string(step);
        coreStep(out, where, [&] { p.advanceTime(kOpeningDelayMs); });
        out += checkReader(r, p, where);
    }

    // The inventory, and each of its items opened in turn (one choice per page, so the
    // inventory is shown again before each).
    auto command = [&](uint32_t id, const std::string& where) {
        coreStep(out, where, [&] { r.onCommand(id, 0); });
        out += checkReader(r, p, where);
    };
    command(IDM_INFORMATION, "inventory");
    for (int16_t i = 0; i < std::min<int16_t>(r.story.itemCount, kMaxItems); ++i) {
        std::string item = "inventory item " + std::to_string(i);
        command(IDM_INFORMATION, item);
        int16_t id = r.screens.inventoryButtons[i];
        if (id >= kHotwordButtonIdBase) {
            Handle button = p.controlById(id);
            coreStep(out, item, [&] { p.click(button); });
            out += checkReader(r, p, item);
            command(IDC_RETURN, "return from " + item);
        }
    }

    // The state of every item printed, in running text and in a heading.
    std::string print = "<H>";
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        print += "<l %" + std::to_string(i) + ">";
    }
    print += "<J>";
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        print += "<l %" + std::to_string(i) + "> ";
    }
    print += "<G>";
    coreStep(out, "state print", [&] {
        scanParagraph(r, print.c_str());
        p.invalidate();
        p.update();
    });
    out += checkReader(r, p, "state print");

    // The restart page offers the restart point that the file recorded; choosing it
    // brings back the items of the record's snapshot.
    command(IDM_RESTART, "restart page");
    for (int32_t i = 0; i < std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords); ++i) {
        if (r.hotwords.records[i].kind == 'u') {
            command(static_cast<uint32_t>(r.hotwords.records[i].controlId), "restart");
            break;
        }
    }
    command(IDM_INFORMATION, "inventory after the restart");
    command(IDM_HINTS, "hints");
    command(IDC_RETURN, "return");

    // Shutdown writes the whole record back, and the bytes it does not own as they were.
    int16_t returnParagraph = r.state.returnParagraph;
    coreStep(out, "shutdown", [&] {
        p.closeWindow();
        shutDown(r);
    });
    int32_t written = p.stateFileSize();
    if (written != std::max<int32_t>(SAVED_STATE_SIZE, static_cast<int32_t>(size))) {
        detail::fault(out, "shutdown", "the file holds " + std::to_string(written) + " bytes");
        return out;
    }
    const uint8_t* file = p.stateFileData();
    for (int32_t i = 0; i < written; ++i) {
        bool kept = i >= SAVED_STATE_SIZE || savedByteIsReserved(i);
        uint8_t before = static_cast<size_t>(i) < size ? data[i] : 0;
        if (kept && file[i] != before) {
            detail::fault(out, "shutdown", "byte " + std::to_string(i) + " changed");
        }
    }
    auto paragraph = static_cast<int16_t>(static_cast<uint16_t>(file[0] | (file[1] << 8)));
    if (paragraph != returnParagraph || file[kSavedMarker] != SAVED_STATE_MARKER) {
        detail::fault(out, "shutdown", "paragraph or marker not written");
    }
    return out;
}

constexpr size_t kSessionInputLimit = 1024;

// The bytes as what a reader does, from a first run (no saved-state file): each byte picks
// an event, and the bytes after it its details. Exit from the menu ends the program; the
// next event starts it again on the file it wrote, as a new process would, up to three
// times.
inline std::string runSession(const uint8_t* data, size_t size) {
    std::string out;
    size = std::min(size, kSessionInputLimit);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const uint32_t kCommands[] = {IDM_BEGINNING, IDM_INFORMATION, IDM_RESTART, IDM_OBJECTIVE,
                                         IDM_SOUNDS,    IDM_HINTS,       IDM_ABOUT,   IDM_CREDITS,
                                         IDM_EXIT,      IDC_RETURN,      IDC_NEXT,    IDC_PREV,
                                         IDC_HELP,      IDC_SOUND,       IDC_SOUND_OK};
    static const int32_t kKeys[] = {kKeyPageUp, kKeyPageDown, kKeyEnd,   kKeyHome, kKeyUp,
                                    kKeyDown,   kKeyLeft,     kKeyRight, kKeyTab,  kKeyReturn};

    std::vector<uint8_t> file;
    bool haveFile = false;
    for (int32_t run = 0; run < 4 && at < size && out.empty(); ++run) {
        Session s(quillmoorBook().book);
        HeadlessPlatform& p = s.platform();
        Reader& r = s.reader();
        if (haveFile) {
            p.setStateFile(file.data(), static_cast<int32_t>(file.size()));
        }
        std::string label = "run " + std::to_string(run) + " event ";
        int32_t code = -1;
        bool started = false;
        coreStep(out, label + "0 (start)", [&] { started = startUp(r, &code); });
        if (!started) {
            detail::fault(out, "run " + std::to_string(run), "did not start");
            break;
        }
        out += checkSession(r, p, label + "0 (start)");

        for (int32_t event = 1; at < size && p.windowExists() && out.empty(); ++event) {
            uint8_t kind = next();
            std::string what;
            // Each event is described first and then delivered as one step of the core.
            auto deliver = [&](auto&& step) {
                coreStep(out, label + std::to_string(event) + " (" + what + ")", step);
            };
            switch (kind % 12) {
            case 0: { // a click on a button of the page
                int32_t buttons = std::clamp<int32_t>(r.controls.buttonCount, 0, kMaxButtons);
                if (buttons > 0) {
                    int32_t k = next() % buttons;
                    what = "click on button " + std::to_string(k);
                    deliver([&] { p.click(r.controls.buttonWindows[k]); });
                }
                break;
            }
            case 1: { // an answer typed into a field, then Tab or Return
                int32_t fields = std::clamp<int32_t>(r.controls.fieldCount, 0, kMaxFields);
                if (fields > 0) {
                    int32_t k = next() % fields;
                    std::string text;
                    uint8_t how = next();
                    int32_t id = kEditFieldIdBase + k;
                    for (int32_t i = 0;
                         i < std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords); ++i) {
                        const Hotword& h = r.hotwords.records[i];
                        if (h.controlId == id && how % 4 < 3) {
                            const char* answers[] = {h.answer1, h.answer2, h.answer3};
                            text.assign(answers[how % 4], strnlen(answers[how % 4], kAnswerSize));
                        }
                    }
                    if (how % 4 == 3) {
                        for (int32_t n = next() % 24; n > 0; --n) {
                            text += static_cast<char>(next() % 95 + 32);
                        }
                    }
                    what = "answer " + detail::shown(text) + " in field " + std::to_string(k);
                    deliver([&] {
                        p.typeText(r.controls.fieldWindows[k], text.c_str());
                        r.onEditKey(id, how & 0x80 ? kKeyTab : kKeyReturn);
                    });
                }
                break;
            }
            case 2: { // a menu command, or a click the icon bar or a screen reports
                uint32_t id = kCommands[next() % (sizeof kCommands / sizeof kCommands[0])];
                what = "command " + std::to_string(id);
                p.confirmAnswer = (next() & 1) != 0;
                deliver([&] { r.onCommand(id, 0); });
                break;
            }
            case 3: { // a click on an icon of the icon bar
                int32_t k = next() % kIconButtons;
                what = "icon " + std::to_string(k);
                deliver([&] { p.click(r.window.iconButtons[k]); });
                break;
            }
            case 4: { // a key in the main window
                int32_t key = kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
                what = "key " + std::to_string(key);
                deliver([&] { r.onKeyDown(key); });
                break;
            }
            case 5: { // a key in an answer field
                int32_t fields = std::clamp<int32_t>(r.controls.fieldCount, 0, kMaxFields);
                if (fields > 0) {
                    int32_t id = kEditFieldIdBase + next() % fields;
                    int32_t key = kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
                    what = "key " + std::to_string(key) + " in field " + std::to_string(id);
                    deliver([&] { r.onEditKey(id, key); });
                }
                break;
            }
            case 6: { // time passes
                uint32_t ms = next() * 20u;
                what = "time " + std::to_string(ms);
                deliver([&] { p.advanceTime(ms); });
                break;
            }
            case 7: { // the window is resized
                int32_t w = next() * 3;
                int32_t h = next() * 3;
                Rect proposed{20, 0, 20 + w, h};
                what = "size " + std::to_string(w) + "x" + std::to_string(h);
                deliver([&] {
                    r.onSizing(&proposed);
                    r.onSize(proposed.right - proposed.left - 25,
                             proposed.bottom - proposed.top - 49);
                    p.invalidate();
                    p.update();
                });
                break;
            }
            case 8: { // the scroll bar's thumb dragged
                int32_t position = next() * 8 - 200;
                what = "thumb at " + std::to_string(position);
                deliver([&] { p.dragThumb(position); });
                break;
            }
            case 9: { // a button asks to be drawn
                int32_t id = kHotwordButtonIdBase + next() % (kMaxButtons + 10);
                what = "draw " + std::to_string(id);
                deliver([&] { r.onDrawItem(id, 1, Rect{0, 0, 80, 24}); });
                break;
            }
            case 10: // the window is uncovered
                what = "repaint";
                deliver([&] {
                    p.invalidate();
                    p.update();
                });
                break;
            default: // the window is closed
                if (next() % 4 == 0) {
                    what = "close";
                    deliver([&] { p.closeWindow(); });
                }
                break;
            }
            deliver([&] { p.dispatchPosted(); });
            if (!what.empty()) {
                out += checkSession(r, p, label + std::to_string(event) + " (" + what + ")");
            }
        }

        // The program ends: the state goes back into the file, which the next run reads.
        int16_t returnParagraph = r.state.returnParagraph;
        coreStep(out, "run " + std::to_string(run) + " shutdown", [&] {
            if (p.windowExists()) {
                p.closeWindow();
            }
            shutDown(r);
        });
        const uint8_t* written = p.stateFileData();
        if (p.stateFileSize() != SAVED_STATE_SIZE || written[kSavedMarker] != SAVED_STATE_MARKER ||
            static_cast<int16_t>(static_cast<uint16_t>(written[0] | (written[1] << 8))) !=
                returnParagraph) {
            detail::fault(out, "run " + std::to_string(run), "the saved state is not written");
        }
        file.assign(written, written + p.stateFileSize());
        haveFile = true;
    }
    return out;
}

// The bytes as a book source. A book that compiles must hold tables the reader can run
// on: every row, offset and index inside its table, and every paragraph assembling to
// its source words. Then every paragraph is shown as the reader would show it.
inline std::string runBookSource(const uint8_t* data, size_t size) {
    std::string out;
    std::string source(reinterpret_cast<const char*>(data), size);
    bookc::CompiledBook compiled;
    std::vector<bookc::Diagnostic> diagnostics;
    bool ok = bookc::compileBook("fuzz.book", source, compiled, diagnostics);
    bool hasError = false;
    for (size_t i = 0; i < diagnostics.size(); ++i) {
        hasError = hasError || !diagnostics[i].warning;
        if (i > 0 && diagnostics[i].line < diagnostics[i - 1].line) {
            detail::fault(out, "diagnostics", "not sorted by line");
        }
        if (diagnostics[i].message.empty()) {
            detail::fault(out, "diagnostics", "an empty message");
        }
    }
    if (ok == hasError) {
        detail::fault(out, "compile", ok ? "compiled with errors" : "failed without an error");
    }
    if (!ok) {
        // bookc still checks what compiled (its paragraphs and rows without errors): the
        // check must run on such a book as on any other.
        if (compiled.book.text.paragraphs != nullptr) {
            for (const bookc::Diagnostic& d : bookc::checkBook(compiled)) {
                if (d.file != compiled.path || d.message.empty() || d.line < 0) {
                    detail::fault(out, "check of a book with errors",
                                  "a finding without its place: " + detail::shown(d.toString()));
                }
            }
        }
        return out;
    }

    const Book& book = compiled.book;
    const BookText& text = book.text;
    for (int16_t k = 0; k < text.segmentCount; ++k) {
        const Segment& seg = text.segments[k];
        if (seg.dictionarySize < 0 || seg.dictionarySize > bookc::kMaxDictionaryBytes ||
            seg.dictionarySize % 2 != 0 ||
            (seg.dictionarySize > 0 && seg.dictionary[seg.dictionarySize - 1] != '\0')) {
            detail::fault(out, "segment " + std::to_string(k), "dictionary size or end");
            return out;
        }
        for (int32_t i = 0; i < seg.wordCount; ++i) {
            if (seg.words[i] >= seg.dictionarySize) {
                detail::fault(out, "segment " + std::to_string(k), "word outside the dictionary");
                return out;
            }
        }
    }
    for (int16_t pn = 1; pn <= text.paragraphCount; ++pn) {
        const ParagraphEntry& row = text.paragraphs[pn];
        bool none = row.segment == -1 && row.firstWord == 0 && row.endWord == 0;
        bool good = row.segment >= 0 && row.segment < text.segmentCount && row.firstWord >= 0 &&
                    row.firstWord <= row.endWord &&
                    row.endWord <= text.segments[row.segment].wordCount;
        if (!none && !good) {
            detail::fault(out, "paragraph " + std::to_string(pn), "row outside the tables");
            return out;
        }
    }
    if (book.itemCount > kMaxItems || book.restartPointCount > kMaxRestartPoints) {
        detail::fault(out, "book", "more items or restart points than the reader has");
    }
    for (int16_t i = 0; i < book.itemCount; ++i) {
        const ItemDefinition& item = book.items[i];
        if (item.paragraphIndex < 0 || item.paragraphIndex >= text.paragraphCount) {
            detail::fault(out, "item " + std::to_string(i), "leads outside the book");
        }
    }
    std::ostringstream written;
    bookc::writeBookSource(compiled, "kFuzzBook", written);
    // The author's check runs every command and builds every page of the book on a reader;
    // what it finds about the book (errors included) names the book and says something.
    for (const bookc::Diagnostic& d : bookc::checkBook(compiled)) {
        if (d.file != compiled.path || d.message.empty() || d.line < 0) {
            detail::fault(out, "check",
                          "a finding without its place: " + detail::shown(d.toString()));
        }
    }

    Session s(book);
    s.openPage();
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    // Every page with text; of the numbers without text (a table may have thousands) the
    // inventory, the hints page and the first few others, which all build alike.
    int32_t withoutText = 0;
    for (int16_t pn = 1; pn <= text.paragraphCount; ++pn) {
        std::string where = "page " + std::to_string(pn);
        const bookc::SourceParagraph* src = compiled.sourceOf(pn);
        if ((src != nullptr) != paragraphHasText(book, pn)) {
            detail::fault(out, where, "text in the table and in the source differ");
            continue;
        }
        if (src == nullptr && pn != kInventoryParagraph && pn != kHintsParagraph &&
            ++withoutText > 3) {
            continue;
        }
        coreStep(out, where, [&] { GoToParagraph(r, pn, kGoStory); });
        out += checkReader(r, p, where);
        if (src == nullptr || pn == kInventoryParagraph || pn == kHintsParagraph) {
            continue;
        }
        std::string expected;
        for (const std::string& w : src->words) {
            expected += w + " ";
        }
        if (expected != r.paragraphText) {
            detail::fault(out, where,
                          "assembles to " + detail::shown(r.paragraphText) + ", its source is " +
                              detail::shown(expected));
        }
    }
    return out;
}

} // namespace qm::fuzz
