// The reader shell: start-up, the saved state and shutdown; the main window with its
// menu, icon bar, keys and fonts; the sound cues.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm {

struct Reader;

// ---- Saved state ------------------------------------------------------------------------

constexpr const char* kWindowClassName = "Tavrel3Quillmoor";
constexpr int32_t kFileNameSize = 200;
constexpr int32_t SAVED_STATE_SIZE = 72;
constexpr uint32_t SAVED_STATE_MARKER = 84;

// Offsets in the 72-byte little-endian record.
constexpr int32_t kSavedParagraph = 0;  // i16
constexpr int32_t kSavedSound = 2;      // u8, the live sound setting
constexpr int32_t kSavedMarker = 28;    // u32
constexpr int32_t kSavedItemSlots = 32; // 16-byte slots: value at +4, held at +5
constexpr int32_t kSavedItemSlotSize = 16;
constexpr int32_t kSavedItemSlotCount = 2;
constexpr int32_t kSavedSnapshots = 64; // held, value of item 0; held, value of item 1
constexpr int32_t kSavedRestartSaved = 68;

struct SavedState {
    uint8_t bytes[SAVED_STATE_SIZE];
};

// Opens the saved-state file (the single-instance lock) and restores the reader's place.
// False when the reader must not start; exitCode is then the process's exit status.
bool startUp(Reader& r, int32_t* exitCode);
// After the event loop: writes the state back and closes the file; returns the exit code,
// 0, or 1 when the state could not be written: the reader is then told so, and why
// (kStateLostMessage and the system's reason), in a message box.
int32_t shutDown(Reader& r);
constexpr const char* kStateLostMessage = "The place in the book could not be kept: ";
constexpr int32_t kStateLostMessageSize = 48 + kStateFileErrorSize;
// Creates, shows and paints the main window (the last steps of start-up); the reader
// becomes the window's event sink. False when the platform could not make the window.
bool createMainWindow(Reader& r);

// ---- Main window ------------------------------------------------------------------------

constexpr int32_t ICON_BAR_HEIGHT = 25;
constexpr int32_t kIconButtons = 6;

// Where icon-bar button k (0 to 5, left to right) sits in a client area of this size, in a
// bar of this height (ICON_BAR_HEIGHT at zoom 100), and the command it sends.
Rect iconButtonPlace(int32_t clientWidth, int32_t clientHeight, int32_t k,
                     int32_t barHeight = ICON_BAR_HEIGHT);
int32_t iconButtonCommand(int32_t k);

enum CommandId : int32_t {
    IDM_BEGINNING = 500,
    IDM_INFORMATION = 501,
    IDM_RESTART = 502,
    IDM_OBJECTIVE = 503,
    IDM_SOUNDS = 504,
    IDM_HINTS = 506,
    IDM_ABOUT = 507,
    IDM_CREDITS = 508,
    IDM_EXIT = 509,
    IDC_RETURN = 510,
    IDC_NEXT = 511,
    IDC_PREV = 512,
    IDC_HELP = 513,
    IDC_SOUND = 518,
    IDC_SOUND_OK = 519,
    IDC_READ_TO_ME = 520, // the "Read to me" check box of the sounds screen
};

// Icon-bar bitmaps.
constexpr uint16_t kIconHelp = 1112;
constexpr uint16_t kIconRestart = 1107;
constexpr uint16_t kIconInfo = 1108;
constexpr uint16_t kIconReturn = 1109;
constexpr uint16_t kIconPrev = 1110;
constexpr uint16_t kIconNext = 1111;
constexpr uint16_t kIconReturnDisabled = 1113;
constexpr uint16_t kIconPrevDisabled = 1114;
constexpr uint16_t kIconNextDisabled = 1115;

// The icon-bar buttons, left to right.
enum IconPosition : int32_t {
    kIconPositionHelp = 0,
    kIconPositionRestart = 1,
    kIconPositionInfo = 2,
    kIconPositionReturn = 3,
    kIconPositionPrev = 4,
    kIconPositionNext = 5,
};

constexpr int32_t kTypedAnswerSize = 200;

struct MainWindow {
    Handle boldFont;
    Handle lightFont;
    float pageFontPoints; // 16, or 10 on a screen less than 600 pixels high
    Rect pageRect;        // the client area above the icon bar
    Rect clientRect;      // the client rectangle right after the window was created
    Handle iconButtons[kIconButtons];
    Handle iconPictures[kIconButtons];         // enabled faces, in button order
    Handle iconDisabledPictures[kIconButtons]; // Rtrn, Prev, Next only; 0 for the others
    uint8_t iconDisabled[kIconButtons];        // 1 while the icon is disabled
    char typedAnswer[kTypedAnswerSize];
    int32_t zoom;          // percent, 50 to 300: as if the screen's dpi were multiplied by it
    int32_t screenDpi;     // the screen's, as the platform reported it when the window was made
    int32_t iconBarHeight; // ICON_BAR_HEIGHT at the picture scale
    Size baseFrame;        // the window's outer size at zoom 100
};

// Makes boldFont and lightFont for the page font size at the screen's resolution times
// the zoom, deleting the ones made before.
void makePageFonts(Reader& r);

// The menu "&Menu" and its nine items.
extern const MenuItem kMainMenu[];
extern const int32_t kMainMenuCount;

// ---- Sound cues -------------------------------------------------------------------------

void PlaySoundCue(Reader& r, int16_t index);
void StopSounds(Reader& r);

} // namespace qm
