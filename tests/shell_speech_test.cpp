// "Read to me": what is read for a page (heading, text as laid out, picture descriptions,
// choices), what a focus move reads, what a choice and a new page stop, and that with the
// setting off the reader never calls the speech service.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"
#include "shell_test_books.h"
#include "tools/bookc/compiler.h"

namespace qm {
namespace {

const char kSpeechBook[] = R"(
@title Speech Book
@copyright The testers
@language English
@author The author
@logo 1
@description A book read aloud.
@title-picture 2
@website https://example.org/speech
@contact contact@example.org
@support support@example.org
@picture 0 1100 160 130
@picture 1 1705 160 130
@picture 2 1706 160 130 "the tor in mist, the Scriptorium on top"
@paragraphs 147

@paragraph 40
<H>The <a>Study<J> Grandmother's  study is cold, <U> and the tea has gone <B>grey <D>in
its cup. <P> <T>Listen. <V 2> <M "Go down to Grandmother's study" 41> <g "Stay by the fire" 56>
<S (ink) 56 41> <G>

@paragraph 42
<H>Below<J> The stairs creak. <G>

@paragraph 57
No heading here. <V 1> <G>
)";

struct Speech : ::testing::Test {
    bookc::CompiledBook book;
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;

    void SetUp() override {
        std::vector<bookc::Diagnostic> diagnostics;
        ASSERT_TRUE(bookc::compileBook("speech.book", kSpeechBook, book, diagnostics));
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
    }
    void startAt(int16_t paragraph, bool readToMe) {
        test::SavedRecord record =
            test::SavedRecord().paragraph(paragraph).sound(0).marker(SAVED_STATE_MARKER);
        platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
        // The setting comes from the reader's settings file, read at start-up.
        if (readToMe) {
            platform.setSettingsFile("[reader]\nzoom=100\nreadtome=1\n");
        }
        reader = std::make_unique<Reader>(book.book, platform);
        int32_t code = -1;
        ASSERT_TRUE(startUp(*reader, &code));
    }
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < platform.utteranceCount(); ++i) {
            out.emplace_back(platform.utterance(i));
        }
        return out;
    }
    // The speech calls in the log, in order: "speak!" (interrupting), "speak", "stop".
    std::string speechCalls() const {
        std::string out;
        for (int32_t i = 0; i < platform.callCount(); ++i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::Speak) {
                out += c.value != 0 ? "speak! " : "speak ";
            } else if (c.kind == CallKind::StopSpeaking) {
                out += "stop ";
            }
        }
        return out;
    }
    void choose(const char* label) {
        const Reader& r = *reader;
        for (int16_t i = 0; i < r.controls.buttonCount; ++i) {
            if (std::string(r.controls.buttons[i].text) == label) {
                platform.click(r.controls.buttonWindows[i]);
                return;
            }
        }
        FAIL() << "no button '" << label << "'";
    }
};

TEST_F(Speech, APageIsReadFromItsHeadingInReadingOrder) {
    startAt(40, true);
    const std::vector<std::string> expected = {
        "The Study",
        "Grandmother's study is cold, and the tea has gone grey in its cup. Listen.",
        "the tor in mist, the Scriptorium on top",
        "Choice: Go down to Grandmother's study",
        "Choice: Stay by the fire",
        kAnswerFieldSpeech,
    };
    EXPECT_EQ(said(), expected);
    // The first interrupts whatever was being said; the rest wait their turn.
    EXPECT_EQ(speechCalls(), "speak! speak speak speak speak speak ");
}

