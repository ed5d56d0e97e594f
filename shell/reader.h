// The whole state of one reader: the book it reads, the platform it runs on, and one
// instance of every record of the running program. A test makes a fresh one; the
// program makes exactly one. Nothing in it is allocated after construction.
#pragma once

#include "book/book.h"
#include "interpreter/interpreter.h"
#include "navigation/navigation.h"
#include "page/page.h"
#include "page/pass_script.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "shell/keyboard.h"
#include "shell/shell.h"
#include "shell/speech.h"

namespace qm {

struct Reader final : WindowEvents {
    Reader(const Book& book, Platform& platform);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const Book& book;
    Platform& platform;

    // Story state and interpreter.
    StoryState story;
    MarkupScanner scanner;
    ConditionEvaluator conditions;
    HotwordTable hotwords;
    char paragraphText[kParagraphTextSize];

    // The page on show.
    DisplayList displayList;
    PageTextPool textPool;
    int32_t buildBold;
    PageControls controls;
    LayoutState layout;
    PendingLine pending;
    LayoutMemo layoutMemo;
    PassScript passScript;
    ScrollState scroll;
    LayoutDump layoutDump;

    // Navigation, choice, shell and screens.
    ReaderState state;
    RandomGenerator random;
    LookAhead lookAhead;
    SavedState saved;
    MainWindow window;
    ScreenState screens;
    FocusState focus;
    SpeechState speech;

    // What is kept of the pages seen: their assembled texts, and their fits and scripts.
    TextCache textCache;
    KeptFits keptFits;

    // The main window's events (the window procedure).
    void onCreate() override;
    void onSize(int32_t clientWidth, int32_t clientHeight) override;
    void onPaint() override;
    void onCommand(uint32_t id, uint32_t notification) override;
    bool onKeyDown(int32_t key) override;
    bool onEditKey(int32_t fieldId, int32_t key) override;
    void onTimer(int32_t id) override;
    void onVScroll(int32_t request) override;
    void onDrawItem(int32_t id, Surface surface, Rect area) override;
    void onSizing(Rect* proposed) override;
    void onDpiChanged(int32_t dpi) override;
    void onDestroy() override;
    void onIdle() override;
};

} // namespace qm
