// The page preview's text: the page on show as the reader's core built it (its title, the
// display list, hotwords, Next and Prev, sounds, story changes and messages), and a
// summary of a compiled book. The format is described in docs/page-preview.md.

#include "tools/bookc/preview_text.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "shell/reader.h"

namespace bookc {

namespace {

// Writes text as one line of printable ASCII in double quotes: a quote or backslash gets a
// backslash before it, and control bytes and bytes from 127 up become \x and two hex digits, so a
// newline shows as \x0a. The text must not be null and must end with a NUL.
std::string quoted(const char* text) {
    std::string s = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        // Without the unsigned type a byte such as 0xe9 could be negative, and %02x would then
        // print ffffffe9 instead of e9.
        auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

// Goes through c_str(), so a string with a NUL inside is shown up to that NUL.
std::string quoted(const std::string& text) {
    return quoted(text.c_str());
}

// "41 (index 40)" for the paragraph index 40.
std::string paragraphOf(int32_t index) {
    // Adds one because indexes count from 0 and paragraph numbers from 1. No range is checked:
    // index -1 prints as "0 (index -1)".
    return std::to_string(index + 1) + " (index " + std::to_string(index) + ")";
}

// The picture row that shows bitmap `id`, or -1.
int pictureRowOf(const qm::Book& book, uint16_t id) {
    // When several rows show the same bitmap, the lowest row is the one reported.
    for (int i = 0; i < book.pictureCount; ++i) {
        if (book.pictures[i].bitmapId == id) {
            return i;
        }
    }
    return -1;
}

// Gives the row only when the bitmap is in the book's picture table: id 12 in row 3 is "12 (row
// 3)", and an id without a row stands alone.
std::string pictureText(const qm::Book& book, uint16_t id) {
    int row = pictureRowOf(book, id);
    std::string s = std::to_string(id);
    return row >= 0 ? s + " (row " + std::to_string(row) + ")" : s;
}

// The resource id that a bitmap handle was loaded from, from the platform's log.
int32_t bitmapIdOf(const qm::HeadlessPlatform& platform, qm::Handle bitmap) {
    // Searches from the newest call back, so that the latest load counts if a handle occurs more
    // than once. The result is -1 when the log holds no load of this handle.
    for (int32_t i = platform.callCount() - 1; i >= 0; --i) {
        const qm::Call& c = platform.call(i);
        if (c.kind == qm::CallKind::LoadBitmap && c.handle == bitmap) {
            return c.id;
        }
    }
    return -1;
}

std::string stateText(const qm::StoryState& story, int16_t i, uint8_t value) {
    std::string s = std::to_string(value);
    // This test stands before the lookup in stateNames, so a state without a name is shown as its
    // bare number.
    if (qm::itemHasStateName(story, i, value)) {
        s += " " + quoted(story.items[i].stateNames[value]);
    }
    return s;
}

// Writes one display-list entry without the line break, which describePage adds. For a field or a
// button the entry's value is an index into the reader's controls, and the window stored under the
// same index leads to the platform's control and its identifier.
void describeItem(std::ostream& out, const qm::Reader& r, const qm::HeadlessPlatform& platform,
                  const qm::PageItem& item) {
    const qm::Book& book = r.book;
    switch (item.kind) {
    case qm::kItemText:
        out << "Text " << quoted(item.text);
        break;
    case qm::kItemHeading:
        out << "Heading " << quoted(item.text);
        break;
    case qm::kItemAlignLeft:
        out << "AlignLeft";
        break;
    case qm::kItemAlignCentre:
        out << "AlignCentre";
        break;
    case qm::kItemAlignRight:
        out << "AlignRight";
        break;
    case qm::kItemBoldOn:
        out << "BoldOn";
        break;
    case qm::kItemBoldOff:
        out << "BoldOff";
        break;
    case qm::kItemParagraphBreak:
        out << "ParagraphBreak";
        break;
    case qm::kItemLineBreak:
        out << "LineBreak";
        break;
    case qm::kItemTab:
        out << "Tab";
        break;
    case qm::kItemPicture:
        out << "Picture " << pictureText(book, item.value)
            << (item.staysOnLine != 0 ? " stays-on-line" : " ends-line");
        break;
    case qm::kItemField: {
        out << "Field #" << item.value;
        // The index is compared with the count before the arrays are read; an entry beyond the
        // count shows its number alone.
        if (item.value < r.controls.fieldCount) {
            const qm::HeadlessControl* c = platform.control(r.controls.fieldWindows[item.value]);
            out << " id=" << (c != nullptr ? std::to_string(c->id) : std::string("none"))
                << " max=" << r.controls.fields[item.value].maxChars;
        }
        break;
    }
    case qm::kItemButton: {
        out << "Button #" << item.value;
        if (item.value >= r.controls.buttonCount) {
            break;
        }
        const qm::HotwordButton& b = r.controls.buttons[item.value];
        const qm::HeadlessControl* c = platform.control(r.controls.buttonWindows[item.value]);
        out << " id=" << (c != nullptr ? std::to_string(c->id) : std::string("none"));
        if (b.bold != 0) {
            out << " bold";
        }
        // A picture button holds a bitmap handle and no resource id, so the id is looked up in the
        // platform's log. The cast to 16 bits is reached only for an id of 0 or more; a handle the
        // log does not explain prints as "?".
        if (b.bitmap != 0) {
            int32_t id = bitmapIdOf(platform, b.bitmap);
            out << " picture " << (id >= 0 ? pictureText(book, static_cast<uint16_t>(id)) : "?");
        } else if (b.textLength > 0 || c == nullptr || c->text[0] == '\0') {
            // The button's own text is shown when it has some, and also when there is no window or
            // the window's text is empty. Otherwise the label comes from the window.
            out << ' ' << quoted(b.text);
        } else {
            out << ' ' << quoted(c->text);
        }
        break;
    }
    default:
        out << "Item kind " << item.kind;
        break;
    }
}

// Writes one hotword on its own line. The kind decides which fields are printed, since the same
// record serves random, answer and restart choices; targets are paragraph indexes and go through
// paragraphOf.
void describeHotword(std::ostream& out, const qm::Reader& r, int i) {
    const qm::Hotword& h = r.hotwords.records[i];
    out << "  #" << i << ' ' << h.kind << " id=" << h.controlId;
    switch (h.kind) {
    case 'N':
    case 'Q':
        out << " item=" << h.subject << " target=" << paragraphOf(h.target);
        break;
    case 'R':
        out << " item=" << h.subject << " amount=" << h.amount
            << " target=" << paragraphOf(h.target);
        break;
    case 'L':
        out << " amount=" << h.amount << " target=" << paragraphOf(h.target)
            << " fallback=" << paragraphOf(h.fallbackTarget);
        break;
    case 'd':
        out << " amount=" << h.amount << " target=" << paragraphOf(h.target);
        // A threshold of 0 means that the band is not there, so its target is left out as well.
        if (h.threshold2 != 0) {
            // The inner cast reads the threshold as a signed 8-bit number, as analyseStory does,
            // so a byte of 200 shows as -56. The outer cast makes the stream print digits instead
            // of a character.
            out << " threshold2=" << static_cast<int>(static_cast<int8_t>(h.threshold2))
                << " target2=" << paragraphOf(h.target2);
        }
        if (h.threshold3 != 0) {
            out << " threshold3=" << static_cast<int>(static_cast<int8_t>(h.threshold3))
                << " target3=" << paragraphOf(h.target3);
        }
        out << " fallback=" << paragraphOf(h.fallbackTarget);
        break;
    case 'S':
        out << " answer1=" << quoted(h.answer1) << " target=" << paragraphOf(h.target);
        // The second and third answers are optional, and an empty one is skipped together with its
        // target.
        if (h.answer2[0] != '\0') {
            out << " answer2=" << quoted(h.answer2) << " target2=" << paragraphOf(h.target2);
        }
        if (h.answer3[0] != '\0') {
            out << " answer3=" << quoted(h.answer3) << " target3=" << paragraphOf(h.target3);
        }
        out << " fallback=" << paragraphOf(h.fallbackTarget);
        break;
    case 'u': {
        out << " restart=" << h.subject;
        // Where this hotword leads is taken from the story's restart point and not from the
        // hotword's target. The range check must come before the lookup.
        if (h.subject >= 0 && h.subject < r.story.restartPointCount) {
            out << " leads-to=" << paragraphOf(r.story.restartPoints[h.subject].paragraphIndex);
        }
        break;
    }
    default:
        out << " target=" << paragraphOf(h.target);
        break;
    }
    out << '\n';
}

const char* screenName(int32_t screen) {
    switch (screen) {
    case qm::kScreenBookInfo:
        return "book-information";
    case qm::kScreenTitle:
        return "title";
    case qm::kScreenPresents:
        return "presents";
    case qm::kScreenHelp:
        return "help";
    case qm::kScreenAbout:
        return "about";
    case qm::kScreenSoundSettings:
        return "sound-settings";
    default:
        return "unknown";
    }
}

// The kind says how to read the value: as a paragraph index or as a screen number. Other kinds
// print "none".
std::string targetText(const qm::NavTarget& t) {
    if (t.kind == qm::kTargetParagraph) {
        return paragraphOf(t.value);
    }
    if (t.kind == qm::kTargetScreen) {
        return std::string("screen ") + screenName(t.value);
    }
    return "none";
}

// Compares two states of the same story and writes what differs. Item and restart counts come from
// the later state, so both states must belong to one book.
void describeStory(std::ostream& out, const qm::StoryState& before, const qm::StoryState& now) {
    // The lines are gathered apart from the output, because the heading depends on whether there
    // are any.
    std::ostringstream lines;
    for (int16_t i = 0; i < now.itemCount; ++i) {
        const qm::Item& a = before.items[i];
        const qm::Item& b = now.items[i];
        std::string name = "  item " + std::to_string(i) + " " + quoted(b.name) + ": ";
        if (a.held != b.held) {
            // Holding and state are compared separately, so an item that was taken and also
            // changed state gives two lines.
            lines << name << (b.held != 0 ? "taken" : "dropped") << '\n';
        }
        if (a.value != b.value) {
            lines << name << "state " << stateText(before, i, a.value) << " -> "
                  << stateText(now, i, b.value) << '\n';
        }
    }
    for (int16_t r = 0; r < now.restartPointCount; ++r) {
        const qm::RestartPoint& a = before.restartPoints[r];
        const qm::RestartPoint& b = now.restartPoints[r];
        // The snapshot is compared as a whole row, so recording again at the same paragraph, but
        // with items in other states, still counts as a change.
        bool snapshot = std::memcmp(before.restartSnapshots[r], now.restartSnapshots[r],
                                    sizeof now.restartSnapshots[r]) != 0;
        if (a.saved != b.saved || a.paragraphIndex != b.paragraphIndex || snapshot) {
            lines << "  restart " << r << ": ";
            if (b.saved != 0) {
                lines << "recorded at " << paragraphOf(b.paragraphIndex) << ", items";
                for (int16_t i = 0; i < now.itemCount; ++i) {
                    const qm::ItemSnapshot& s = now.restartSnapshots[r][i];
                    lines << ' ' << i << '=' << static_cast<int>(s.value)
                          << (s.held != 0 ? ",held" : "");
                }
            } else {
                lines << "no longer recorded";
            }
            lines << '\n';
        }
    }
    std::string text = lines.str();
    out << (text.empty() ? "story: unchanged\n" : "story:\n" + text);
}

} // namespace

// What the page rebuild composes, by the first case that applies, as it decides it.
std::string composedTitle(const qm::Reader& r) {
    int16_t p = r.state.currentParagraph;
    std::string title;
    // The missing text is tested before the pending screen, so a screen is named only when the
    // paragraph has text. On a side trip the inventory page without text becomes "page 6 inventory
    // aside".
    if (!qm::paragraphHasText(r.book, p)) {
        title = "page " + std::to_string(p) +
                (p == qm::kInventoryParagraph ? " inventory"
                 : p == qm::kHintsParagraph   ? " hints"
                                              : " no-text");
    } else if (r.state.pendingScreen != qm::kScreenNone) {
        title = std::string("screen ") + screenName(r.state.pendingScreen);
    } else {
        title = "page " + std::to_string(p);
    }
    if (r.state.inStory == 0) {
        title += " aside";
    }
    return title;
}

// Builds the sections in a fixed order from the reader's present state and the log from
// `firstCall` on. That position must still belong to the same log, so the log must not be cleared
// between taking it and this call.
std::string describePage(const CompiledBook& book, const qm::Reader& r,
                         const qm::HeadlessPlatform& platform, int32_t firstCall,
                         const qm::StoryState& before, const std::string& title) {
    (void)book;
    std::ostringstream out;
    out << title << '\n';
    for (int i = 0; i < r.displayList.count; ++i) {
        describeItem(out, r, platform, r.displayList.items[i]);
        out << '\n';
    }
    out << '\n';

    // The count is capped at the size of the record table, so the loop below cannot read past it.
    int count =
        r.hotwords.hotwordCount < qm::kMaxHotwords ? r.hotwords.hotwordCount : qm::kMaxHotwords;
    if (count <= 0) {
        out << "hotwords: none\n";
    } else {
        out << "hotwords:\n";
        for (int i = 0; i < count; ++i) {
            describeHotword(out, r, i);
        }
    }
    out << "next: " << targetText(r.state.nextTarget) << '\n';
    out << "prev: " << targetText(r.state.prevTarget) << '\n';
    // The return paragraph is kept as a number while paragraphOf takes an index: 41 is passed as
    // 40 and printed as "41 (index 40)".
    out << "return: "
        << (r.state.inStory == 0 ? paragraphOf(r.state.returnParagraph - 1) : std::string("none"))
        << '\n';

    // Sounds and messages are mixed in the log but printed in two sections, so one pass sorts them
    // into two streams, each in log order.
    std::ostringstream sounds;
    std::ostringstream messages;
    for (int32_t i = firstCall; i < platform.callCount(); ++i) {
        const qm::Call& c = platform.call(i);
        if (c.kind == qm::CallKind::PlaySound) {
            sounds << "  play " << c.text;
            for (int s = 0; s < r.book.soundCount; ++s) {
                // The first row with this file name is reported; a name that is not in the table
                // is printed without a row.
                if (std::strcmp(r.book.sounds[s], c.text) == 0) {
                    sounds << " (row " << s << ")";
                    break;
                }
            }
            sounds << '\n';
        } else if (c.kind == qm::CallKind::StopSound) {
            sounds << "  stop\n";
        } else if (c.kind == qm::CallKind::MessageBox || c.kind == qm::CallKind::Confirm) {
            messages << "  " << (c.kind == qm::CallKind::Confirm ? "confirm " : "")
                     << quoted(c.text);
            if (c.caption[0] != '\0') {
                messages << " caption " << quoted(c.caption);
            }
            messages << '\n';
        }
    }
    std::string s = sounds.str();
    out << (s.empty() ? "sounds: none\n" : "sounds:\n" + s);
    describeStory(out, before, r.story);
    std::string m = messages.str();
    out << (m.empty() ? "messages: none\n" : "messages:\n" + m);
    return out.str();
}

std::string describeBook(const CompiledBook& book) {
    const qm::Book& b = book.book;
    int withText = 0;
    int empty = 0;
    for (int16_t p = 1; p <= b.text.paragraphCount; ++p) {
        // A segment of 0 or more marks a paragraph that has text. It counts as empty when its word
        // range starts where it ends, so the empty ones are part of `withText`.
        if (b.text.paragraphs[p].segment >= 0) {
            ++withText;
            if (b.text.paragraphs[p].firstWord == b.text.paragraphs[p].endWord) {
                ++empty;
            }
        }
    }
    size_t words = 0;
    size_t bytes = 0;
    size_t distinct = 0;
    // The word streams are read with the dictionaries' index, so the two lists must run in
    // parallel, one pair for each segment.
    for (size_t s = 0; s < book.dictionaries.size(); ++s) {
        words += book.wordStreams[s].size();
        bytes += book.dictionaries[s].size();
        const std::string& d = book.dictionaries[s];
        for (size_t i = 0; i < d.size(); ++i) {
            // Counts the NULs that end a non-empty word, so padding NULs add nothing: the bytes a,
            // NUL, b, c, NUL, NUL give 2.
            distinct += d[i] == '\0' && i > 0 && d[i - 1] != '\0' ? 1 : 0;
        }
    }
    size_t longest = 0;
    int16_t longestParagraph = 0;
    for (const SourceParagraph& p : book.sourceParagraphs) {
        size_t n = 0;
        for (const std::string& w : p.words) {
            // Adds one for the blank after each word: "go" and "north" make 3 + 6 = 9 characters.
            n += w.size() + 1;
        }
        // The strict comparison keeps the first of several equally long paragraphs, and a book
        // without words reports paragraph 0 with 0 characters.
        if (n > longest) {
            longest = n;
            longestParagraph = p.number;
        }
    }
    std::ostringstream out;
    out << book.path << ": " << quoted(book.title) << '\n'
        << "  paragraphs: " << b.text.paragraphCount << " in the table, " << withText
        << " with text (" << empty << " empty)\n"
        << "  text: " << words << " words, " << distinct << " distinct, " << b.text.segmentCount
        << " segment" << (b.text.segmentCount == 1 ? "" : "s") << ", " << bytes
        << " bytes of dictionary\n"
        << "  longest paragraph: " << longestParagraph << ", " << longest << " characters\n"
        << "  pictures: " << b.pictureCount << ", sounds: " << b.soundCount
        << ", items: " << b.itemCount << ", restart points: " << b.restartPointCount << '\n';
    return out.str();
}

} // namespace bookc
