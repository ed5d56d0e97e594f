// The scanner takes runs of plain text, of command arguments and of skipped text in one go.
// Whatever it does must be exactly what the character-by-character rules do: a model of
// those rules, one character at a time, scans the same texts on a second reader, and the
// two readers must agree on the page, the messages, the sounds, the hotwords and every
// field of the scanner.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "interpreter_fixture.h"
#include "platform/message.h"

namespace qm {
namespace {

// The scanner's rules, one character at a time.
void scanByCharacters(Reader& r, const char* text) {
    MarkupScanner& s = r.scanner;
    r.hotwords.hotwordCount = 0;
    s.wordLength = 0;
    s.wordBuffer[0] = '\0';
    s.textPosition = 0;
    s.lastCondition = 1;
    s.state = kBetweenWords;
    auto addWordCharacter = [&](char c) {
        if (s.wordLength >= kWordBufferSize - 1) {
            showMessageNumber(r.platform, "%d is Too many letters in word", s.wordLength + 1);
            if (s.headingCapture != 0) {
                addHeading(r, s.wordBuffer);
            } else {
                addTextAndClear(r, s.wordBuffer);
            }
            s.wordLength = 0;
            s.wordBuffer[0] = '\0';
        }
        s.wordBuffer[s.wordLength] = c;
        s.wordLength = static_cast<int16_t>(s.wordLength + 1);
        s.wordBuffer[s.wordLength] = '\0';
    };
    auto addCommandCharacter = [&](char c) {
        if (s.commandLength >= kCommandBufferSize - 1) {
            if (s.commandOverflowShown == 0) {
                showMessageNumber(r.platform, "%d is Too many letters in command",
                                  s.commandLength + 1);
                s.commandOverflowShown = 1;
            }
            return;
        }
        s.commandBuffer[s.commandLength] = c;
        s.commandLength = static_cast<int16_t>(s.commandLength + 1);
        s.commandBuffer[s.commandLength] = '\0';
    };
    while (s.textPosition < INT16_MAX) {
        char c = text[s.textPosition];
        s.textPosition = static_cast<int16_t>(s.textPosition + 1);
        if (c == '\0') {
            break;
        }
        switch (c) {
        case '<':
            if (s.state != kSkipping) {
                if (s.headingCapture == 0) {
                    flushWords(r);
                }
                s.state = kInCommand;
                s.commandBuffer[0] = '\0';
                s.commandLength = 0;
                s.commandOverflowShown = 0;
            }
            break;
        case '>':
            if (s.state == kInCommand) {
                s.state = executeCommand(r) ? kBetweenWords : kSkipping;
            }
            break;
        case '{':
            break;
        case '}':
            s.state = kBetweenWords;
            break;
        case ' ':
            if (s.state == kInText) {
                addWordCharacter(c);
                if (s.headingCapture == 0 && std::strlen(s.wordBuffer) > 150) {
                    int32_t handed = addTextAndClear(r, s.wordBuffer);
                    int32_t left = s.wordLength - handed;
                    s.wordLength = static_cast<int16_t>(left > 0 ? left : 0);
                    s.wordBuffer[s.wordLength] = '\0';
                }
            } else if (s.state == kInCommand) {
                addCommandCharacter(c);
            }
            break;
        default:
            if (s.state == kBetweenWords) {
                s.state = kInText;
            }
            if (s.state == kInText) {
                addWordCharacter(c);
            } else if (s.state == kInCommand) {
                addCommandCharacter(c);
            }
            break;
        }
    }
}

// Everything a scan leaves behind, as text, so that two scans compare in one expectation.
std::string outcome(test::InterpreterFixture& f) {
    const Reader& r = f.r();
    const MarkupScanner& s = r.scanner;
    std::string out = "page " + f.page() + "\nmessages";
    for (const std::string& m : f.messages()) {
        out += " [" + m + "]";
    }
    out += "\nsounds";
    for (const std::string& m : f.sounds()) {
        out += " [" + m + "]";
    }
    out += "\nhotwords " + std::to_string(r.hotwords.hotwordCount);
    for (int i = 0; i < r.hotwords.hotwordCount && i < kMaxHotwords; ++i) {
        const Hotword& h = r.hotwords.records[i];
        out += " " + std::string(1, h.kind) + std::to_string(h.controlId) + ">" +
               std::to_string(h.target);
    }
    out += "\nitems";
    for (int i = 0; i < r.story.itemCount; ++i) {
        out += " " + std::to_string(r.story.items[i].value) + "/" +
               std::to_string(r.story.items[i].held);
    }
    out += "\nstate " + std::to_string(s.state) + " position " + std::to_string(s.textPosition) +
           " heading " + std::to_string(s.headingCapture) + " condition " +
           std::to_string(s.lastCondition);
    out += "\nword " + std::to_string(s.wordLength) + " [" + std::string(s.wordBuffer) + "]";
    out += "\ncommand " + std::to_string(s.commandLength) + " [" +
           std::string(s.commandBuffer, static_cast<size_t>(s.commandLength)) + "] " +
           std::to_string(s.commandOverflowShown);
    out += "\ncontrols " + std::to_string(r.controls.buttonCount) + " " +
           std::to_string(r.controls.fieldCount) + " pool " + std::to_string(r.textPool.count);
    return out;
}

// Two readers, one to scan by runs and one by characters.
struct TwoReaders {
    test::InterpreterFixture byRuns;
    test::InterpreterFixture byCharacters;