TEST_F(Speech, TheTextReadIsThePagesTextAsLaidOut) {
    startAt(40, true);
    // Every word drawn on the page by its last paint, in drawing order, is the text read.
    int32_t lastPaint = 0;
    for (int32_t i = 0; i < platform.callCount(); ++i) {
        if (platform.call(i).kind == CallKind::BeginPaint) {
            lastPaint = i;
        }
    }
    std::string drawn;
    for (int32_t i = lastPaint; i < platform.callCount(); ++i) {
        const Call& c = platform.call(i);
        if (c.kind == CallKind::DrawText && c.surface == kMainSurface) {
            drawn += std::string(c.text) + " ";
        }
    }
    std::string joined;
    bool blank = false;
    for (char c : drawn) {
        if (c == ' ') {
            blank = !joined.empty();
            continue;
        }
        if (blank) {
            joined += ' ';
            blank = false;
        }
        joined += c;
    }
    EXPECT_EQ(joined, said()[0] + " " + said()[1]);
}

TEST_F(Speech, FocusReadsTheLabelAndAChoiceStopsThenReadsTheNewPage) {
    startAt(40, true);
    platform.clearLog();
    platform.clearUtterances();

    readFocus(*reader, false, 1);
    readFocus(*reader, true, 0);
    EXPECT_EQ(said(), (std::vector<std::string>{"Stay by the fire", kAnswerFieldSpeech}));
    EXPECT_EQ(speechCalls(), "speak! speak! ");

    platform.clearLog();
    platform.clearUtterances();
    choose("Go down to Grandmother's study");
    EXPECT_EQ(speechCalls(), "stop speak! speak ");
    EXPECT_EQ(said(), (std::vector<std::string>{"Below", "The stairs creak."}));

    // A page with no heading starts with its text, and a picture without a description
    // says nothing.
    platform.clearLog();
    platform.clearUtterances();
    GoToParagraph(*reader, 57, kGoStory);
    EXPECT_EQ(said(), (std::vector<std::string>{"No heading here."}));
    EXPECT_EQ(speechCalls(), "speak! ");
}

TEST_F(Speech, OffByDefaultAndOffMeansTheServiceIsNeverCalled) {
    test::SavedRecord record =
        test::SavedRecord().paragraph(40).sound(0).marker(SAVED_STATE_MARKER);
    platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
    reader = std::make_unique<Reader>(book.book, platform);
    EXPECT_EQ(reader->speech.readToMe, 0); // off by default
    int32_t code = -1;
    ASSERT_TRUE(startUp(*reader, &code));
    readFocus(*reader, false, 0);
    choose("Go down to Grandmother's study");
    EXPECT_EQ(speechCalls(), "");

    // Turned on, the page on show is read at once; turned off, the speech stops.
    setReadToMe(*reader, true);
    EXPECT_EQ(said(), (std::vector<std::string>{"Below", "The stairs creak."}));
    platform.clearLog();
    setReadToMe(*reader, false);
    EXPECT_EQ(speechCalls(), "stop ");
    EXPECT_FALSE(platform.speaking());
}

} // namespace
} // namespace qm


