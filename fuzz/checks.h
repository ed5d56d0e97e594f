// What must hold of a reader after every step a fuzz target takes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/reader.h"

namespace qm::fuzz {

namespace detail {

// Compares a reader's tables, buffers and handles with their limits and with what the headless
// platform reports, and collects each mismatch as one line of text. An empty result means that
// every check held, so callers can append the results of many steps to one report. checkSession
// starts with the checks of checkReader and adds rules about paragraphs and icons. A bad count is
// reported first and then limited to its table, so that the loops over that table still stay
// inside it.
inline void fault(std::string& out, const std::string& where, const std::string& what) {
    out += where + ": " + what + "\n";
}

// The search stops after `size` bytes, so a buffer without a NUL is not read past its end. The
// strlen calls below depend on this test having passed first.
inline bool terminated(const char* buffer, size_t size) {
    return std::memchr(buffer, '\0', size) != nullptr;
}

// Both ends are included. Counts therefore pass the table size as `high`, since a full table is
// allowed, while text lengths pass the size less one to leave room for the NUL.
inline bool inside(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// A text for a report: quoted, with every byte outside printable ASCII as \xNN.
inline std::string shown(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, a byte such as 0xe9 would be negative: it would fall below 32 and
        // print as ffffffe9 instead of e9.
        auto c = static_cast<unsigned char>(ch);
        // The quote and the backslash are escaped too, so neither can be mistaken for the closing
        // quote or for the start of an escape. A newline becomes \x0a and a quote \x22.
        if (c < 32 || c >= 127 || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace detail

// Every count inside its table, every buffer terminated inside itself, every page item
// pointing into the page, and the platform holding exactly the controls and bitmaps the
// page knows of (the icon bar's among them). `where` names the step for the report.
inline std::string checkReader(const Reader& r, const HeadlessPlatform& p,
                               const std::string& where) {
    using detail::fault;
    using detail::inside;
    using detail::terminated;
    std::string out;

    const MarkupScanner& s = r.scanner;
    if (!inside(s.state, kInText, kBetweenWords)) {
        fault(out, where, "scanner state " + std::to_string(s.state));
    }
    if (!inside(s.wordLength, 0, kWordBufferSize - 1)) {
        fault(out, where, "word buffer length " + std::to_string(s.wordLength));
    }
    // The length is compared with strlen only in the else branch, because strlen needs a NUL
    // inside the buffer.
    if (!terminated(s.wordBuffer, kWordBufferSize)) {
        fault(out, where, "word buffer without its NUL");
    } else if (std::strlen(s.wordBuffer) != static_cast<size_t>(s.wordLength)) {
        fault(out, where,
              "word buffer holds " + std::to_string(std::strlen(s.wordBuffer)) +
                  " characters, its length says " + std::to_string(s.wordLength));
    }
    if (!inside(s.commandLength, 0, kCommandBufferSize - 1)) {
        fault(out, where, "command buffer length " + std::to_string(s.commandLength));
    }
    if (!terminated(s.commandBuffer, kCommandBufferSize)) {
        fault(out, where, "command buffer without its NUL");
    }
    if (!inside(s.argumentCursor, 0, kCommandBufferSize - 1)) {
        fault(out, where, "argument cursor " + std::to_string(s.argumentCursor));
    }

    const ConditionEvaluator& e = r.conditions;
    // A count equal to kStackSize is a full stack and passes; one more is a fault.
    if (!inside(e.operandCount, 0, kStackSize)) {
        fault(out, where, "operand count " + std::to_string(e.operandCount));
    }
    if (!inside(e.operatorCount, 0, kStackSize)) {
        fault(out, where, "operator count " + std::to_string(e.operatorCount));
    }

    const HotwordTable& h = r.hotwords;
    if (!inside(h.hotwordCount, 0, kMaxHotwords)) {
        fault(out, where, "hotword count " + std::to_string(h.hotwordCount));
    }
    // A count above the table is cut to kMaxHotwords, and a negative one runs no pass, so no
    // record outside the table is read.
    for (int32_t i = 0; i < std::min<int32_t>(h.hotwordCount, kMaxHotwords); ++i) {
        const Hotword& w = h.records[i];
        // Answers are examined only in records of kind 'S'; the answer bytes of other kinds are
        // not looked at.
        if (w.kind == 'S' &&
            (!terminated(w.answer1, kAnswerSize) || !terminated(w.answer2, kAnswerSize) ||
             !terminated(w.answer3, kAnswerSize))) {
            fault(out, where, "hotword " + std::to_string(i) + ": an answer without its NUL");
        }
    }

    const PageControls& c = r.controls;
    if (!inside(c.fieldCount, 0, kMaxFields)) {
        fault(out, where, "field count " + std::to_string(c.fieldCount));
    }
    if (!inside(c.buttonCount, 0, kMaxButtons)) {
        fault(out, where, "button count " + std::to_string(c.buttonCount));
    }
    // Limited copies of the two counts, used from here on as loop bounds and as limits for the
    // page items. A count of -1, already reported above, becomes 0 here.
    int32_t fields = std::clamp<int32_t>(c.fieldCount, 0, kMaxFields);
    int32_t buttons = std::clamp<int32_t>(c.buttonCount, 0, kMaxButtons);
    int32_t buttonBitmaps = 0;
    for (int32_t i = 0; i < buttons; ++i) {
        const HotwordButton& b = c.buttons[i];
        if (!terminated(b.text, kButtonTextSize) || !inside(b.textLength, 0, kButtonTextSize - 1)) {
            fault(out, where, "button " + std::to_string(i) + ": label beyond its record");
        }
        // A zero handle means no bitmap. The sum is compared with the platform's living bitmaps
        // near the end.
        buttonBitmaps += b.bitmap != 0 ? 1 : 0;
    }

    const DisplayList& list = r.displayList;
    if (!inside(list.count, 0, kDisplayListSize)) {
        fault(out, where, "display list count " + std::to_string(list.count));
    }
    if (!inside(r.textPool.count, 0, kPageTextPoolSize)) {
        fault(out, where, "page text pool count " + std::to_string(r.textPool.count));
    }
    const char* pool = r.textPool.chars;
    for (int32_t i = 0; i < std::clamp<int32_t>(list.count, 0, kDisplayListSize); ++i) {
        const PageItem& item = list.items[i];
        std::string which = "page item " + std::to_string(i);
        switch (item.kind) {
        case kItemText:
        case kItemHeading:
            // The order of the tests matters: the pointer must lie in the pool before the bytes
            // left after it are worked out. The NUL must come before the pool ends, so a text
            // starting at the pool's last byte passes only if that byte is the NUL.
            if (item.text < pool || item.text >= pool + kPageTextPoolSize ||
                !terminated(item.text, static_cast<size_t>(pool + kPageTextPoolSize - item.text))) {
                fault(out, where, which + ": text outside the page text pool");
            } else if (std::strlen(item.text) != static_cast<size_t>(item.length)) {
                fault(out, where,
                      which + ": length " + std::to_string(item.length) + " of a text of " +
                          std::to_string(std::strlen(item.text)));
            }
            break;
        case kItemField:
            // The value is an index into the fields, so with two fields 0 and 1 pass and 2 is a
            // fault.
            if (item.value >= fields) {
                fault(out, where, which + ": field " + std::to_string(item.value));
            }
            break;
        case kItemButton:
            if (item.value >= buttons) {
                fault(out, where, which + ": button " + std::to_string(item.value));
            }
            break;
        // These kinds have nothing checked here. They are listed so that the default case reports
        // only a kind that is not known; a new kind needs a case of its own.
        case kItemAlignLeft:
        case kItemAlignCentre:
        case kItemAlignRight:
        case kItemBoldOn:
        case kItemBoldOff:
        case kItemParagraphBreak:
        case kItemLineBreak:
        case kItemTab:
        case kItemPicture:
            break;
        default:
            fault(out, where, which + ": kind " + std::to_string(item.kind));
            break;
        }
    }

    const PendingLine& line = r.pending;
    if (!inside(line.count, 0, kPendingItems)) {
        fault(out, where, "pending line count " + std::to_string(line.count));
    }
    if (!inside(line.poolCount, 0, kLineTextPoolSize)) {
        fault(out, where, "pending line pool count " + std::to_string(line.poolCount));
    }
    if (!terminated(r.paragraphText, kParagraphTextSize)) {
        fault(out, where, "paragraph text without its NUL");
    }
    if (!terminated(r.window.typedAnswer, kTypedAnswerSize)) {
        fault(out, where, "typed answer without its NUL");
    }

    const StoryState& story = r.story;
    if (!inside(story.itemCount, 0, kMaxItems) ||
        !inside(story.restartPointCount, 0, kMaxRestartPoints)) {
        fault(out, where, "story state counts");
    }
    for (int32_t i = 0; i < std::clamp<int32_t>(story.itemCount, 0, kMaxItems); ++i) {
        // The held flag may only be 0 or 1.
        if (story.items[i].held > 1) {
            fault(out, where,
                  "item " + std::to_string(i) + " held " + std::to_string(story.items[i].held));
        }
    }

    // The platform: nothing deleted twice, and no control or bitmap that the page has
    // lost track of (the icon bar's buttons and pictures live as long as the window).
    if (p.doubleDeletes() != 0) {
        fault(out, where, std::to_string(p.doubleDeletes()) + " deletes of dead handles");
    }
    // The expected totals are built from the handles that the reader holds, counting each one that
    // is not zero. An icon can add one control and two bitmaps, as it has a second picture slot
    // for its disabled look.
    int32_t iconControls = 0;
    int32_t iconBitmaps = 0;
    for (int32_t k = 0; k < kIconButtons; ++k) {
        iconControls += r.window.iconButtons[k] != 0 ? 1 : 0;
        iconBitmaps += r.window.iconPictures[k] != 0 ? 1 : 0;
        iconBitmaps += r.window.iconDisabledPictures[k] != 0 ? 1 : 0;
    }
    int32_t pageControls = 0;
    for (int32_t i = 0; i < fields; ++i) {
        pageControls += c.fieldWindows[i] != 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < buttons; ++i) {
        pageControls += c.buttonWindows[i] != 0 ? 1 : 0;
    }
    // Equality catches both directions: more living controls than expected means that the page
    // lost a handle, fewer means that it still holds a dead one. With 8 icon buttons, 2 fields and
    // 1 page button, exactly 11 must be alive. Without a window the totals are not compared.
    if (p.windowExists() && p.aliveControls() != iconControls + pageControls) {
        fault(out, where,
              std::to_string(p.aliveControls()) + " controls alive, the page knows of " +
                  std::to_string(iconControls + pageControls));
    }
    // The same comparison for bitmaps: the icon pictures plus those of the page's buttons.
    if (p.windowExists() && p.aliveBitmaps() != iconBitmaps + buttonBitmaps) {
        fault(out, where,
              std::to_string(p.aliveBitmaps()) + " bitmaps alive, the page knows of " +
                  std::to_string(iconBitmaps + buttonBitmaps));
    }
    return out;
}

// What must hold between the events of a session on the Quillmoor book: the reader is on a
// paragraph of the book, the paragraph it returns to (and saves) is a story page, and the
// Rtrn, Next and Prev icons say what the page offers.
inline std::string checkSession(const Reader& r, const HeadlessPlatform& p,
                                const std::string& where) {
    std::string out = checkReader(r, p, where);
    const ReaderState& state = r.state;
    int16_t count = r.book.text.paragraphCount;
    // Paragraph numbers start at 1 and the last one equals the count, so both ends are valid.
    if (state.currentParagraph < 1 || state.currentParagraph > count) {
        detail::fault(out, where, "on paragraph " + std::to_string(state.currentParagraph));
    }
    // This covers the range as well, since paragraphHasText is false for a number outside the book
    // and for a row whose segment is negative.
    if (!paragraphHasText(r.book, state.returnParagraph)) {
        detail::fault(out, where,
                      "returns to paragraph " + std::to_string(state.returnParagraph) +
                          ", which is no story page");
    }
    // The icons are compared only when no rebuild is waiting, since until then they may still show
    // the page before it.
    if (state.rebuildRequested == 0 && p.windowExists()) {
        struct Icon {
            int32_t position;
            bool enabled;
            const char* name;
        };
        // Each row pairs an icon with the state it should have: Rtrn is enabled outside the story,
        // Next and Prev when their target is of some kind other than none.
        const Icon icons[] = {
            {kIconPositionReturn, state.inStory == 0, "Rtrn"},
            {kIconPositionNext, state.nextTarget.kind != kTargetNone, "Next"},
            {kIconPositionPrev, state.prevTarget.kind != kTargetNone, "Prev"},
        };
        for (const Icon& icon : icons) {
            const HeadlessControl* c = p.control(r.window.iconButtons[icon.position]);
            // An icon without a control is passed over. The report gives the state found, not the
            // one expected: "Next enabled" means that the page has no next target.
            if (c != nullptr && c->enabled != icon.enabled) {
                detail::fault(out, where,
                              std::string(icon.name) + (c->enabled ? " enabled" : " disabled"));
            }
        }
    }
    return out;
}

} // namespace qm::fuzz