    // Both start a paragraph as if new: an empty page, the story's items as the book has
    // them (the lantern lit and held), and the heading capture given.
    void startAfresh(uint8_t headingCapture) {
        for (test::InterpreterFixture* f : {&byRuns, &byCharacters}) {
            Reader& r = f->r();
            destroyPageControls(r);
            r.controls.buttonCount = 0;
            r.controls.fieldCount = 0;
            r.controls.provisionalY = 0;
            r.displayList.count = 0;
            r.textPool.count = 0;
            initStoryState(r.story, r.book);
            f->setItem(0, 1, 1);
            r.scanner.headingCapture = headingCapture;
            f->platform.clearLog();
        }
    }

    // Scans the text both ways and expects the same outcome.
    void expectSame(const std::string& text, uint8_t headingCapture = 0) {
        startAfresh(headingCapture);
        scanParagraph(byRuns.r(), text.c_str());
        scanByCharacters(byCharacters.r(), text.c_str());
        EXPECT_EQ(outcome(byRuns), outcome(byCharacters)) << "text: " << text.substr(0, 400);
    }
};

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// The places where a run must stop and the rules take over again.
TEST(ScannerRunsTest, BoundariesOfTheRuns) {
    const std::string word9 = "abcdefghi ";
    const std::vector<std::string> texts = {
        // Long runs: the blank that brings the run to 150, to 151, and runs that reach the
        // limit in the middle of a word, with and without commands around them.
        repeated(word9, 15) + "x <G>",
        repeated(word9, 14) + std::string(9, 'w') + " tail <G>",
        repeated(word9, 14) + std::string(10, 'w') + " tail <G>",
        repeated(word9, 14) + std::string(11, 'w') + " tail <G>",
        "<U>" + repeated(word9, 40) + "<G>",
        "lead <B>" + repeated("ab ", 60) + "<D>" + repeated("cd ", 60) + "<G>",
        repeated("z", 149) + " " + repeated("y", 3) + " <G>",
        repeated("z", 150) + " " + repeated("y", 3) + " <G>",
        repeated("z", 151) + " <G>",
        // Words that fill the buffer, in running text and in a heading.
        std::string(298, 'q') + " <G>",
        std::string(299, 'q') + " <G>",
        std::string(300, 'q') + " <G>",
        std::string(900, 'q') + " more <G>",
        "<H>" + std::string(298, 'h') + "<J><G>",
        "<H>" + std::string(299, 'h') + "<J><G>",
        "<H>" + repeated(word9, 31) + "<J>after <G>",
        "<H>" + repeated(word9, 70) + "<a>" + repeated(word9, 5) + "<J><G>",
        // Commands that fill their buffer, with blanks and braces inside.
        "<A" + std::string(397, '0') + "3>after <G>",
        "<A" + std::string(398, '0') + "3>after <G>",
        "<A " + repeated("0 ", 250) + "2>after <G>",
        "<W {1}> x <G>",
        "<W {1> x <G>",
        "<A 1 <U> x <G>",
        // Skipping, with and without its '}', commands and markup inside.
        "<O (%0 = 2)>{ skipped <U> <B> text > < } read <G>",
        "<O (%0 = 2)>{ never closed <U> <G>",
        "<O (%0 = 1)>{ read <U> } <E>{ skipped } both <G>",
        "}}} {{{ >>> a }b{ c> <G>",
        // What the commands append to the word buffer in a run.
        "<H>Name <l %0> and <a> more<J><G>",
        "words <l %0> more words <a> end <G>",
        // Characters of 128 and above are plain text.
        "caf\xc3\xa9 na\xc3\xafve \xff\x80 <G>",
        // A text without a final command keeps its last words in the buffer.
        "the last words stay",
        repeated(word9, 20),
        "",
        " ",
        "<",
        ">",
    };
    TwoReaders readers;
    for (const std::string& text : texts) {
        readers.expectSame(text);
        // Without the final command, what is left in the buffers shows where the runs
        // were handed over.
        if (text.size() >= 3 && text.compare(text.size() - 3, 3, "<G>") == 0) {
            readers.expectSame(text.substr(0, text.size() - 3));
        }
    }
    // A heading captured since the paragraph before.
    readers.expectSame("still heading " + repeated(word9, 35) + "<J>body <G>", 1);
}

// A text longer than the 16-bit text position can count is read up to that position.
TEST(ScannerRunsTest, TextsLongerThanThePositionCanCount) {
    const std::string word9 = "abcdefghi ";
    TwoReaders readers;
    for (size_t end : {32760u, 32766u, 32767u, 32768u}) {
        // The line break's '>' stands just before, at or after the last position read.
        std::string text = repeated(word9, 3300).substr(0, end - 3) + "<U>";
        readers.expectSame(text + " ends " + repeated(word9, 100));
    }
    readers.expectSame("<O (%0 = 2)>{" + repeated(word9, 3300));
    readers.expectSame("<A " + repeated("0", 33000) + ">");
    readers.expectSame("<H>" + repeated(word9, 3300));
}

// Texts put together at random from words, blanks, markup characters and commands.
TEST(ScannerRunsTest, RandomTextsAsByCharacters) {
    const std::vector<std::string> pieces = {
        "a",
        "word",
        "Wren's",
        "fog,",
        " ",
        " ",
        " ",
        "  ",
        "<",
        ">",
        "{",
        "}",
        "<U>",
        "<P>",
        "<B>",
        "<D>",
        "<T>",
        "<G>",
        "<H>",
        "<J>",
        "<a>",
        "<W 1>",
        "<W 0>",
        "<V 2>",
        "<v 3>",
        "<A 1>",
        "<l %0>",
        "<l %1>",
        "<E>",
        "<N %2>",
        "<Q %2>",
        "<R %0 2>",
        "<O (%0 = 1)>",
        "<O (%0 = 2)>",
        "<o (X %2)>",
        "<M \"Go on\" 3>",
        "<g \"Aside\" 4>",
        "<S (yes) 2 (no) 3 4>",
        "<L \"Try\" (10) 2 3>",
        "<u *0 \"Back\">",
        "<s *0>",
        "<n 2>",
        "<p 3>",
    };
    TwoReaders readers;
    std::mt19937 random(20240601u);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 400);
    std::uniform_int_distribution<int> longWord(100, 320);
    for (int t = 0; t < 1500; ++t) {
        std::string text;
        int n = length(random);
        for (int i = 0; i < n; ++i) {
            if (random() % 97 == 0) {
                text += std::string(static_cast<size_t>(longWord(random)), 'k');
            } else if (random() % 29 == 0) {
                // A stretch of running text long enough to be handed over on its own.
                text += repeated("fen ", 30 + static_cast<int>(random() % 20));
            } else {
                text += pieces[pick(random)];
            }
        }
        readers.expectSame(text, static_cast<uint8_t>(t % 5 == 0 ? 1 : 0));
        if (testing::Test::HasFailure()) {
            break; // one text that disagrees says enough
        }
    }
}

} // namespace
} // namespace qm