namespace qm {
namespace {

// The sounds screen: "Read to me" below the Sound box and Ok, which stay exactly where
// they were before it came (as measured on this book and window before the box was added).
TEST_F(Speech, TheSoundsScreenGainsTheBoxAndKeepsItsControlsInPlace) {
    startAt(40, false);
    reader->onCommand(IDM_SOUNDS, 0);
    auto rectOf = [&](int32_t id) {
        Handle h = platform.controlById(id);
        EXPECT_NE(h, 0) << id;
        return h != 0 ? platform.control(h)->rect : Rect{};
    };
    auto same = [](Rect a, Rect b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    Rect sound = rectOf(IDC_SOUND);
    Rect ok = rectOf(IDC_SOUND_OK);
    Rect read = rectOf(IDC_READ_TO_ME);
    EXPECT_TRUE(same(sound, Rect{191, 48, 289, 68}));
    EXPECT_TRUE(same(ok, Rect{226, 148, 254, 177}));
    EXPECT_EQ(read.left, sound.left); // below them, as wide as Sound, as far below Ok as Ok
    EXPECT_EQ(read.right, sound.right); // is below Sound
    EXPECT_EQ(read.bottom - read.top, sound.bottom - sound.top);
    EXPECT_GE(read.top - ok.bottom, ok.top - sound.bottom);
    const HeadlessControl* box = platform.control(platform.controlById(IDC_READ_TO_ME));
    EXPECT_STREQ(box->text, kReadToMeLabel);
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(speechCalls(), ""); // off: the screen is not read

    // Ticking it reads the screen at once; the setting is the reader's, not the record's.
    uint8_t record[SAVED_STATE_SIZE];
    std::memcpy(record, reader->saved.bytes, SAVED_STATE_SIZE);
    platform.click(platform.controlById(IDC_READ_TO_ME));
    EXPECT_EQ(reader->speech.readToMe, 1);
    EXPECT_EQ(said(), (std::vector<std::string>{"Choice: Ok"}));
    EXPECT_EQ(std::memcmp(record, reader->saved.bytes, SAVED_STATE_SIZE), 0);
    platform.click(platform.controlById(IDC_READ_TO_ME));
    EXPECT_EQ(reader->speech.readToMe, 0);
    EXPECT_FALSE(platform.speaking());
}

// No speech service: the sounds screen says so while the setting is on, and the reader
// goes on as before.
TEST_F(Speech, WithoutASpeechServiceTheSoundsScreenSaysSo) {
    platform.speechServicePresent = false;
    startAt(40, true);
    reader->onCommand(IDM_SOUNDS, 0);
    std::string text;
    for (int16_t i = 0; i < reader->displayList.count; ++i) {
        if (reader->displayList.items[i].kind == kItemText) {
            text += reader->displayList.items[i].text;
        }
    }
    EXPECT_EQ(text, kNoSpeechNote);
    Rect ok = platform.control(platform.controlById(IDC_SOUND_OK))->rect;
    EXPECT_EQ(ok.top, 148);
    platform.click(platform.controlById(IDC_SOUND_OK));
    EXPECT_EQ(reader->state.currentParagraph, 40);
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// Ctrl+R turns it on and off, the settings file keeps it (and is as before while it is
// off), and Tab to a choice reads its label.
TEST_F(Speech, CtrlRAndTheSettingsFileAndTabToAChoice) {
    platform.setSettingsFile("[reader]\nzoom=120\n");
    startAt(40, false);
    EXPECT_EQ(reader->speech.readToMe, 0);
    EXPECT_TRUE(reader->onKeyDown('R' | kKeyControl));
    EXPECT_EQ(reader->speech.readToMe, 1);
    EXPECT_NE(std::string(platform.settingsText()).find("zoom=120\nreadtome=1\n"),
              std::string::npos)
        << platform.settingsText();
    EXPECT_EQ(said().front(), "The Study");

    platform.clearUtterances();
    reader->onKeyDown(kKeyTab | kKeyShift); // from the answer field, back to the last choice
    ASSERT_EQ(platform.utteranceCount(), 1);
    EXPECT_EQ(said()[0], "Stay by the fire");
    EXPECT_TRUE(platform.utteranceInterrupts(0));

    EXPECT_TRUE(reader->onKeyDown('R' | kKeyControl));
    EXPECT_EQ(reader->speech.readToMe, 0);
    char plain[kSettingsSize] = {};
    formatSettings(120, plain);
    EXPECT_STREQ(platform.settingsText(), plain); // off: the file as the zoom alone writes it
    EXPECT_FALSE(reader->onKeyDown('R')); // R alone is no key of the reader's

    // A file that says so turns it on at the next start.
    for (const char* text : {"[reader]\nreadtome=1\n", "[Reader]\n readtome = 1 \n"}) {
        EXPECT_TRUE(parseSettingsReadToMe(text, static_cast<int32_t>(std::strlen(text))))
            << text;
    }
    for (const char* text : {"readtome=1\n", "[reader]\nreadtome=2\n", "[reader]\nreadtome=\n",
                             "[other]\nreadtome=1\n"}) {
        EXPECT_FALSE(parseSettingsReadToMe(text, static_cast<int32_t>(std::strlen(text))))
            << text;
    }
}

} // namespace
} // namespace qm
